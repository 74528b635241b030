#pragma once
// The "Watch replay" button of the level's result panels: it opens the
// viewer on the attempt just made (the ReplayWatch service) and is greyed
// when there is none to watch. Whether there is one is asked each time the
// panel shows, since the attempt is kept at the moment of its result.

#include <string_view>

#include "platform/engine/engine.h"
#include "scenes/ui_kit.h"

namespace scenes {

class WatchReplayButton : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "WatchReplayButton"; }
  void OnEnable() override;
  void OnClickWatchReplay();
};

// Adds the button, named "WatchReplayBtn", to `panel`.
fs::SceneObject AddWatchReplayButton(fs::Engine& engine, fs::SceneObject panel, const UiRect& rect);

}  // namespace scenes
