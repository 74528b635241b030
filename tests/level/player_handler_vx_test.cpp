/*
 * Runs the level handler inside a LevelScene, from scene load through instruction text, countdown
 * and hand-over to the end of the clock. Tests pick mode, level, bus index and frame length in the
 * scene's constructor, may change its data through the extra hook, call Load(), then advance
 * frames with s.f. The hook has to be set before Load(), because the handler picks its texts and
 * poses from that data. Expectations are tied to frame counts, so changing a frame length moves
 * the moments being checked. Several tests skip the countdown by writing VX_EngineStart and
 * VX_time directly.
 */
#include "level/player_handler_vx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "level/level_scene.h"

namespace {

using level_test::LevelScene;

int CountOf(const std::vector<std::string>& sounds, const std::string& clip) {
  return int(std::count(sounds.begin(), sounds.end(), clip));
}

// ---- creation and first frame

TEST(LevelStart, CreationResetsTimeAndVolumeSwitchesMusicAndBecomesInstance) {
  LevelScene s(1, 3);
  // Time scale and volume start away from the expected 1, so the checks below pass only if
  // creation really writes them.
  s.engine().SetTimeScale(0);
  s.engine().Audio().SetListenerVolume(0.2f);
  s.Load();
  EXPECT_EQ(s.engine().TimeScale(), 1.0);
  EXPECT_EQ(s.engine().Audio().ListenerVolume(), 1.0f);
  EXPECT_EQ(PlayerHandler_VX::Instance(), s.handler);
  EXPECT_FALSE(SOUND_VX::Instance()->VX_backgroundLoop->Enabled());
  EXPECT_TRUE(SOUND_VX::Instance()->VX_backgroundLoop1->Enabled());
}

// What a usable save must produce. Exactly one of env and impEnv is true in each row, timer is off
// for mode 3, and nextShown is false on the last level of a mode, where no level follows.
struct StartCase {
  int mode, level;
  bool env, impEnv, timer, nextShown;
  const char* instruction;
};

// GoogleTest finds PrintTo through argument-dependent lookup, so a failing row is reported by mode
// and level instead of as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << "mode " << c.mode << " level " << c.level; }

class LevelStartByMode : public ::testing::TestWithParam<StartCase> {};

TEST_P(LevelStartByMode, PreparesTheLevelForItsMode) {
  const StartCase c = GetParam();
  LevelScene s(c.mode, c.level);
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  EXPECT_TRUE(h.LevelUsable());
  EXPECT_EQ(h.CurrentMode_VX, c.mode);
  EXPECT_EQ(h.SelectedLevel, c.level);
  EXPECT_FALSE(h.GoS.ActiveSelf());
  EXPECT_TRUE(h.BUSCam.ActiveSelf());
  EXPECT_FALSE(h.CanvasCBTn.ActiveSelf());
  EXPECT_TRUE(h.VXInstructionPanel.ActiveSelf());
  EXPECT_TRUE(h.HornBtn.ActiveSelf());  // no menu visited: the horn counts as on
  EXPECT_EQ(h.ENV.ActiveSelf(), c.env);
  EXPECT_EQ(h.IMPENV.ActiveSelf(), c.impEnv);
  EXPECT_EQ(PlayerHandler_VX::VX_Timer, c.timer);
  EXPECT_EQ(h.Nextbtn.ActiveSelf(), c.nextShown);
  EXPECT_EQ(h.VXLevelInstStr, c.instruction);
  EXPECT_FALSE(h.VX_EngineStart);
  EXPECT_EQ(s.engine().ActiveSceneIndex(), 2);
  char event[32];
  // Both numbers are padded to two digits: mode 1, level 3 gives startmode01level03. The count of
  // 1 also catches an event logged twice.
  std::snprintf(event, sizeof event, "startmode%02dlevel%02d", c.mode, c.level);
  EXPECT_EQ(std::count(s.log.lines.begin(), s.log.lines.end(), event), 1);
}

// Each mode has an earlier level and its last one (15, 26 and 10), so both states of the next
// button are covered.
INSTANTIATE_TEST_SUITE_P(
    Modes, LevelStartByMode,
    ::testing::Values(StartCase{1, 3, true, false, true, true, "City 3"},
                      StartCase{1, 15, true, false, true, false, "City 15"},
                      StartCase{2, 25, true, false, true, true, "Park 25"},
                      StartCase{2, 26, true, false, true, false, "Park 26"},
                      StartCase{3, 1, false, true, false, true, "Track 1"},
                      StartCase{3, 10, false, true, false, false, "Track 10"}));

// A saved selection with one value out of range. Levels count from 1, the bus index from 0.
struct BadSave {
  int mode, level, bus;
};

void PrintTo(const BadSave& c, std::ostream* os) {
  *os << "mode " << c.mode << " level " << c.level << " bus " << c.bus;
}

class CorruptedSave : public ::testing::TestWithParam<BadSave> {};

TEST_P(CorruptedSave, SendsThePlayerBackToTheMenuWithoutPreparingAnything) {
  const BadSave c = GetParam();
  LevelScene s(c.mode, c.level, c.bus);
  // Switched on first, so that reading false after Load() proves the refused level turned it off.
  // It is set after the scene is built because the flag is kept per engine.
  PlayerHandler_VX::VX_Timer = true;
  s.Load();
  EXPECT_FALSE(s.handler->LevelUsable());
  EXPECT_FALSE(PlayerHandler_VX::VX_Timer);
  s.f.Step(1);  // the load happens at the end of the frame that asked for it
  EXPECT_EQ(s.engine().ActiveSceneIndex(), 1);
}

// Levels 16, 27 and 11 are one past the end of their modes, and 0 and -4 lie below the first.
// Modes 0 and 7 do not exist, and bus 2 and -1 fall either side of the two buses.
INSTANTIATE_TEST_SUITE_P(OutOfRange, CorruptedSave,
                         ::testing::Values(BadSave{1, 16, 0}, BadSave{1, 0, 0}, BadSave{2, 27, 0},
                                           BadSave{3, -4, 0}, BadSave{3, 11, 0}, BadSave{0, 3, 0},
                                           BadSave{7, 1, 0}, BadSave{1, 3, 2}, BadSave{1, 3, -1}));

TEST(LevelStart, ShortSceneListsGiveNothingInsteadOfReadingPastThem) {
  // A scene whose lists lack the level's entries: the level still starts and
  // hands over without touching memory it does not have.
  LevelScene s(1, 7);
  s.extra = [](fs::Engine&, LevelScene& scene) {
    // Level 7 needs index 6, which a list of two lacks. StartT keeps one numeral, so the countdown
    // also meets missing entries.
    scene.handler->DescriptionLevels.resize(2);
    scene.handler->LevelPOS.resize(2);
    scene.handler->timeLevels.resize(2);
    scene.handler->LevelThings.resize(2);
    scene.handler->StartT.resize(1);
  };
  s.Load();
  EXPECT_EQ(s.handler->VXLevelInstStr, "");
  s.handler->StartSequence(s.handler->StartPanel());
  // The countdown takes 2.5 s. The remaining 0.1 s gives the clock, which starts at zero, the
  // frames it needs to fail the level.
  s.f.Simulate(2.6);
  // Handed over; with no time limit of its own the clock has run out at once.
  EXPECT_TRUE(s.Bus().ActiveSelf());
  EXPECT_EQ(s.handler->Result(), PlayerHandler_VX::LevelResult::Failed);
  EXPECT_EQ(s.handler->WhyFailed(), PlayerHandler_VX::FailReason::TimeUp);
  EXPECT_EQ(s.handler->VX_time, 0.0f);
  EXPECT_FALSE(s.handler->CurrentLevel.IsAlive());
}

// ---- instruction reveal

TEST(InstructionReveal, GainsOneCharacterPerIntervalOfRealTimeEvenWhilePaused) {
  LevelScene s(1, 3);
  s.extra = [](fs::Engine&, LevelScene& scene) { scene.handler->DescriptionLevels[2] = "abcd"; };
  s.Load();
  s.engine().SetTimeScale(0);
  fs::Text& text = *s.handler->VXLevelInstruction;
  // 0.1 s per character at 60 frames a second: six frames an interval.
  std::vector<std::string> seen;
  // Each sample is taken one frame before an interval ends. Frame 5 shows nothing; frame 6 brings
  // the first two characters together, so frame 11 still reads "ab", frame 17 "abc" and frame 23
  // "abcd". The last rounds show that a finished text stays put.
  for (int interval = 0; interval < 6; ++interval) {
    s.f.Step(5);
    seen.push_back(text.text);
    s.f.Step(1);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"", "ab", "abc", "abcd", "abcd", "abcd"}));
  EXPECT_EQ(text.text, "abcd");
  EXPECT_EQ(s.handler->VXLevelinstLength, 4);
}

TEST(InstructionReveal, EmptyTextStaysEmptyAndWideCharactersAreNeverSplit) {
  {
    LevelScene s(1, 3);
    s.extra = [](fs::Engine&, LevelScene& scene) { scene.handler->DescriptionLevels[2] = ""; };
    s.Load();
    s.f.Simulate(1.0);
    EXPECT_EQ(s.handler->VXLevelInstruction->text, "");
  }
  {
    LevelScene s(1, 3);
    // Three characters in five bytes: the accented letter takes two bytes in UTF-8.
    s.extra = [](fs::Engine&, LevelScene& scene) { scene.handler->DescriptionLevels[2] = "\xC3\xA9t\xC3\xA9"; };
    s.Load();
    s.f.Step(6);
    // Two characters are due after six frames, which is three bytes here. Cutting by bytes would
    // stop after the first letter.
    EXPECT_EQ(s.handler->VXLevelInstruction->text, "\xC3\xA9t");
    s.f.Simulate(1.0);
    EXPECT_EQ(s.handler->VXLevelInstruction->text, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(s.handler->VXLevelinstLength, 3);
  }
}

// ---- start countdown

TEST(StartCountdown, ShowsTheNumeralsInTurnAndTakesTwoAndAHalfSecondsOfGameTime) {
  LevelScene s(1, 3, 1, 0.1);
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  // The panel must already be up before a frame has passed, while the first numeral still waits.
  // StartT is shown from index 2 down to 0.
  h.StartSequence(h.StartPanel());
  EXPECT_TRUE(h.StartP.ActiveSelf());
  EXPECT_FALSE(h.StartT[2].ActiveSelf());
  s.f.Step(7);  // 0.7 s
  EXPECT_TRUE(h.StartT[2].ActiveSelf());
  // A pause of any length holds the countdown where it is.
  s.engine().SetTimeScale(0);
  // Thirty frames of 0.1 s are 3 s of real time, more than the whole countdown, so one that ran on
  // real time would have finished here.
  s.f.Step(30);
  s.engine().SetTimeScale(1);
  EXPECT_TRUE(h.StartT[2].ActiveSelf());
  EXPECT_FALSE(h.StartT[1].ActiveSelf());
  s.f.Step(7);  // 1.4 s of game time
  EXPECT_TRUE(h.StartT[1].ActiveSelf());
  EXPECT_FALSE(h.StartT[2].ActiveSelf());
  s.f.Step(7);  // 2.1 s
  EXPECT_TRUE(h.StartT[0].ActiveSelf());
  EXPECT_FALSE(h.StartT[1].ActiveSelf());
  s.f.Step(3);  // 2.4 s
  EXPECT_FALSE(h.VX_EngineStart);
  EXPECT_FALSE(h.GoS.ActiveSelf());
  s.f.Step(1);  // 2.5 s
  EXPECT_TRUE(h.VX_EngineStart);
  EXPECT_TRUE(h.GoS.ActiveSelf());
  EXPECT_FALSE(h.StartP.ActiveSelf());
  EXPECT_FALSE(h.StartT[0].ActiveSelf());
}

// The state expected just after hand-over. pose names the scene object the bus must stand on,
// scale applies to all three axes, and clock is the time limit the level starts with.
struct HandOverCase {
  int mode, level;
  const char* pose;
  float scale;
  float farClip;
  bool engineStart;
  bool canvases;
  bool busCamShown;  // after being hidden before the countdown
  const char* levelRoot;  // "" when none is shown
  float clock;
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << "mode " << c.mode << " level " << c.level; }

class CountdownHandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(CountdownHandOver, PutsTheBusOnItsPoseAndHandsItOverByMode) {
  const HandOverCase c = GetParam();
  LevelScene s(c.mode, c.level, 1);
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  h.BUSCam.SetActive(false);  // as an intro cutscene leaves it
  h.StartSequence(h.StartPanel());
  // Stopping at 2.4 s shows the bus is still hidden; 0.15 s more passes the 2.5 s mark by only a
  // few frames, so the clock has lost less than the 0.1 s allowed below.
  s.f.Simulate(2.4);
  EXPECT_FALSE(s.Bus().ActiveSelf());
  s.f.Simulate(0.15);

  fs::SceneObject bus = s.Bus();
  fs::SceneObject pose = s.Find(c.pose);
  EXPECT_EQ(bus.Name(), "Bus2");
  EXPECT_TRUE(bus.ActiveSelf());
  EXPECT_FALSE(s.buses[0].ActiveSelf());
  EXPECT_LT(fs::Distance(bus.Position(), pose.Position()), 1e-4f);
  EXPECT_NEAR(bus.EulerAngles().y, pose.EulerAngles().y, 1e-3f);
  EXPECT_EQ(bus.LocalScale(), (fs::Vec3{c.scale, c.scale, c.scale}));
  EXPECT_FALSE(bus.GetComponent<fs::PhysicsBody>()->IsKinematic());
  EXPECT_EQ(h.BUSCam.Find("Camera").GetComponent<fs::Camera>()->farClipPlane, c.farClip);
  EXPECT_EQ(h.VX_EngineStart, c.engineStart);
  EXPECT_EQ(h.CanvasCBTn.ActiveSelf(), c.canvases);
  EXPECT_EQ(h.CanvasCBTn1.ActiveSelf(), c.canvases);
  EXPECT_EQ(h.BUSCam.ActiveSelf(), c.busCamShown);
  EXPECT_EQ(h.HealthBar.ActiveSelf(), c.mode == 2);
  EXPECT_EQ(h.CurrentLevel.Name(), c.levelRoot);
  if (h.CurrentLevel) {
    EXPECT_TRUE(h.CurrentLevel.ActiveSelf());
  }
  // The clock has run for the few frames since the hand-over.
  EXPECT_NEAR(h.VX_time, c.clock, 0.1f);
  EXPECT_LE(h.VX_time, c.clock);
}

// City and parking limits in this scene are mode times 100 plus level: parking level 7 starts at
// 207. Parking shrinks the bus to 0.76, while an impossible track sees further (1500), has no
// limit and leaves the engine off.
INSTANTIATE_TEST_SUITE_P(
    Modes, CountdownHandOver,
    ::testing::Values(
        // City level without intro cutscene: the bus camera comes back.
        HandOverCase{1, 4, "LevelPOS4", 1.0f, 1000.0f, true, true, true, "L4", 104.0f},
        // City level with intro cutscene: the bus camera is left alone.
        HandOverCase{1, 3, "LevelPOS3", 1.0f, 1000.0f, true, true, false, "L3", 103.0f},
        // City level 1 is played through the driver choice: no root, no controls.
        HandOverCase{1, 1, "LevelPOS1", 1.0f, 1000.0f, true, false, false, "", 101.0f},
        HandOverCase{2, 7, "ParkingPOS7", 0.76f, 1000.0f, true, true, false, "", 207.0f},
        HandOverCase{3, 5, "ImpossiblePOS1", 1.0f, 1500.0f, false, true, false, "", 0.0f}));

// ---- the clock

TEST(LevelClock, WarnsAtFiveSecondsAndFailsOnceOnTheFrameAfterCrossingZero) {
  // Quarter-second frames keep the remaining time exact.
  LevelScene s(1, 3, 0, 0.25);
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  // Puts the level in play without the countdown; the clock moves only while this flag is set.
  h.VX_EngineStart = true;
  h.VX_time = 5.5f;
  s.f.Step(1);  // 5.25
  EXPECT_EQ(h.VX_time, 5.25f);
  EXPECT_FALSE(h.WarnAlarmShip.ActiveSelf());
  EXPECT_EQ(h.VX_Timetext->text, "00:05");
  s.f.Step(1);  // exactly 5: warned
  EXPECT_TRUE(h.WarnAlarmShip.ActiveSelf());
  // With 5.01 s left the alarm goes off again, so it follows the remaining time and does not latch
  // once shown.
  h.VX_time = 5.26f;
  s.f.Step(1);  // 5.01: not yet
  EXPECT_FALSE(h.WarnAlarmShip.ActiveSelf());

  h.VX_time = 0.5f;
  // 0.5 falls to 0.25, then to 0. Reaching zero only updates the display and alarm; the failure
  // waits for the next frame.
  s.f.Step(2);  // crosses to 0
  EXPECT_EQ(h.VX_time, 0.0f);
  EXPECT_EQ(h.VX_Timetext->text, "00:00");
  EXPECT_TRUE(h.WarnAlarmShip.ActiveSelf());
  EXPECT_FALSE(h.isEnded);
  EXPECT_EQ(s.engine().TimeScale(), 1.0);
  EXPECT_EQ(CountOf(s.Sounds(), "VX_failure"), 0);

  s.f.Step(1);  // the next frame fails the level
  EXPECT_TRUE(h.isEnded);
  EXPECT_FALSE(h.WarnAlarmShip.ActiveSelf());
  EXPECT_EQ(s.engine().TimeScale(), 0.0);
  EXPECT_EQ(CountOf(s.Sounds(), "VX_failure"), 1);
  EXPECT_EQ(h.Result(), PlayerHandler_VX::LevelResult::Failed);

  // The failure sequence runs in real time: 0.5 s of loading panel, then 5 s
  // of banner, then the failed panel. Time-up never fires again.
  s.f.Step(1);
  EXPECT_TRUE(h.LoadingPannel.ActiveSelf());
  // With the 0.25 s frame above this makes 5.75 s, just past the 5.5 s the sequence needs.
  s.f.Simulate(5.5);
  EXPECT_TRUE(h.failedP.ActiveSelf());
  EXPECT_FALSE(h.LoadingPannel.ActiveSelf());
  EXPECT_TRUE(h.levelfailed);
  EXPECT_EQ(CountOf(s.Sounds(), "VX_failure"), 1);
}

TEST(LevelClock, StandsStillWhilePausedOrNotInPlayAndNeverRunsOnImpossibleTracks) {
  {
    LevelScene s(1, 3, 0, 0.25);
    s.Load();
    PlayerHandler_VX& h = *s.handler;
    h.VX_time = 30;
    s.f.Step(4);  // not in play yet
    EXPECT_EQ(h.VX_time, 30.0f);
    h.VX_EngineStart = true;
    s.engine().SetTimeScale(0);
    s.f.Step(4);
    EXPECT_EQ(h.VX_time, 30.0f);
    s.engine().SetTimeScale(1);
    s.f.Step(4);
    EXPECT_EQ(h.VX_time, 29.0f);
    EXPECT_EQ(h.VX_Timetext->text, "00:29");
  }
  {
    LevelScene s(3, 2, 0, 0.25);
    s.Load();
    PlayerHandler_VX& h = *s.handler;
    h.VX_EngineStart = true;
    h.VX_time = 3;
    // Far longer than the 3 s set above, so a clock running in this mode would have reached zero.
    s.f.Simulate(20);
    EXPECT_EQ(h.VX_time, 3.0f);
    EXPECT_EQ(h.VX_Timetext->text, "");
    EXPECT_FALSE(h.WarnAlarmShip.ActiveSelf());
    EXPECT_FALSE(h.isEnded);
  }
}

TEST(LevelClock, TimeUpAfterTheLevelHasEndedStartsNoSecondResult) {
  LevelScene s(1, 3, 0, 0.25);
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  // The first call claims the result and later ones are refused, whatever they ask for. Claiming
  // it neither pauses the game nor plays the failure sound, so either one below would have to come
  // from the clock.
  ASSERT_TRUE(h.TryEndLevel(PlayerHandler_VX::LevelResult::Failed));
  EXPECT_FALSE(h.TryEndLevel(PlayerHandler_VX::LevelResult::Won));
  h.VX_EngineStart = true;
  h.VX_time = 0.25f;
  // The first frame brings the clock to zero and the second is where time-up would fire.
  s.f.Step(3);
  EXPECT_TRUE(h.isEnded);
  EXPECT_EQ(s.engine().TimeScale(), 1.0);
  EXPECT_EQ(CountOf(s.Sounds(), "VX_failure"), 0);
  // Outlasts the 5.5 s failure sequence, so one started by mistake would have shown its panel by
  // now.
  s.f.Simulate(6);
  EXPECT_FALSE(h.failedP.ActiveSelf());
}

TEST(LevelClock, TheClockFlagIsKeptPerEngine) {
  fs::testing::EngineFixture first;
  PlayerHandler_VX::VX_Timer = true;
  {
    fs::testing::EngineFixture second;
    EXPECT_FALSE(PlayerHandler_VX::VX_Timer) << "a new engine starts with the clock off";
    // Writes while the second engine is current; once the block ends, the flag reads the first
    // engine's value again.
    PlayerHandler_VX::VX_Timer = false;
  }
  EXPECT_TRUE(PlayerHandler_VX::VX_Timer) << "the other engine's write left this one's alone";
}

TEST(TimeDisplay, MinutesAndSecondsWithTwoDigitsAndNoHours) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Seconds are cut, not rounded: 125.7 becomes 125, or 2 x 60 + 5, and 59.99 stays at 59. Minutes
  // may grow to three digits, and negative or NaN input shows zero.
  for (Case c : {Case{125.7f, "02:05"}, Case{59.99f, "00:59"}, Case{-3.0f, "00:00"}, Case{6000.0f, "100:00"},
                 Case{0.0f, "00:00"}, Case{60.0f, "01:00"}, Case{std::nanf(""), "00:00"},
                 Case{-INFINITY, "00:00"}}) {
    EXPECT_EQ(FormatLevelClock(c.seconds), c.text) << c.seconds;
  }
  // A huge setting still gives digits, not an overflowed conversion.
  EXPECT_EQ(FormatLevelClock(1e30f).back(), '0');

  LevelScene s(1, 3);
  s.Load();
  s.handler->QZTimeDisplay(125.7f);
  EXPECT_EQ(s.handler->VX_Timetext->text, "02:05");
}

}  // namespace
