#include "scenes/watch_replay_button.h"

#include "level/player_handler_vx.h"
#include "platform/engine/ui_components.h"
#include "scenes/scene_binding.h"
#include "state/replay_watch.h"

namespace scenes {

namespace {

// The level being played: the level scene's controller knows it.
bool CurrentLevel(int& mode, int& level) {
  const PlayerHandler_VX* handler = PlayerHandler_VX::Instance();
  if (!handler || !handler->IsAlive()) return false;
  mode = handler->CurrentMode_VX;
  level = handler->SelectedLevel;
  return true;
}

}  // namespace

void WatchReplayButton::OnEnable() {
  auto* button = Object().GetComponent<fs::Button>();
  if (!button) return;
  const fs::ReplayWatch* watch = GetEngine().Service<fs::ReplayWatch>();
  int mode = 0, level = 0;
  button->interactable = watch && CurrentLevel(mode, level) && watch->HasReplay(mode, level);
}

void WatchReplayButton::OnClickWatchReplay() {
  fs::ReplayWatch* watch = GetEngine().Service<fs::ReplayWatch>();
  int mode = 0, level = 0;
  if (watch && CurrentLevel(mode, level)) watch->Watch(mode, level);
}

fs::SceneObject AddWatchReplayButton(fs::Engine& engine, fs::SceneObject panel, const UiRect& rect) {
  fs::SceneObject button = MakeButton(engine, panel, "WatchReplayBtn", rect, "Watch replay", {}, colors::kButtonAlt, 24);
  Bind(button, Handler(button.AddComponent<WatchReplayButton>(), &WatchReplayButton::OnClickWatchReplay));
  return button;
}

}  // namespace scenes
