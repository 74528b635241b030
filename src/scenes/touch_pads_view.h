#pragma once
// TouchPadsView: on the level's driving controls, shows the pads of the
// touch scheme in use and hides the others: the steering buttons for the
// button scheme, the wheel (with a knob that turns with it) for the wheel
// scheme, the pedals alone for tilt. The window's touch controls lie over
// whichever pads are shown, so a player sees exactly what they can press.
// Reads the vehicle package's scheme every frame; without the package it
// keeps the button scheme.

#include <string_view>

#include "platform/engine/engine.h"

class TouchPadsView : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "TouchPadsView"; }

  fs::SceneObject SteerLeft;
  fs::SceneObject SteerRight;
  fs::SceneObject SteeringWheel;
  // The knob on the wheel's rim, at the wheel's angle from twelve o'clock.
  fs::SceneObject WheelKnob;
  float knobRadius = 70.0f;

  void Start() override { Update(); }
  void Update() override;
};
