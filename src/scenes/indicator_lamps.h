#pragma once
// IndicatorLamps: the driving screen's two indicator buttons light like a
// dashboard's blinkers. The arrow of a side that is on blinks amber in step
// with the bus's own indicators; an arrow that is off stays a dim grey, so
// the buttons never read as a second pair of steering pads. Reads the bus
// in play every frame and only recolours the arrows, so it changes nothing
// a trace records and waits for drawn frames (headless it does nothing).

#include "platform/engine/engine.h"

class PlayerHandler_VX;

namespace scenes {

class IndicatorLamps : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "IndicatorLamps"; }

  fs::Ref<PlayerHandler_VX> handler;
  fs::SceneObject LeftArrow, RightArrow;

  static constexpr fs::Color kOff{0.55f, 0.56f, 0.6f, 1};
  static constexpr fs::Color kLit{1.0f, 0.72f, 0.1f, 1};
  static constexpr fs::Color kDark{0.45f, 0.3f, 0.08f, 1};

  void Start() override { Update(); }
  void Update() override;
};

}  // namespace scenes
