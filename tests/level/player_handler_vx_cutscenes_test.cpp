// The story-line button, the intro cutscenes, their skip and the driver
// choice of city level 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "level/level_bus.h"
#include "level/level_scene.h"
#include "level/player_handler_vx.h"

namespace {

using level_test::LevelScene;
using Result = PlayerHandler_VX::LevelResult;

using level_test::CountOf;
using level_test::kFrameSlack;
using level_test::RecordingBus;

// ---- the story-line button

struct StoryCase {
  // Mode 1 is the city, 2 the parking levels and 3 the impossible track; the level counts from 1,
  // so array entries for it sit at level - 1.
  int mode, level;
  const char* camera;  // the cutscene camera shown, "" for none
  bool skipButton;
  bool countdownAtOnce;
  bool secondCanvas;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints as "mode 1 level 4"
// rather than as raw bytes.
void PrintTo(const StoryCase& c, std::ostream* os) { *os << "mode " << c.mode << " level " << c.level; }

class StoryLine : public ::testing::TestWithParam<StoryCase> {};

TEST_P(StoryLine, StartsTheLevelsCutsceneOrGoesStraightToTheCountdown) {
  const StoryCase c = GetParam();
  // The last argument selects bus 1, which is why the cutscene copies below are checked at index
  // 1.
  LevelScene s(c.mode, c.level, 1);
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  h.OnclickStoryLine();
  EXPECT_FALSE(h.BUSCam.ActiveSelf());
  EXPECT_FALSE(h.VXInstructionPanel.ActiveSelf());
  EXPECT_EQ(h.Cutscenebtn.ActiveSelf(), c.skipButton);
  EXPECT_EQ(h.StartP.ActiveSelf(), c.countdownAtOnce);
  if (c.mode == 1) {
    EXPECT_EQ(h.CanvasCBTn1.ActiveSelf(), c.secondCanvas);
  }
  // An empty name means no cutscene, so there is no camera to look up.
  if (*c.camera) {
    EXPECT_TRUE(s.Find(c.camera).ActiveSelf());
  }
  // With an empty expected name nothing matches, so every camera in the array must be hidden;
  // otherwise only the expected one may be shown.
  for (fs::SceneObject camera : h.CUTSCENECAMLevels) {
    if (camera.Name() != c.camera) {
      EXPECT_FALSE(camera.ActiveSelf()) << camera.Name();
    }
  }
  // Only level 2 shows the chosen bus's cutscene copy beforehand.
  EXPECT_EQ(h.SCENEV[1].ActiveSelf(), c.mode == 1 && c.level == 2);
  EXPECT_EQ(h.SCENEVIMP[1].ActiveSelf(), c.mode == 3);
  EXPECT_EQ(CountOf(s.Sounds(), "VX_buttonClick"), 1);
  // Without a cutscene the bus camera is still off right after the click; 2.55 s is enough for the
  // countdown to run out, turn it on and start the clock.
  if (c.countdownAtOnce) {
    s.f.Simulate(2.55);
    EXPECT_TRUE(h.BUSCam.ActiveSelf());
    EXPECT_TRUE(h.VX_EngineStart);
  }
}

// Among the city levels listed, 1 to 3 have a cutscene and the later ones go straight to the
// countdown. One level stands for each of the other two modes.
INSTANTIATE_TEST_SUITE_P(
    Levels, StoryLine,
    ::testing::Values(StoryCase{1, 1, "CUTSCENECAMLevels1", true, false, false},
                      StoryCase{1, 2, "CUTSCENECAMLevels2", true, false, true},
                      StoryCase{1, 3, "CUTSCENECAMLevels3", true, false, false},
                      StoryCase{1, 4, "", false, true, false}, StoryCase{1, 6, "", false, true, false},
                      StoryCase{1, 9, "", false, true, false}, StoryCase{1, 12, "", false, true, false},
                      StoryCase{1, 15, "", false, true, false},
                      StoryCase{2, 5, "CUTSCENECAMParking5", true, false, false},
                      StoryCase{3, 7, "CUTSCENECAMImpossible", true, false, false}));

// ---- the cutscenes

TEST(IntroCutscene, CityCutsceneEndsInGameTimeAndHandsOverToTheCountdown) {
  LevelScene s(1, 3, 1);
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  h.OnclickStoryLine();
  s.f.Simulate(4.0);
  // A pause holds the cutscene.
  s.engine().SetTimeScale(0);
  s.f.Simulate(5.0);
  s.engine().SetTimeScale(1);
  // The simulated total is now 4.0 + 5.0 + 3.9 = 12.9 s, but the paused 5 s do not count. A
  // cutscene timed in real time would already be over here.
  s.f.Simulate(3.9);  // 7.9 s of game time
  EXPECT_TRUE(h.Cutscenebtn.ActiveSelf());
  EXPECT_FALSE(s.Bus().ActiveSelf());
  // At 8.1 s of game time the cutscene must have ended, which brackets its length between 7.9 and
  // 8.1 s.
  s.f.Simulate(0.2);
  EXPECT_FALSE(h.Cutscenebtn.ActiveSelf());
  EXPECT_FALSE(s.Find("CUTSCENECAMLevels3").ActiveSelf());
  EXPECT_TRUE(h.BUSCam.ActiveSelf());
  EXPECT_TRUE(s.Bus().ActiveSelf());
  EXPECT_FALSE(s.Bus().GetComponent<fs::PhysicsBody>()->IsKinematic());
  EXPECT_LT(fs::Distance(s.Bus().Position(), s.Find("LevelPOS3").Position()), 1e-4f);
  // Exact equality holds because the clock has not started: the full time of city level 3 is still
  // on it until the countdown ends.
  EXPECT_EQ(h.VX_time, 103.0f);
  EXPECT_TRUE(h.StartP.ActiveSelf());
  EXPECT_FALSE(h.VX_EngineStart);
  s.f.Simulate(2.5);
  EXPECT_TRUE(h.VX_EngineStart);
  EXPECT_TRUE(s.Find("L3").ActiveSelf());
}

TEST(IntroCutscene, ParkingCutsceneScalesAndPlacesTheBusAndItsClockRunsDuringTheCountdown) {
  LevelScene s(2, 5, 1);
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  h.OnclickStoryLine();
  // The parking root is shown at once.
  EXPECT_TRUE(h.ParkingThings[4].ActiveSelf());
  EXPECT_EQ(h.CurrentLevel, h.ParkingThings[4]);
  // The parking cutscene lasts 6 s, so this stops just after its end, with the countdown barely
  // begun.
  s.f.Simulate(6.05);
  EXPECT_FALSE(s.Find("CUTSCENECAMParking5").ActiveSelf());
  EXPECT_TRUE(h.BUSCam.ActiveSelf());
  EXPECT_EQ(s.Bus().LocalScale(), (fs::Vec3{0.76f, 0.76f, 0.76f}));
  EXPECT_LT(fs::Distance(s.Bus().Position(), s.Find("ParkingPOS5").Position()), 1e-4f);
  // Unlike in the city, the clock starts with the countdown rather than after it.
  EXPECT_TRUE(h.VX_EngineStart);
  s.f.Simulate(1.0);
  EXPECT_TRUE(h.StartP.ActiveSelf());  // still counting down
  // The clock has run for the last 1.0 s plus the few hundredths between the cutscene's end and
  // the 6.05 s mark, hence the 0.05 tolerance around 204.
  EXPECT_NEAR(h.VX_time, 205.0f - 1.0f, 0.05f);
}

TEST(IntroCutscene, ImpossibleTrackCutscenesLastThirtyThreeSecondsOnEveryLevel) {
  // The first and last level of the mode, to show that the length does not depend on the level.
  for (int level : {1, 10}) {
    LevelScene s(3, level, 1);
    s.Load();
    PlayerHandler_VX& h = *s.handler;
    h.OnclickStoryLine();
    EXPECT_TRUE(h.CUTSCENECAMImpossible.ActiveSelf());
    // 32.9 s and then 0.2 s more put the end between 32.9 and 33.1 s.
    s.f.Simulate(32.9);
    EXPECT_TRUE(h.SCENEVIMP[1].ActiveSelf()) << level;
    EXPECT_FALSE(s.Bus().ActiveSelf()) << level;
    s.f.Simulate(0.2);
    EXPECT_FALSE(h.SCENEVIMP[1].ActiveSelf()) << level;
    EXPECT_FALSE(h.CUTSCENECAMImpossible.ActiveSelf()) << level;
    EXPECT_TRUE(s.Bus().ActiveSelf()) << level;
    EXPECT_EQ(h.BUSCam.Find("Camera").GetComponent<fs::Camera>()->farClipPlane, 1500.0f);
    EXPECT_LT(fs::Distance(s.Bus().Position(), h.ImpossiblePOS.Position()), 1e-4f);
    EXPECT_TRUE(h.StartP.ActiveSelf());
  }
}

// ---- skipping

TEST(CutsceneSkip, DuringTheCutsceneLeavesExactlyOneCountdownAndAfterItStartsASecond) {
  struct Case {
    double skipAt;
    int countdowns;
  };
  // City level 3's cutscene ends at 8 s. A skip at 2.0 s replaces the countdown that end would
  // have started, so there is one. By 12.0 s the cutscene's own countdown has already run, so the
  // skip adds a second and stops the clock again until it is over.
  for (Case c : {Case{2.0, 1}, Case{12.0, 2}}) {
    LevelScene s(1, 3, 1);
    s.Load();
    PlayerHandler_VX& h = *s.handler;
    h.OnclickStoryLine();
    s.f.Simulate(c.skipAt);
    h.OnCutSceneClick();
    EXPECT_FALSE(h.Cutscenebtn.ActiveSelf());
    EXPECT_FALSE(h.isSkipPress);  // after a short real-time pause
    s.f.Step(2);
    EXPECT_TRUE(h.isSkipPress);
    EXPECT_TRUE(h.StartP.ActiveSelf());
    EXPECT_FALSE(h.VX_EngineStart);
    EXPECT_FALSE(s.Find("CUTSCENECAMLevels3").ActiveSelf());
    EXPECT_TRUE(h.BUSCam.ActiveSelf());
    s.f.Simulate(20.0);  // well past the cutscene's own end
    // Each countdown shows StartT2 once, so the number of times it was activated is the number of
    // countdowns.
    EXPECT_EQ(s.timeline.Count("StartT2", true), c.countdowns) << c.skipAt;
    EXPECT_TRUE(h.VX_EngineStart);
    EXPECT_TRUE(s.Bus().ActiveSelf());
    // One click for the story-line button and one for the skip.
    EXPECT_EQ(CountOf(s.Sounds(), "VX_buttonClick"), 2);
  }
}

TEST(CutsceneSkip, RestoresEachModesCameras) {
  {
    LevelScene s(2, 5, 1);
    s.Load();
    s.handler->OnclickStoryLine();
    s.f.Simulate(1.0);
    s.handler->OnCutSceneClick();
    s.f.Step(2);
    EXPECT_FALSE(s.Find("CUTSCENECAMParking5").ActiveSelf());
    EXPECT_TRUE(s.handler->BUSCam.ActiveSelf());
    // The skip came at 1.0 s, so this passes the 6 s mark where an uncancelled cutscene would have
    // started another countdown.
    s.f.Simulate(8.0);
    EXPECT_EQ(s.timeline.Count("StartT2", true), 1);
    EXPECT_EQ(s.Bus().LocalScale(), (fs::Vec3{0.76f, 0.76f, 0.76f}));  // by the countdown
  }
  {
    LevelScene s(3, 4, 1);
    s.Load();
    PlayerHandler_VX& h = *s.handler;
    h.OnclickStoryLine();
    s.f.Simulate(1.0);
    h.OnCutSceneClick();
    s.f.Step(2);
    EXPECT_FALSE(h.SCENEVIMP[1].ActiveSelf());
    EXPECT_FALSE(h.DIALOUGEBOX.ActiveSelf());
    EXPECT_FALSE(h.CUTSCENECAMImpossible.ActiveSelf());
    EXPECT_TRUE(h.BUSCam.ActiveSelf());
    // Runs past the 33 s length of this cutscene, so a leftover end would show up as a second
    // StartT2.
    s.f.Simulate(40.0);
    EXPECT_EQ(s.timeline.Count("StartT2", true), 1);
  }
}

// ---- city level 1: the driver choice

TEST(DriverChoice, CutsceneEndOrSkipOpensTheChoiceWithTheClockRunning) {
  for (bool skip : {false, true}) {
    LevelScene s(1, 1, 1);
    s.Load();
    PlayerHandler_VX& h = *s.handler;
    h.OnclickStoryLine();
    EXPECT_FALSE(h.CanvasCBTn.ActiveSelf());
    if (skip) {
      s.f.Simulate(1.0);
      h.OnCutSceneClick();
      s.f.Step(2);
    } else {
      s.f.Simulate(8.05);
    }
    EXPECT_TRUE(h.driverbtn.ActiveSelf()) << skip;
    EXPECT_FALSE(s.Find("CUTSCENECAMLevels1").ActiveSelf()) << skip;
    EXPECT_TRUE(h.BUSCam.ActiveSelf()) << skip;
    EXPECT_TRUE(s.Find("L1").ActiveSelf()) << skip;
    EXPECT_FALSE(h.CanvasCBTn.ActiveSelf()) << skip;
    EXPECT_FALSE(h.CanvasCBTn1.ActiveSelf()) << skip;
    // The cutscene's end starts no countdown; the skip does (with the
    // buttons already shown), which holds the clock until it ends.
    s.f.Simulate(3.0);
    EXPECT_EQ(s.timeline.Count("StartT2", true), skip ? 1 : 0);
    EXPECT_TRUE(h.VX_EngineStart) << skip;
    // City level 1 starts with 101 s. After a skip, the countdown takes about 2.5 of the 3 s,
    // leaving roughly half a second in which the clock must have moved.
    EXPECT_LT(h.VX_time, 101.0f) << skip;
  }
}

TEST(DriverChoice, DriverSceneEndsThirtyFiveGameSecondsAfterTheButtonAndCompletesTheLevel) {
  LevelScene s(1, 1, 1);
  s.prefs.SetInt(prefs::kCoins, 40);
  RecordingBus* bus = nullptr;
  // The hook runs during the load and hands back the recording component placed on the selected
  // bus. It is cleared afterwards so that a later load cannot write to this local pointer.
  s.extra = [&bus](fs::Engine&, LevelScene& scene) { bus = scene.buses[1].AddComponent<RecordingBus>(); };
  s.Load();
  s.extra = nullptr;
  PlayerHandler_VX& h = *s.handler;
  h.OnclickStoryLine();
  s.f.Simulate(8.05);
  ASSERT_TRUE(h.driverbtn.ActiveSelf());

  // The button handlers count drivers from 1 and the arrays from 0, so driver 2 is index 1 below.
  h.ClickDriver2();
  const double pressedAt = s.engine().GetTime().GameTime();
  EXPECT_FALSE(h.driverbtn.ActiveSelf());
  EXPECT_FALSE(h.CanvasCBTn.ActiveSelf());
  EXPECT_FALSE(s.Find("L1").ActiveSelf());
  EXPECT_TRUE(h.CutsceneLvl1[1].ActiveSelf());
  EXPECT_FALSE(h.CutsceneLvl1[0].ActiveSelf());
  EXPECT_TRUE(h.CSCENEV[1].ActiveSelf());
  EXPECT_LT(fs::Distance(h.CSCENEV[1].Position(), h.CutscenePosV[0].Position()), 1e-4f);
  EXPECT_TRUE(h.Drivers[1].GetComponent<fs::Animator>()->Enabled());
  EXPECT_FALSE(h.Drivers[0].GetComponent<fs::Animator>()->Enabled());

  s.f.Simulate(10.0);
  s.engine().SetTimeScale(0);  // paused for 20 s: not counted
  s.f.Simulate(20.0);
  s.engine().SetTimeScale(1);
  // Together with the first 10 s this offers 40 s of game time, 5 more than the scene needs; game
  // time then stops when the scene's end sets the scale to 0.
  s.f.Simulate(30.0);

  // Looks for the moment the driver scene was hidden, counting from the press. Measured in game
  // time, the 20 s pause drops out of the difference.
  const double endedAt = s.timeline.GameTimeOf("CutsceneLvl1_2", false, pressedAt);
  EXPECT_NEAR(endedAt - pressedAt, 35.0, kFrameSlack);
  EXPECT_EQ(s.engine().TimeScale(), 0.0);
  EXPECT_EQ(CountOf(s.Sounds(), "VX_success"), 1);
  // The first write is this test's own 40; the win then adds 300 and 500 in two separate writes,
  // giving 340 and 840.
  EXPECT_EQ(s.prefs.WritesOf(prefs::kCoins), (std::vector<int32_t>{40, 340, 840}));
  EXPECT_EQ(bus->saves, 1);
  EXPECT_FALSE(h.levelfailed);
  EXPECT_TRUE(h.Levelcomplete);
  EXPECT_EQ(h.Result(), Result::Won);
  // The completion sequence runs in real time while the game stands still.
  s.f.Simulate(6.0);
  EXPECT_TRUE(h.CompleteP.ActiveSelf());
  EXPECT_EQ(CountOf(s.log.lines, "completemode01level01"), 1);
  // A won level's clock stays stopped even when a pop-up restores time.
  const float clock = h.VX_time;
  h.OnVX_NoAdPopUp();
  s.f.Simulate(5.0);
  EXPECT_EQ(h.VX_time, clock);
}

TEST(DriverChoice, ADriverSceneThatOutlastsTheClockCompletesNothing) {
  LevelScene s(1, 1, 1);
  // Shortens the level's clock to 20 s before it starts, so that time runs out before the 35 s
  // driver scene can finish.
  s.extra = [](fs::Engine&, LevelScene& scene) { scene.handler->timeLevels[0] = 20.0f; };
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  h.OnclickStoryLine();
  s.f.Simulate(8.05);
  h.ClickDriver1();
  s.f.Simulate(21.0);  // time-up, 20 s after the cutscene
  ASSERT_EQ(h.Result(), Result::Failed);
  ASSERT_EQ(s.engine().TimeScale(), 0.0);
  h.OnVX_NoAdPopUp();  // brings the time scale back while the driver scene waits
  // The pop-up holds the time scale at 0 for its first 3 real seconds, leaving about 37 s of game
  // time. That is more than the driver scene had left, so its end is reached on a level that has
  // already failed and must grant no coins, panel or sound.
  s.f.Simulate(40.0);
  EXPECT_EQ(s.prefs.GetInt(prefs::kCoins), 0);
  EXPECT_EQ(s.timeline.Count("CompleteP", true), 0);
  EXPECT_TRUE(h.failedP.ActiveSelf());
  EXPECT_EQ(CountOf(s.Sounds(), "VX_success"), 0);
}

}  // namespace
