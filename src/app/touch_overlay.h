#pragma once
// The window's touch controls: an unpainted held area over each driving pad
// that the level shows (steering buttons or wheel, brake, accelerator), read
// back as the vehicle package's touch input. A control is made only while
// its pad can be seen and pressed: never over the loading screen, the pause
// panel, a result panel or a pop-up that lies over the pads.

#include <cstdint>
#include <vector>

#include "platform/ui/scene_ui.h"

namespace fs {
class Engine;
class VehicleControls;
}  // namespace fs

namespace app {

// Ids of the front end's own UI, far above the scene's buttons.
enum : uint64_t {
  kIdAdClose = 1ull << 40,
  kIdAdEarn,
  kIdLeft,
  kIdRight,
  kIdAccelerate,
  kIdBrake,
  kIdWheel,
};

// Adds the controls for the pads shown in `ui` (this frame's scene UI) to `out`.
void AddTouchControls(fs::Engine& engine, const fs::SceneUi& ui, std::vector<fs::UiElement>& out);

}  // namespace app
