/*
 * Feeds hand-built input states, a preferences store in memory and made-up gravity readings to
 * InputSetup and checks what comes out. Poll turns a state into held, pressed and analogue
 * actions. BeginCapture and Feed turn the next press into a binding, and TiltSteer turns the last
 * tilt reading into steering. Changes go through the store, so a second InputSetup loaded from it
 * shows what a later run would see. The order of calls matters, because presses, captures and tilt
 * smoothing all depend on earlier calls.
 */
#include "scenes/input_setup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/prefs/memory_prefs_store.h"

namespace scenes {
namespace {

using fs::GamepadAxis;
using fs::GamepadButton;
using fs::Key;

fs::InputState Pad() {
  fs::InputState in;
  in.gamepad.connected = true;
  return in;
}

void SetAxis(fs::InputState& in, GamepadAxis a, float v) { in.gamepad.axes[std::size_t(a)] = v; }

// Stick and trigger values through the dead zone and the curve.
TEST(InputSetup, PadAxesGoThroughTheDeadZoneAndTheCurve) {
  fs::MemoryPrefsStore prefs;
  // Past the dead zone the rest of the travel is stretched back to 0..1: (0.575 - 0.15) / 0.85 =
  // 0.5. In the last row three steps down remove the dead zone and two up make the exponent 2, so
  // 0.5 squared gives 0.25.
  const struct {
    const char* what;
    int deadZoneSteps, curveSteps;  // from the defaults (15 %, 1.0)
    float stick;
    float right, left;
  } cases[] = {
      {"inside the dead zone", 0, 0, 0.1f, 0, 0},
      {"past it the push starts again from nothing", 0, 0, 0.575f, 0.5f, 0},
      {"full is full", 0, 0, 1.0f, 1, 0},
      {"the other way steers left", 0, 0, -1.0f, 0, 1},
      {"no dead zone, a curve of 2", -3, 2, 0.5f, 0.25f, 0},
  };
  for (const auto& c : cases) {
    InputSetup setup;
    for (int i = 0; i < std::abs(c.deadZoneSteps); ++i)
      setup.StepSetting(prefs, InputSetting::PadDeadZone, c.deadZoneSteps > 0 ? 1 : -1);
    for (int i = 0; i < c.curveSteps; ++i) setup.StepSetting(prefs, InputSetting::PadCurve, 1);
    fs::InputState in = Pad();
    SetAxis(in, GamepadAxis::LeftX, c.stick);
    setup.Poll(in);
    EXPECT_NEAR(setup.Value(InputAction::SteerRight), c.right, 1e-4f) << c.what;
    EXPECT_NEAR(setup.Value(InputAction::SteerLeft), c.left, 1e-4f) << c.what;
  }
  // Out of its range a step stays at the end.
  InputSetup setup;
  for (int i = 0; i < 20; ++i) setup.StepSetting(prefs, InputSetting::PadDeadZone, -1);
  EXPECT_EQ(setup.Setting(InputSetting::PadDeadZone), 0);
  // The fallback of -1 tells a stored 0 from a value that was never written.
  EXPECT_EQ(prefs.GetInt("InputPadDeadZone", -1), 0);
}

TEST(InputSetup, KeysAndButtonsHoldAndPressOnceAndAPadThatIsGoneHoldsNothing) {
  InputSetup setup;
  fs::InputState in = Pad();
  in.keys.Set(std::size_t(Key::W), true);
  in.gamepad.buttons.Set(std::size_t(GamepadButton::Y), true);
  setup.Poll(in);
  EXPECT_TRUE(setup.Held(InputAction::Accelerate));
  EXPECT_TRUE(setup.Pressed(InputAction::Accelerate));
  EXPECT_TRUE(setup.Pressed(InputAction::CycleCamera));
  // Stands for the start of the next frame: the key and button stay down, but their press edges
  // are gone.
  in.keys.ClearEdges();
  in.gamepad.buttons.ClearEdges();
  setup.Poll(in);
  EXPECT_TRUE(setup.Held(InputAction::CycleCamera));
  EXPECT_FALSE(setup.Pressed(InputAction::CycleCamera)) << "a held button presses once";
  // A trigger pulled past half way counts as a press.
  SetAxis(in, GamepadAxis::TriggerLeft, 0.9f);
  setup.Poll(in);
  EXPECT_TRUE(setup.Pressed(InputAction::Reverse));
  // The Y button and the 0.9 trigger are still set in the state, so only the connected flag can
  // release them.
  in.gamepad.connected = false;
  setup.Poll(in);
  EXPECT_FALSE(setup.Held(InputAction::CycleCamera));
  EXPECT_FALSE(setup.Held(InputAction::Reverse));
}

TEST(InputSetup, ARebindingTakesTheNextPressAfterAllIsLetGoAndIsKeptInTheSaves) {
  fs::MemoryPrefsStore prefs;
  InputSetup setup;
  fs::InputState in = Pad();
  // The Enter that chose the row is still down: it must not be taken.
  in.keys.Set(std::size_t(Key::Enter), true);
  setup.BeginCapture(InputAction::Accelerate, InputSetup::Device::Keyboard);
  EXPECT_FALSE(setup.Feed(prefs, in));
  in.keys.ClearEdges();
  in.keys.Set(std::size_t(Key::Enter), false);
  // This feed, with nothing down, arms the capture; without it the S below would not be taken.
  EXPECT_FALSE(setup.Feed(prefs, in));
  in.keys.ClearEdges();
  // S belonged to Reverse: it moves, and Reverse keeps Down.
  in.keys.Set(std::size_t(Key::S), true);
  EXPECT_TRUE(setup.Feed(prefs, in));
  EXPECT_FALSE(setup.CapturingAny());
  // The new key replaces both old ones, and Unknown marks an empty slot.
  EXPECT_EQ(setup.Binding(InputAction::Accelerate).keys, (std::array<Key, 2>{Key::S, Key::Unknown}));
  EXPECT_EQ(setup.Binding(InputAction::Reverse).keys, (std::array<Key, 2>{Key::Down, Key::Unknown}));
  EXPECT_EQ(prefs.GetString("InputKeys.Accelerate"), "S");
  EXPECT_EQ(prefs.GetString("InputKeys.Reverse"), "Down");

  // The pad: a stick pushed far enough binds that half of it.
  fs::InputState pad = Pad();
  setup.BeginCapture(InputAction::Brake, InputSetup::Device::Pad);
  EXPECT_FALSE(setup.Feed(prefs, pad));  // armed
  SetAxis(pad, GamepadAxis::RightY, 0.3f);
  // 0.3 is already past the 15 % steering dead zone, so choosing a binding takes a firmer push
  // than steering does.
  EXPECT_FALSE(setup.Feed(prefs, pad)) << "a stick resting off centre is no choice";
  SetAxis(pad, GamepadAxis::RightY, 0.9f);
  EXPECT_TRUE(setup.Feed(prefs, pad));
  EXPECT_EQ(prefs.GetString("InputPad.Brake"), "righty+");

  // Escape gives up and binds nothing.
  setup.BeginCapture(InputAction::Horn, InputSetup::Device::Keyboard);
  fs::InputState esc;
  esc.keys.Set(std::size_t(Key::Escape), true);
  // Escape works on the first feed, before the capture is armed. Feed returns false here as it
  // does while waiting, so only CapturingAny tells that the capture has ended.
  EXPECT_FALSE(setup.Feed(prefs, esc));
  EXPECT_FALSE(setup.CapturingAny());
  EXPECT_EQ(setup.Binding(InputAction::Horn), InputSetup::DefaultBinding(InputAction::Horn));

  // A new run reads what was kept; restoring the defaults writes them back.
  InputSetup next;
  next.Load(prefs);
  EXPECT_EQ(next.Binding(InputAction::Accelerate).keys[0], Key::S);
  EXPECT_EQ(next.Binding(InputAction::Brake).pad[0], (PadInput{PadInput::Kind::AxisPlus, std::uint8_t(GamepadAxis::RightY)}));
  next.RestoreDefaults(prefs);
  // Reads the same store afresh: had the defaults been restored in memory only, Accelerate would
  // still load as S.
  InputSetup third;
  third.Load(prefs);
  for (int a = 0; a < kInputActionCount; ++a)
    EXPECT_EQ(third.Binding(InputAction(a)), InputSetup::DefaultBinding(InputAction(a))) << a;
}

TEST(InputSetup, StoredValuesThatDoNotReadKeepTheDefaults) {
  fs::MemoryPrefsStore prefs;
  // One unreadable word rejects the whole list; keeping just Up would lose the default W.
  prefs.SetString("InputKeys.Accelerate", "Up Nonsense");
  prefs.SetString("InputPad.Brake", "a b x");  // more than two
  prefs.SetString("InputKeys.Horn", "");       // none, as the player chose
  prefs.SetInt("InputPadCurve", 99);
  prefs.SetInt("InputTiltSensitivity", 150);
  InputSetup setup;
  setup.Load(prefs);
  EXPECT_EQ(setup.Binding(InputAction::Accelerate), InputSetup::DefaultBinding(InputAction::Accelerate));
  EXPECT_EQ(setup.Binding(InputAction::Brake), InputSetup::DefaultBinding(InputAction::Brake));
  EXPECT_EQ(setup.Binding(InputAction::Horn).keys[0], Key::Unknown);
  EXPECT_EQ(setup.Setting(InputSetting::PadCurve), 10);
  EXPECT_EQ(setup.Setting(InputSetting::TiltSensitivity), 150);
}

TEST(InputSetup, TiltSteersFromTheLevelWithDeadZoneSensitivityAndSmoothing) {
  fs::MemoryPrefsStore prefs;
  const float g = 9.81f;
  // Turns a gravity vector of length g by the given angle: 20 degrees gives about x = -3.36, y =
  // 9.22, from which the roll must come back as 20.
  auto tipped = [&](float degrees) {
    const float r = degrees * fs::kPi / 180.0f;
    return InputSetup::RollFromGravity(-g * std::sin(r), g * std::cos(r), 0);
  };
  ASSERT_TRUE(tipped(20).has_value());
  EXPECT_NEAR(*tipped(20), 20, 0.01f);
  EXPECT_FALSE(InputSetup::RollFromGravity(0, 0, 0).has_value()) << "no gravity, no tilt";

  InputSetup setup;
  EXPECT_EQ(setup.TiltSteer(1.0f / 60), 0) << "no reading";
  // No smoothing, for exact figures.
  for (int i = 0; i < 5; ++i) setup.StepSetting(prefs, InputSetting::TiltSmoothing, -1);
  // Full lock is at 30 degrees and the dead zone is 0.05 of that. One degree is 0.033 and gives
  // nothing, 15 degrees is 0.5 and gives 0.45 / 0.95 = 0.474, and 60 degrees is held at 1.
  const struct {
    float roll;
    float steer;
  } cases[] = {{0, 0}, {1, 0}, {15, (0.5f - 0.05f) / 0.95f}, {-30, -1}, {60, 1}};
  for (const auto& c : cases) {
    setup.SetTiltReading(tipped(c.roll));
    EXPECT_NEAR(setup.TiltSteer(1.0f / 60), c.steer, 1e-3f) << c.roll;
  }
  // "Hold level" at 10 degrees: that is straight on now, and kept.
  setup.SetTiltReading(tipped(10));
  ASSERT_TRUE(setup.HoldLevel(prefs));
  EXPECT_NEAR(setup.TiltSteer(1.0f / 60), 0, 1e-3f);
  // The level is kept in hundredths of a degree.
  EXPECT_EQ(prefs.GetInt("InputTiltLevel"), 1000);
  // Twice the sensitivity reaches the lock at 15 degrees from the level.
  for (int i = 0; i < 4; ++i) setup.StepSetting(prefs, InputSetting::TiltSensitivity, 1);
  // 25 degrees less the level of 10 leaves 15, and doubled that is the full 30.
  setup.SetTiltReading(tipped(25));
  EXPECT_NEAR(setup.TiltSteer(1.0f / 60), 1, 1e-3f);
  // With smoothing the steering eases towards the tilt.
  for (int i = 0; i < 5; ++i) setup.StepSetting(prefs, InputSetting::TiltSmoothing, 1);  // 50 %
  // This is the level itself, so the target is 0 while the last steering was 1. Each call at 1/60
  // s covers half the remaining way, 1 to 0.5 to 0.25, so an extra call in a frame would ease too
  // fast.
  setup.SetTiltReading(tipped(10));
  EXPECT_NEAR(setup.TiltSteer(1.0f / 60), 0.5f, 1e-3f);
  EXPECT_NEAR(setup.TiltSteer(1.0f / 60), 0.25f, 1e-3f);
}

}  // namespace
}  // namespace scenes
