#pragma once
// TouchPadsView: on the level's driving controls, shows the pads of the
// touch scheme in use and hides the others: the steering buttons for the
// button scheme, the wheel (with a knob that turns with it) for the wheel
// scheme, the pedals alone for tilt. The wheel draws its angle: the knob
// goes round with it and its label reads the turn in degrees. The window's touch controls lie over
// whichever pads are shown, so a player sees exactly what they can press.
// Reads the vehicle package's scheme every frame; without the package it
// keeps the button scheme.

#include <string>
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
  // The wheel's label: how to use it at rest, its angle while turned.
  fs::SceneObject WheelText;

  void Start() override { Update(); }
  void Update() override;

 private:
  int m_shownDegrees = 0;
};

// The wheel's label for an angle: "Drag" at rest, else the turn and its side
// ("90° R", "45° L").
[[nodiscard]] std::string WheelLabel(int degrees);
