#pragma once
// Driving inputs: what a vehicle obeys, and the raw states the window fills in from the
// keyboard, a game controller and the on-screen controls. Plain data, no SDL here.

namespace fs {

// throttle: forward +1 .. reverse -1 (pressing reverse while rolling forward brakes
// first); steer: left -1 .. right +1, right meaning towards the chassis' local +x
// (Vec3::Right()); brake: 0..1; handbrake locks the rear wheels.
struct VehicleInput {
  float throttle = 0.0f;
  float steer = 0.0f;
  float brake = 0.0f;
  bool handbrake = false;
  constexpr bool operator==(const VehicleInput&) const = default;
};

// The touch control scheme; the numbers are the ones stored in the settings.
enum class ControlScheme { Buttons = 0, Tilt = 1, SteeringWheel = 2 };

struct KeyboardState {
  bool up = false, down = false, left = false, right = false;
  bool w = false, a = false, s = false, d = false;
  bool space = false;
  bool handbrake = false;
};

// From SDL's game controller: axes -1..1, triggers 0..1.
struct PadState {
  bool connected = false;
  float leftStickX = 0.0f;
  float leftTrigger = 0.0f;   // reverse / brake
  float rightTrigger = 0.0f;  // throttle
  bool buttonA = false;       // throttle, for pads without analogue triggers
  bool buttonB = false;       // brake
  bool buttonX = false;       // handbrake
  // The stick already has the player's dead zone and response curve (the
  // window's input setup shaped it); the package's own dead zone is skipped.
  bool shaped = false;
};

// The on-screen controls as the window draws them. Which of them steer depends on the
// scheme: buttons (0), tilt (1) or the steering wheel (2); the pedals work in all three.
struct TouchControlsState {
  bool leftHeld = false;
  bool rightHeld = false;
  bool accelerateHeld = false;
  bool brakeHeld = false;
  float tilt = 0.0f;          // -1..1, from the mouse or a stick in the window
  // The tilt comes from a motion sensor with the player's own dead zone
  // already taken off; the package's small one is skipped.
  bool tiltShaped = false;
  bool wheelHeld = false;     // the wheel is being dragged
  float wheelDegrees = 0.0f;  // its angle while held; it springs back when let go
};

}  // namespace fs
