#pragma once
// Drawn motion of level props, on game time: a car-park barrier's arm that
// swings up while its gate's animation is in its open state, and water whose
// crests drift and swell. Neither touches a collider or shows or hides
// anything, so driving and traces are as they were.

#include <string_view>

#include "platform/engine/engine.h"

namespace scenes {

// On the barrier object whose Animator the gate rules drive ("GateOpen",
// "GateClose"); turns `arm` about its hinge (local z) up to 80 degrees.
class BarrierSwing : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "BarrierSwing"; }
  fs::SceneObject arm;
  static constexpr float kOpenDegrees = 80.0f;
  static constexpr float kDegreesPerSecond = 70.0f;
  void Update() override;
  [[nodiscard]] float AngleDegrees() const { return m_angle; }

 private:
  float m_angle = 0;
};

// Slides its object to and fro along local x by up to `driftM` and lifts it
// by up to `swellM`, each on its own slow period: the crests of the water.
class WaterDrift : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "WaterDrift"; }
  float driftM = 1.5f, swellM = 0.06f;
  float driftPeriodSeconds = 7.0f, swellPeriodSeconds = 3.1f;
  void Start() override;
  void Update() override;

 private:
  fs::Vec3 m_rest;
  float m_seconds = 0;
};

}  // namespace scenes
