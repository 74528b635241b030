#pragma once
// BusLights: the lamps of a bus that change while it is driven. Every frame
// it lights the brake lights while the bus's vehicle brakes, and blinks the
// indicators of a side while that side's indicator object (the bus's LI or
// RI, shown and hidden by the indicator buttons) is shown. It only recolours
// shared materials, so it waits for drawn frames (headless it does nothing and
// changes nothing a trace records); a bus with no vehicle (a cutscene copy, a
// small fixture) never brakes.

#include "platform/engine/component.h"
#include "platform/engine/render_components.h"

namespace world {

class BusLights : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "BusLights"; }

  fs::MaterialPtr brakeLamps;
  fs::MaterialPtr leftLamps, rightLamps;
  fs::SceneObject leftIndicator, rightIndicator;  // the bus's LI and RI

  static constexpr fs::Color kBrakeOff{0.42f, 0.05f, 0.05f, 1};
  static constexpr fs::Color kBrakeOn{1.0f, 0.22f, 0.18f, 1};
  static constexpr fs::Color kIndicatorOff{0.45f, 0.28f, 0.06f, 1};
  static constexpr fs::Color kIndicatorOn{1.0f, 0.72f, 0.1f, 1};
  // Brake input above this lights the brake lights (a pad's dead zone).
  static constexpr float kBrakeThreshold = 0.05f;
  // One blink: lit for the first half, dark for the second, in game time.
  static constexpr float kBlinkPeriodSeconds = 0.8f;

  void Update() override;

  bool Braking() const { return m_braking; }
  bool BlinkLit() const { return m_blinkLit; }

 private:
  float m_blinkSeconds = 0;
  bool m_braking = false;
  bool m_blinkLit = false;
};

}  // namespace world
