#pragma once
// LevelHudCover: keeps the level's heads-up display out of the way of what
// covers the level. While the level's briefing is up, the clock, the cone
// cards, Horn and the driving pads are not drawn (they stay shown: nothing
// the level counts or traces changes); while the pause panel or the ad
// before it covers the level (the level frozen), Horn is dimmed and takes
// no press, as the driving buttons hidden at pause take none.

#include <string_view>

#include "platform/engine/engine.h"

class LevelHudCover : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "LevelHudCover"; }

  fs::SceneObject briefing;
  // The canvases kept out of the briefing's way.
  fs::SceneObject drivingCanvas;
  fs::SceneObject statusCanvas;
  fs::SceneObject pausePanel;
  fs::SceneObject horn;

  void Start() override { Update(); }
  void Update() override;
};
