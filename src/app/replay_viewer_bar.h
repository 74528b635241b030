#pragma once
// The replay viewer's own controls: a bar at the foot of the window with the
// time played and a track of the whole run, buttons for restart, 5 s back,
// pause, 5 s on, slower, faster and the free camera, and a one-line legend
// of the keys that do the same. Plain layout and drawing; the viewer acts on
// what is clicked (ViewerActionAt) and on the keys.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_element.h"

namespace fs::app {

enum class ViewerAction { Restart, Back, PlayPause, On, Slower, Faster, FreeCamera };

struct ViewerBarState {
  double elapsedSeconds = 0;
  double totalSeconds = 0;
  double speed = 1;
  bool paused = false;
  bool ended = false;  // played to its last frame
  bool freeCamera = false;
};

// "m:ss.t"
[[nodiscard]] std::string MinutesSeconds(double seconds);

// The bar's elements, over everything the game draws.
void AddViewerBar(std::vector<UiElement>& out, Vec2 canvas, const ViewerBarState& state);
// The button under a point of the canvas, if any.
[[nodiscard]] std::optional<ViewerAction> ViewerActionAt(Vec2 canvas, Vec2 point);

}  // namespace fs::app
