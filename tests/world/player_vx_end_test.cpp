// Boarding at the passenger stop and the end of a won level, on the game
// clock, with the controller's completion sequence that follows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "level/bus_scene.h"
#include "platform/engine/physics_components.h"
#include "world/player_vx.h"

namespace {

using level_test::BusScene;
using Result = PlayerHandler_VX::LevelResult;

// Two and a half frames at 60 frames a second, about 0.042 s. What a timer does is seen only on a
// frame, so a measured time may miss the nominal one by a frame or so.
constexpr double kFrameSlack = 2.5 / 60.0;

// Counts whole lines equal to `line`; a longer line that merely contains it does not count.
int CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

// Game time stands still while the time scale is 0, so intervals measured with it leave out any
// pause.
double Now(BusScene& b) { return b.engine().GetTime().GameTime(); }

// ---- city end cutscenes

struct CutsceneCase {
  // Counted from 1, so the level's root is LevelThings[level - 1].
  int level;
  double cutsceneShownAt;  // after reaching the goal, seconds of game time
  // Also counted from the goal: the cutscene is hidden and the loading panel shown at this same
  // moment.
  double completionAt;
  const char* cutscene;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its level instead
// of dumping the struct's bytes.
void PrintTo(const CutsceneCase& c, std::ostream* os) { *os << "level " << c.level; }

class CityEndCutscene : public ::testing::TestWithParam<CutsceneCase> {};

TEST_P(CityEndCutscene, FollowsTheTimelineFromTheGoal) {
  const CutsceneCase c = GetParam();
  BusScene b(1, c.level);
  PlayerHandler_VX& h = b.handler();
  // Shown up front so that the check at the end can tell a root the sequence hid from one it left
  // alone.
  h.LevelThings[size_t(c.level - 1)].SetActive(true);
  const fs::Color skyBefore = b.engine().GetRenderSettings().ambientSky;

  const double goal = Now(b);
  b.Enter(b.Zone("EndPoint"));
  ASSERT_TRUE(b.bus->cutscene);
  b.s.f.Simulate(7.9);  // just before the material swap of level 2, at 8 s
  if (c.level == 2) {
    EXPECT_NE(b.bus->NewBUS->material, b.bus->MaterialCUTSCENE);
  }
  // Now 8.1 s after the goal, just past the swap.
  b.s.f.Simulate(0.2);
  if (c.level == 2) {
    EXPECT_EQ(b.bus->NewBUS->material, b.bus->MaterialCUTSCENE);
  }
  // 18.1 s in all. Level 2 is the slowest: its loading panel comes at 10 s, and the boarding test
  // below puts the complete panel 5.5 s after that, at 15.5 s.
  b.s.f.Simulate(10.0);

  const auto& t = b.s.timeline;
  EXPECT_NEAR(t.GameTimeOf("BusCam1", true) - goal, 3.0, kFrameSlack);
  EXPECT_NEAR(t.GameTimeOf("endP1_0", false) - goal, 5.0, kFrameSlack);
  EXPECT_NEAR(t.GameTimeOf("Body", false) - goal, 5.0, kFrameSlack);
  EXPECT_TRUE(b.s.buses[1].Child(0).ActiveSelf());  // only the chosen bus's body
  EXPECT_NEAR(t.GameTimeOf(c.cutscene, true) - goal, c.cutsceneShownAt, kFrameSlack);
  EXPECT_NEAR(t.GameTimeOf(c.cutscene, false, goal) - goal, c.completionAt, kFrameSlack);
  EXPECT_NEAR(t.GameTimeOf("LoadingPannel", true) - goal, c.completionAt, kFrameSlack);
  if (c.level == 2) {
    EXPECT_NEAR(t.GameTimeOf("SCENEV1", true) - goal, 6.0, kFrameSlack);
  } else {
    EXPECT_EQ(t.Count("SCENEV1", true), 0);
  }

  // Level 6 darkens the scene; levels 4, 7 and 9 hide their level root.
  const bool dark = c.level == 6;
  EXPECT_EQ(b.bus->Directionlight->intensity, dark ? 0.2f : 1.0f);
  EXPECT_EQ(b.engine().GetRenderSettings().ambientSky, dark ? b.bus->skycolr : skyBefore);
  const bool rootHidden = c.level == 4 || c.level == 7 || c.level == 9;
  EXPECT_EQ(h.LevelThings[size_t(c.level - 1)].ActiveSelf(), !rootHidden);
  if (rootHidden) {
    EXPECT_NEAR(t.GameTimeOf(h.LevelThings[size_t(c.level - 1)].Name(), false, goal) - goal, 5.0, kFrameSlack);
  }

  EXPECT_TRUE(h.CompleteP.ActiveSelf());
  EXPECT_EQ(t.Count("CompleteP", true), 1);
  EXPECT_FALSE(h.isSkipPress);
}

// Level 2 has its own timing, with a cutscene from 7 to 10 s where the others run from 6 to 8 s.
// Level 6 covers the darkened scene and level 7 the hidden root.
INSTANTIATE_TEST_SUITE_P(Levels, CityEndCutscene,
                         ::testing::Values(CutsceneCase{3, 6.0, 8.0, "End_CutScene1_3"},
                                           CutsceneCase{2, 7.0, 10.0, "End_CutScene1_2"},
                                           CutsceneCase{6, 6.0, 8.0, "End_CutScene1_6"},
                                           CutsceneCase{7, 6.0, 8.0, "End_CutScene1_7"}));

TEST(CityEndCutscene, FrozenGameTimeHoldsTheEndSequence) {
  BusScene b(1, 3);
  b.Enter(b.Zone("EndPoint"));
  b.s.f.Simulate(1.0);
  b.engine().SetTimeScale(0);
  b.s.f.Simulate(10.0);
  EXPECT_FALSE(b.bus->BusCam.ActiveSelf());
  b.engine().SetTimeScale(1);
  // The second before the freeze still counts: 1.0 + 1.9 = 2.9 s of game time is short of the
  // camera's 3 s, and the next 0.2 s passes it. The ten frozen seconds add nothing.
  b.s.f.Simulate(1.9);
  EXPECT_FALSE(b.bus->BusCam.ActiveSelf());
  b.s.f.Simulate(0.2);
  EXPECT_TRUE(b.bus->BusCam.ActiveSelf());
}

// ---- boarding

fs::Collider& PickUpStop(BusScene& b) {
  fs::Collider& stop = b.Zone("PickupPoint");
  // Gives the stop a first child, which the boarding test reads as Child(0) and expects to be
  // hidden when boarding ends.
  b.engine().CreateObject("Sign", stop.Object());
  return stop;
}

TEST(Boarding, CityLevelFiveIsWonAtTheStopOneSecondAfterBoarding) {
  BusScene b(1, 5);
  PlayerHandler_VX& h = b.handler();
  // The timer, the engine and the fuel input are all switched on first; otherwise the checks that
  // winning turns them off would pass without anything having happened.
  PlayerHandler_VX::VX_Timer = true;
  b.vehicle.StartEngine();
  b.vehicle.SetFuelInput(1);
  fs::Collider& stop = PickUpStop(b);
  auto* body = b.s.buses[0].GetComponent<fs::PhysicsBody>();

  const double boarded = Now(b);
  b.Enter(stop);
  b.s.f.Simulate(3.9);
  EXPECT_TRUE(stop.Object().Child(0).ActiveSelf());
  b.s.f.Simulate(0.2);  // the boarding time (4 s) is up
  EXPECT_FALSE(stop.Object().Child(0).ActiveSelf());
  // Unlike the levels that go on after boarding, the won level keeps the bus kinematic although
  // its constraints are cleared.
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_EQ(body->Constraints(), 0);
  EXPECT_FALSE(b.bus->Timer.ActiveSelf());
  EXPECT_FALSE(PlayerHandler_VX::VX_Timer);
  EXPECT_FALSE(b.bus->Cntrolbtn.ActiveSelf());
  EXPECT_FALSE(b.vehicle.EngineRunning());
  EXPECT_EQ(b.vehicle.FuelInput(), 0.0f);
  // At 4.1 s the result is already Won, but the coins are not written until the win itself at 5 s.
  EXPECT_TRUE(b.s.prefs.WritesOf(prefs::kCoins).empty());
  EXPECT_EQ(h.Result(), Result::Won);

  const int savesBefore = b.s.prefs.saves;
  b.s.f.Simulate(1.0);  // won one second later
  // Each entry is the balance written, not the amount paid: 250 first, then 500 more to make 750.
  EXPECT_EQ(b.s.prefs.WritesOf(prefs::kCoins), (std::vector<int32_t>{250, 750}));
  EXPECT_TRUE(b.bus->endParticle.ActiveSelf());
  EXPECT_EQ(b.s.prefs.saves, savesBefore + 1);
  EXPECT_FALSE(b.bus->Levelcomplete);  // cleared by the save

  // Runs to 17.1 s, past the complete panel at 13.5 s, so that a second payment, panel or event
  // would be caught.
  b.s.f.Simulate(12.0);
  const auto& t = b.s.timeline;
  EXPECT_NEAR(t.GameTimeOf("endParticle1", true) - boarded, 5.0, kFrameSlack);
  EXPECT_NEAR(t.GameTimeOf("LoadingPannel", true) - boarded, 8.0, kFrameSlack);
  EXPECT_NEAR(t.GameTimeOf("CompleteP", true) - boarded, 13.5, kFrameSlack);
  EXPECT_EQ(t.Count("CompleteP", true), 1);
  EXPECT_EQ(t.Count("End_CutScene1_5", true), 0);
  EXPECT_EQ(b.Coins(), 750);  // paid once
  EXPECT_EQ(CountOf(b.s.log.lines, "completemode01level05"), 1);
  for (fs::SceneObject arrow : b.bus->AftrArrows) EXPECT_FALSE(arrow.ActiveSelf());
}

TEST(Boarding, OtherLevelsReleaseTheBusAndLevelsThreeSevenAndFourteenShowTheArrows) {
  // Level 2 is the contrast case: it releases the bus like the others but shows no arrows.
  for (int level : {3, 7, 14, 2}) {
    BusScene b(1, level);
    fs::Collider& stop = PickUpStop(b);
    auto* body = b.s.buses[0].GetComponent<fs::PhysicsBody>();
    b.Enter(stop);
    EXPECT_TRUE(body->IsKinematic());
    // During boarding the bus is held twice over, kinematic and with every axis frozen; both must
    // be undone for it to drive again.
    EXPECT_EQ(body->Constraints(), fs::kFreezeAll);
    b.s.f.Simulate(4.05);
    EXPECT_FALSE(body->IsKinematic()) << level;
    EXPECT_EQ(body->Constraints(), 0) << level;
    const bool arrows = level != 2;
    for (fs::SceneObject arrow : b.bus->AftrArrows) EXPECT_EQ(arrow.ActiveSelf(), arrows) << level;
    // 14.05 s after boarding began, well past the 8 s at which a level won at the stop shows its
    // loading panel, so its absence means that no win was started.
    b.s.f.Simulate(10.0);
    EXPECT_EQ(b.handler().Result(), Result::Playing) << level;
    EXPECT_EQ(b.Coins(), 0) << level;
    EXPECT_EQ(b.s.timeline.Count("LoadingPannel", true), 0) << level;
  }
}

// ---- parking and impossible-track ends

TEST(ModeEnd, ThreeSecondsAfterTheGoalTheBusCameraShowsAndOneCompletionRuns) {
  struct Case {
    int mode;
    const char* goal;
  };
  // Mode 2 can be won at either goal, and the two take different paths to the same single
  // completion.
  for (Case c : {Case{2, "Finish"}, Case{2, "EndPoint"}, Case{3, "Finish"}}) {
    BusScene b(c.mode, 4);
    const double goal = Now(b);
    b.Enter(b.Zone(c.goal));
    // A fail after the win shows no failed panel.
    b.Exit(b.Zone("plane"));
    // Long enough for the end-point path's cutscene to finish and ask for completion a second
    // time.
    b.s.f.Simulate(15.0);
    const auto& t = b.s.timeline;
    const std::string what = std::string("mode ") + std::to_string(c.mode) + " " + c.goal;
    EXPECT_NEAR(t.GameTimeOf("BusCam1", true) - goal, 3.0, kFrameSlack) << what;
    EXPECT_NEAR(t.GameTimeOf("LoadingPannel", true) - goal, 3.0, kFrameSlack) << what;
    // The end-point path also plays its cutscene and asks for the completion
    // again at its end: still one panel and one event.
    EXPECT_EQ(t.Count("End_CutScene1_4", true), std::string(c.goal) == "EndPoint" ? 1 : 0) << what;
    EXPECT_EQ(t.Count("LoadingPannel", true), 1) << what;
    EXPECT_EQ(t.Count("CompleteP", true), 1) << what;
    EXPECT_EQ(t.Count("failedP", true), 0) << what;
    char event[32];
    std::snprintf(event, sizeof event, "completemode%02dlevel04", c.mode);
    EXPECT_EQ(CountOf(b.s.log.lines, event), 1) << what;
    // Swaps the eight letters of "complete" for "fail", so "completemode02level04" becomes
    // "failmode02level04", the event that leaving the plane after the win must not log.
    EXPECT_EQ(CountOf(b.s.log.lines, std::string(event).replace(0, 8, "fail")), 0) << what;
  }
}

}  // namespace
