/*
 * Checks how keyboard, pad and touch state become one VehicleInput, and how the registry tracks
 * the current vehicle. The parameterized suite feeds the result of VehicleControls::Update into a
 * simulated bus and looks at which side it ends up on. The plain tests call Update directly and
 * compare numbers. Update takes the frame's length because a released steering wheel turns back
 * over time, so the order and length of the calls matter there.
 */
#include "platform/vehicle/vehicle_controls.h"

#include <gtest/gtest.h>

#include "bus_fixture.h"
#include "platform/vehicle/vehicle_registry.h"

namespace fs::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One row of the steering suite: the state of all the input devices at once, with those not under
// test left at their defaults. The name ends up in failure messages and in the test's own name.
struct SteerCase {
  const char* name;
  ControlScheme scheme;
  KeyboardState keys;
  PadState pad;
  TouchControlsState touch;
};

// A dir of -1 steers left and 1 right. The accelerator is held in each case, as the bus has to
// move before steering can carry it sideways.
SteerCase Case(const char* name, ControlScheme scheme, int dir) {
  SteerCase c{name, scheme, {}, {}, {}};
  c.touch.accelerateHeld = true;
  switch (scheme) {
    case ControlScheme::Buttons:
      (dir < 0 ? c.touch.leftHeld : c.touch.rightHeld) = true;
      break;
    case ControlScheme::Tilt:
      c.touch.tilt = 0.8f * float(dir);
      break;
    case ControlScheme::SteeringWheel:
      c.touch.wheelHeld = true;
      // Short of the lock: with 450 degrees as full steer, 360 gives 0.8.
      c.touch.wheelDegrees = 360.0f * float(dir);
      break;
  }
  return c;
}

class SteeringSchemes : public BusFixture, public ::testing::WithParamInterface<SteerCase> {};

// The bus drives forward (+z) and ends up to the side the controls asked for.
TEST_P(SteeringSchemes, SteerTheBusThatWay) {
  const SteerCase& c = GetParam();
  VehicleControls controls;
  controls.SetScheme(c.scheme);
  // The expected side is read from the inputs themselves. Whatever does not ask for right counts
  // as left, so a new case has to steer one way or the other.
  bool right = c.touch.rightHeld || c.touch.tilt > 0 || c.touch.wheelDegrees > 0 || c.keys.right ||
               c.keys.d || c.pad.leftStickX > 0;
  Drive(5.0f, [&](int) { return controls.Update(c.keys, c.pad, c.touch, kFrame); });
  float side = BusPose().position.x;
  EXPECT_GT(BusPose().position.z, 5.0f) << c.name;
  if (right) EXPECT_GT(side, 3.0f) << c.name;
  else EXPECT_LT(side, -3.0f) << c.name;
}

SteerCase Keys(const char* name, bool left, bool wasd) {
  SteerCase c{name, ControlScheme::Buttons, {}, {}, {}};
  (wasd ? c.keys.w : c.keys.up) = true;
  if (wasd) (left ? c.keys.a : c.keys.d) = true;
  else (left ? c.keys.left : c.keys.right) = true;
  return c;
}

SteerCase Pad(const char* name, float stick) {
  // The tilt scheme is chosen but the tilt stays at zero, so the steering can come from the pad
  // alone, whatever the touch scheme.
  SteerCase c{name, ControlScheme::Tilt, {}, {}, {}};
  c.pad.connected = true;
  c.pad.rightTrigger = 1.0f;
  c.pad.leftStickX = stick;
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    All, SteeringSchemes,
    ::testing::Values(Case("buttons left", ControlScheme::Buttons, -1), Case("buttons right", ControlScheme::Buttons, 1),
                      Case("tilt left", ControlScheme::Tilt, -1), Case("tilt right", ControlScheme::Tilt, 1),
                      Case("wheel left", ControlScheme::SteeringWheel, -1),
                      Case("wheel right", ControlScheme::SteeringWheel, 1), Keys("arrows left", true, false),
                      Keys("wasd right", false, true), Pad("pad left", -0.9f), Pad("pad right", 0.9f)),
    [](const auto& info) {
      std::string n = info.param.name;
      // GoogleTest allows no spaces in test names, so "tilt left" becomes "tilt_left". The names
      // must also stay distinct after this.
      for (char& ch : n) if (ch == ' ') ch = '_';
      return n;
    });

TEST(VehicleControls, OnlyTheChosenSchemeSteers) {
  VehicleControls controls;
  TouchControlsState touch;
  touch.leftHeld = true;    // scheme 0's button
  touch.tilt = 0.9f;        // scheme 1's tilt
  touch.wheelHeld = true;   // scheme 2's wheel
  touch.wheelDegrees = -225.0f;
  // All three touch controls are set at once, and the expected values differ, so each result tells
  // which control steered. Tilt has a dead zone of 0.05 with the rest stretched to reach 1: 0.85 /
  // 0.95 is about 0.895. The wheel gives -225 / 450 = -0.5.
  const struct {
    int scheme;
    float steer;
  } cases[] = {{0, -1.0f}, {1, (0.9f - 0.05f) / 0.95f}, {2, -0.5f}};
  for (const auto& c : cases) {
    controls.SetScheme(c.scheme);
    EXPECT_NEAR(controls.Update({}, {}, touch, kFrame).steer, c.steer, 1e-5f) << c.scheme;
  }
  controls.SetScheme(7);  // out of range: unchanged
  EXPECT_EQ(controls.Scheme(), ControlScheme::SteeringWheel);
}

TEST(VehicleControls, WheelSpringsBackWhenLetGo) {
  VehicleControls controls;
  controls.SetScheme(ControlScheme::SteeringWheel);
  TouchControlsState touch;
  touch.wheelHeld = true;
  touch.wheelDegrees = 900.0f;  // past the lock
  EXPECT_EQ(controls.Update({}, {}, touch, kFrame).steer, 1.0f);
  EXPECT_EQ(controls.SteeringWheelDegrees(), VehicleControls::kWheelLockDegrees);
  // wheelDegrees stays at 900 from here on and must be ignored once the wheel is not held.
  touch.wheelHeld = false;
  // A quarter of a second takes the wheel from full lock to half. The full second after it is more
  // than the rest needs, and the wheel must stop at exactly zero instead of swinging past.
  float halfway = controls.Update({}, {}, touch, 0.25f).steer;
  EXPECT_NEAR(halfway, 0.5f, 1e-5f);
  controls.Update({}, {}, touch, 1.0f);
  EXPECT_EQ(controls.SteeringWheelDegrees(), 0.0f);
  EXPECT_EQ(controls.Current().steer, 0.0f);
}

TEST(VehicleControls, PedalsKeysAndPadCombineAndProgrammaticInputOverrides) {
  VehicleControls controls;
  KeyboardState keys;
  keys.space = true;
  PadState pad;
  pad.connected = true;
  pad.leftStickX = 0.1f;  // inside the dead zone
  pad.leftTrigger = 1.0f;
  TouchControlsState touch;
  VehicleInput in = controls.Update(keys, pad, touch, kFrame);
  EXPECT_EQ(in.brake, 1.0f);
  EXPECT_EQ(in.steer, 0.0f);
  EXPECT_EQ(in.throttle, -1.0f);
  pad.connected = false;  // a disconnected pad's stale state counts for nothing
  // The keys are empty now, so a left trigger still counted from the unplugged pad would show up
  // as a difference from the default input.
  EXPECT_EQ(controls.Update({}, pad, touch, kFrame), VehicleInput{});

  VehicleInput autopilot{0.5f, -0.25f, 0.0f, false};
  controls.SetProgrammaticInput(autopilot);
  keys.left = true;
  // The programmatic input replaces the player's whole input and is not blended with it: the held
  // left key would otherwise pull steer to -1.
  EXPECT_EQ(controls.Update(keys, pad, touch, kFrame), autopilot);
  controls.ClearProgrammaticInput();
  EXPECT_EQ(controls.Update(keys, pad, touch, kFrame).steer, -1.0f);
}

TEST(VehicleRegistry, CurrentVehicleFollowsItsLife) {
  VehicleRegistry registry;
  RecordingVehicle first, second;
  VehicleHandle a = registry.Add(first);
  VehicleHandle b = registry.Add(second);
  // Adding a vehicle does not make it current; that takes SetCurrent.
  EXPECT_EQ(registry.Current(), nullptr);
  registry.SetCurrent(b);
  EXPECT_EQ(registry.Current(), &second);
  registry.Current()->StopEngine();
  EXPECT_FALSE(second.EngineRunning());
  registry.Remove(b);
  EXPECT_EQ(registry.Current(), nullptr);
  EXPECT_TRUE(registry.CurrentHandle().IsNull());
  VehicleHandle c = registry.Add(second);  // reuses b's slot
  // The old handle must stay dead though its slot is in use again, so a handle has to tell
  // successive occupants of one slot apart.
  EXPECT_EQ(registry.Get(b), nullptr);
  EXPECT_EQ(registry.Get(c), &second);
  EXPECT_EQ(registry.Get(a), &first);
}

}  // namespace
}  // namespace fs::test
