#include "scenes/level_hud_cover.h"

#include "platform/engine/ui_components.h"

namespace {

void Draw(fs::SceneObject o, bool drawn) {
  if (auto* rt = o.GetComponent<fs::RectTransform>()) rt->drawn = drawn;
}

}  // namespace

void LevelHudCover::Update() {
  const bool briefing = this->briefing.ActiveInHierarchy();
  Draw(drivingCanvas, !briefing);
  Draw(statusCanvas, !briefing);
  // The pause freezes the level before its interstitial comes up and until
  // Resume: Horn goes quiet for all of it, not only beside the panel.
  const bool covered = pausePanel.ActiveInHierarchy() || GetEngine().TimeScale() == 0;
  if (auto* button = horn.GetComponent<fs::Button>()) button->interactable = !covered;
}
