#include "world/player_vx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "level/bus_scene.h"
#include "level/level_scene.h"
#include "level/vehicle_link.h"
#include "platform/engine/animator.h"
#include "platform/engine/ui_components.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_registry.h"

namespace {

using level_test::LevelScene;

using level_test::BusScene;

TEST(BusStart, ReadsTheSaveAndFindsTheController) {
  BusScene b(3, 4);
  EXPECT_EQ(b.bus->PlayerHandler_VX.Get(), b.s.handler);
  EXPECT_EQ(b.bus->Mode(), 3);
  EXPECT_EQ(b.bus->Level(), 4);
  EXPECT_FALSE(b.bus->Timer.ActiveSelf());  // no clock on impossible tracks
  EXPECT_FALSE(b.bus->isPassengerPickup);
  EXPECT_FALSE(b.bus->Move);
}

TEST(BusZones, FailZoneFreezesTimeStopsTheEngineAndFailsTheLevel) {
  BusScene b(1, 3);
  b.Enter(b.Zone("png"));
  EXPECT_EQ(b.engine().TimeScale(), 0.0);
  EXPECT_FALSE(b.vehicle.EngineRunning());
  EXPECT_EQ(b.Sound("VX_failure"), 1);
  EXPECT_EQ(b.handler().Result(), PlayerHandler_VX::LevelResult::Failed);
  b.s.f.Simulate(5.6);  // the failure sequence runs in real time
  EXPECT_TRUE(b.handler().failedP.ActiveSelf());
}

TEST(BusZones, GatesAndTheDoorFollowTheBus) {
  BusScene b(2, 4);
  fs::Collider& gate = b.Zone("Gate");
  auto* gateAnimator = b.engine().CreateObject("GateArm", gate.Object()).AddComponent<fs::Animator>();
  b.Enter(gate);
  EXPECT_TRUE(gateAnimator->GetBool("GateOpen"));
  EXPECT_FALSE(gateAnimator->GetBool("GateClose"));
  b.Exit(gate);
  EXPECT_FALSE(gateAnimator->GetBool("GateOpen"));
  EXPECT_TRUE(gateAnimator->GetBool("GateClose"));

  fs::Collider& door = b.Zone("EndPointGateTrigger");
  auto* doorAnimator = b.bus->Zoo.Child(0).GetComponent<fs::Animator>();
  b.Enter(door);
  EXPECT_TRUE(doorAnimator->GetBool("isDoorOpen"));
  b.Exit(door);
  EXPECT_FALSE(doorAnimator->GetBool("isDoorOpen"));
}

// Every way the bus fails a level freezes it where it stands, at once: game
// time stops, the clock stops for good, the bus is held with its engine off,
// and the failed panel will say why. A pop-up that later sets the time scale
// back to 1 (no video for the skip offer) sets nothing moving again.
TEST(BusFailures, EachFreezesTheLevelAtOnceAndNamesItsReason) {
  using Why = PlayerHandler_VX::FailReason;
  struct Case {
    const char* name;
    int mode;
    std::function<void(BusScene&)> fail;
    Why why;
    const char* line;
  } cases[] = {
      {"fail zone, track", 3, [](BusScene& b) { b.Enter(b.Zone("png")); }, Why::FellOff, "The bus fell off the track."},
      {"fail zone, town", 1, [](BusScene& b) { b.Enter(b.Zone("png")); }, Why::FellOff, "The bus fell off the road."},
      {"left the zone, city", 1, [](BusScene& b) { b.Exit(b.Zone("plane")); }, Why::LeftArea, "The bus left the route."},
      {"left the zone, car park", 2, [](BusScene& b) { b.Exit(b.Zone("plane")); }, Why::LeftArea,
       "The bus left the car park."},
      {"fifth cone", 2, [](BusScene& b) { for (int i = 0; i < 5; ++i) b.HitCone(); }, Why::Cones, "Five cones hit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BusScene b(c.mode, 4);
    PlayerHandler_VX& h = b.handler();
    h.FailReasonText = b.engine().CreateObject("FailReason", h.failedP).AddComponent<fs::Text>();
    h.VX_EngineStart = true;
    h.VX_time = 4.0f;  // the warning is up
    h.WarnAlarmShip.SetActive(true);
    auto* body = b.s.buses[0].GetComponent<fs::PhysicsBody>();
    body->SetKinematic(false);
    ASSERT_TRUE(b.vehicle.EngineRunning());

    c.fail(b);
    EXPECT_EQ(b.engine().TimeScale(), 0.0);
    EXPECT_FALSE(b.vehicle.EngineRunning());
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(h.WarnAlarmShip.ActiveSelf());
    EXPECT_EQ(h.Result(), PlayerHandler_VX::LevelResult::Failed);
    EXPECT_EQ(h.WhyFailed(), c.why);
    EXPECT_EQ(h.FailReasonText->text, c.line);
    EXPECT_EQ(b.Sound("VX_failure"), 1);

    // Time running again behind the panel moves neither the clock nor the bus.
    const fs::Vec3 at = b.s.buses[0].Position();
    b.engine().SetTimeScale(1);
    b.s.f.Simulate(6.0);  // past the loading screen: the failed panel is up
    EXPECT_EQ(h.VX_time, 4.0f);
    EXPECT_EQ(b.s.buses[0].Position(), at);
    EXPECT_FALSE(h.WarnAlarmShip.ActiveSelf());
    EXPECT_EQ(b.Sound("VX_failure"), 1);
    EXPECT_TRUE(h.failedP.ActiveSelf());
  }
}

TEST(BusZones, CheckPointPlaysItsSoundRemovesTheZoneAndAdvancesTheController) {
  BusScene b(1, 3);
  PlayerHandler_VX& h = b.handler();
  h.SetCheckPoints();
  fs::Collider& first = *h.CheckPoints[0].GetComponent<fs::Collider>();
  b.Enter(first);
  EXPECT_EQ(b.Sound("cpsound"), 1);
  EXPECT_TRUE(h.CheckPoints[0].IsPendingDestroy());
  EXPECT_EQ(h.CurrentCheckPointCount, 1);
  EXPECT_TRUE(h.CheckPoints[1].ActiveSelf());
  // Shown by the bus, hidden again by the controller while checkpoints remain.
  EXPECT_FALSE(b.bus->CHKParticle.ActiveSelf());
  b.s.f.Step(1);
  EXPECT_FALSE(h.CheckPoints[0].IsAlive());

  h.CurrentCheckPointCount = h.TotalCheckPoints;  // all counted already
  b.Enter(b.Zone("CP"));
  EXPECT_TRUE(b.bus->CHKParticle.ActiveSelf());
}

TEST(BusCones, FourConesBlackOutCardsTheFifthFailsAndLaterOnesOnlyVibrate) {
  BusScene b(2, 4);
  const fs::Color black{0, 0, 0, 1}, white{1, 1, 1, 1};
  auto cardColor = [&](int i) { return b.bus->VX_cards[size_t(i)].GetComponent<fs::Image>()->color; };
  for (int hit = 1; hit <= 4; ++hit) b.HitCone();
  EXPECT_EQ(b.vibrations, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cardColor(i), black) << i;
  EXPECT_EQ(cardColor(4), white);
  EXPECT_TRUE(b.vehicle.EngineRunning());
  EXPECT_EQ(b.Sound("VX_failure"), 0);

  b.HitCone();
  EXPECT_EQ(cardColor(4), black);
  EXPECT_FALSE(b.vehicle.EngineRunning());
  EXPECT_EQ(b.Sound("VX_failure"), 1);
  EXPECT_EQ(b.handler().Result(), PlayerHandler_VX::LevelResult::Failed);
  EXPECT_EQ(b.vibrations, 6) << "the fifth cone, and the failed level once";

  b.HitCone();
  b.HitCone();
  EXPECT_EQ(b.vibrations, 8);
  EXPECT_EQ(b.bus->HitCount(), 7);
  EXPECT_EQ(b.Sound("VX_failure"), 1);

  // Other objects are not cones.
  fs::SceneObject wall = b.engine().CreateObject("Wall");
  b.engine().DispatchCollision(*wall.AddComponent<fs::Collider>(), b.BusCollider(), {}, 5.0f);
  EXPECT_EQ(b.vibrations, 8);
}

TEST(BusIndicators, BothButtonsShareOneFlag) {
  BusScene b(1, 3);
  Player_VX& p = *b.bus;
  p.OnLIndicator();
  EXPECT_TRUE(p.LI.ActiveSelf());
  p.OnRIndicator();  // switches the shared flag off: hides the (hidden) right light
  EXPECT_FALSE(p.RI.ActiveSelf());
  EXPECT_TRUE(p.LI.ActiveSelf());
  p.OnRIndicator();
  EXPECT_TRUE(p.RI.ActiveSelf());
  EXPECT_TRUE(p.LI.ActiveSelf());  // both on together
}

TEST(BusSelfDrive, GlidesOntoThePickUpPointAndStopsByTheDistanceBeforeTheMove) {
  BusScene b(1, 3);
  fs::SceneObject busObject = b.s.buses[0];
  busObject.SetPosition({0, 0, 0});
  fs::Collider& stop = b.Zone("PickupPoint", {0, 0, 6});
  stop.Object().SetEulerAngles({0, 90, 0});
  fs::SceneObject people = b.engine().CreateObject("Passengers", stop.Object());

  b.Enter(stop);
  EXPECT_FALSE(stop.Enabled());
  EXPECT_TRUE(b.bus->isPassengerPickup);
  auto* body = busObject.GetComponent<fs::PhysicsBody>();
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_EQ(body->Constraints(), fs::kFreezeAll);
  fs::SceneObject group = b.bus->PassngrsStudent[2];
  EXPECT_TRUE(group.GetComponent<fs::Animator>()->Enabled());
  for (fs::SceneObject passenger : group.Children()) EXPECT_TRUE(passenger.GetComponent<fs::Animator>()->GetBool("Walk"));

  // Each frame moves by MovingSpeed x delta of the remaining way; the drive
  // ends on the first frame that starts within 0.1, after its own step.
  float previous = 6.0f;
  int frames = 0;
  while (b.bus->isPassengerPickup && frames < 2000) {
    float before = fs::Distance(busObject.Position(), stop.Object().Position());
    b.s.f.Step(1);
    ++frames;
    float after = fs::Distance(busObject.Position(), stop.Object().Position());
    EXPECT_LT(after, previous);
    previous = after;
    if (!b.bus->isPassengerPickup) {
      EXPECT_LT(before, 0.1f);
      EXPECT_LT(after, before);  // the last frame still moved the bus
    } else {
      EXPECT_GE(before, 0.1f);
    }
  }
  EXPECT_FALSE(b.bus->Target().IsAlive());
  EXPECT_NEAR(busObject.EulerAngles().y, 90.0f, 2.0f);

  // Boarding (4 s here) then releases the bus.
  b.s.f.Simulate(4.0);
  EXPECT_FALSE(people.ActiveSelf());
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_EQ(body->Constraints(), 0);
}

struct FinishCase {
  int mode;
  bool destroysZone;
  bool drivesOnto;
};

class BusFinish : public ::testing::TestWithParam<FinishCase> {};

TEST_P(BusFinish, WinsTheLevelRecordsItAndPaysTheAwardOnce) {
  const FinishCase c = GetParam();
  BusScene b(c.mode, 4);
  PlayerHandler_VX& h = b.handler();
  h.VX_EngineStart = true;
  PlayerHandler_VX::VX_Timer = true;
  h.levelfailed = true;
  b.s.prefs.SetInt(prefs::kCoins, 100);
  fs::Collider& finish = b.Zone("Finish", {0, 0, 3});

  b.Enter(finish);
  EXPECT_FALSE(finish.Enabled());
  EXPECT_EQ(finish.Object().IsPendingDestroy(), c.destroysZone);
  EXPECT_FALSE(h.VX_EngineStart);
  EXPECT_FALSE(PlayerHandler_VX::VX_Timer);
  EXPECT_FALSE(h.levelfailed);
  EXPECT_FALSE(b.bus->Timer.ActiveSelf());
  EXPECT_TRUE(b.bus->ENDP[3].IsPendingDestroy());
  EXPECT_EQ(b.bus->Move, c.drivesOnto);
  EXPECT_TRUE(b.bus->endParticle.ActiveSelf());
  EXPECT_FALSE(b.bus->Cntrolbtn.ActiveSelf());
  EXPECT_FALSE(b.bus->Levelcomplete);  // cleared by the save
  EXPECT_TRUE(b.s.buses[0].GetComponent<fs::PhysicsBody>()->IsKinematic());
  EXPECT_FALSE(b.vehicle.EngineRunning());
  EXPECT_EQ(b.Coins(), 100 + 250 + 500);
  EXPECT_EQ(b.Sound("VX_success"), 1);
  EXPECT_EQ(b.s.prefs.GetInt(prefs::LevelUnlockKey("L5", c.mode)), 1);
  EXPECT_EQ(b.s.prefs.GetInt(prefs::LevelCompletedKey("L4", c.mode)), 1);
  EXPECT_EQ(b.s.prefs.saves, 1);

  // The won level is not failed afterwards, nor won a second time.
  b.Exit(b.Zone("plane"));
  b.Enter(b.Zone("png"));
  for (int i = 0; i < 5; ++i) b.HitCone();
  b.Enter(b.Zone("EndPoint"));
  EXPECT_EQ(b.Sound("VX_failure"), 0);
  EXPECT_EQ(b.engine().TimeScale(), 1.0);
  EXPECT_EQ(b.Coins(), 850);
  EXPECT_EQ(h.Result(), PlayerHandler_VX::LevelResult::Won);
}

void PrintTo(const FinishCase& c, std::ostream* os) { *os << "mode " << c.mode; }

INSTANTIATE_TEST_SUITE_P(Modes, BusFinish,
                         ::testing::Values(FinishCase{1, false, true}, FinishCase{2, true, false},
                                           FinishCase{3, false, true}));

TEST(BusEndPoint, LevelsWithoutEndCutsceneSetNoCutsceneFlagOthersDo) {
  for (int level : {8, 9}) {
    BusScene b(1, level);
    fs::Collider& end = b.Zone("EndPoint", {0, 0, 2});
    auto* box = end.Object().AddComponent<fs::Collider>();
    b.Enter(end);
    EXPECT_FALSE(end.Enabled()) << level;
    EXPECT_TRUE(b.bus->Move) << level;
    EXPECT_EQ(b.bus->Targetend(), end.Object()) << level;
    EXPECT_EQ(b.bus->cutscene, level == 9) << level;
    EXPECT_EQ(box->Enabled(), level == 8) << level;  // the box collider goes too with a cutscene
    EXPECT_EQ(b.Coins(), 750) << level;
    EXPECT_EQ(b.Sound("VX_success"), 1) << level;
    EXPECT_EQ(b.s.prefs.GetInt(prefs::LevelCompletedKey("L" + std::to_string(level), 1)), 1) << level;
  }
}

TEST(BusEndPoint, AFailedLevelNeverPaysOrRecordsAWin) {
  BusScene b(1, 9);
  b.Exit(b.Zone("plane"));  // what a script or a late trigger could still send
  b.Enter(b.Zone("EndPoint"));
  b.Enter(b.Zone("Finish"));
  EXPECT_EQ(b.Coins(), 0);
  EXPECT_FALSE(b.bus->Move);
  EXPECT_EQ(b.Sound("VX_success"), 0);
  EXPECT_FALSE(b.s.prefs.HasKey(prefs::LevelUnlockKey("L10", 1)));
  // A second failure zone does not fail it again either.
  b.Enter(b.Zone("png"));
  EXPECT_EQ(b.Sound("VX_failure"), 1);
}

// ---- completion keys

TEST(SaveGameStatus, UnlocksTheNextLevelAndCompletesThisOneSeparatelyPerMode) {
  // The same level objects (L3, L4) in three modes give three key pairs.
  for (int mode : {1, 2, 3}) {
    BusScene b(mode, 3);
    b.bus->SaveGameStatus();
    for (int other : {1, 2, 3}) {
      EXPECT_EQ(b.s.prefs.GetInt(prefs::LevelUnlockKey("L4", other)), other == mode ? 1 : 0) << mode;
      EXPECT_EQ(b.s.prefs.GetInt(prefs::LevelCompletedKey("L3", other)), other == mode ? 1 : 0) << mode;
    }
    EXPECT_EQ(b.s.prefs.saves, 1);
  }
  // A bus that has not had its first frame (hidden, as on city level 1 when
  // the controller saves through it) takes the mode from the store.
  BusScene b(2, 5);
  b.s.buses[1].GetComponent<Player_VX>()->SaveGameStatus();
  EXPECT_EQ(b.s.prefs.GetInt(prefs::LevelUnlockKey("L6", 2)), 1);
  EXPECT_FALSE(b.s.prefs.HasKey(prefs::LevelUnlockKey("L6", 0)));
}

TEST(SaveGameStatus, ReplaysLastLevelsAndBadLevelNumbersWriteOnlyWhatTheyShould) {
  BusScene b(2, 26);
  fs::PrefsStore& store = b.s.prefs;
  b.bus->Levelcomplete = true;
  // The last level of a mode: completed, nothing unlocked.
  b.bus->SaveGameStatus();
  EXPECT_EQ(store.GetInt(prefs::LevelCompletedKey("L26", 2)), 1);
  EXPECT_FALSE(b.bus->Levelcomplete);
  EXPECT_EQ(b.s.prefs.saves, 1);

  // Winning again with the next level already open writes nothing, even an
  // absent completion key.
  store.SetInt(prefs::kSelectedLevel, 7);
  store.SetInt(prefs::LevelUnlockKey("L8", 2), 1);
  size_t keys = b.s.prefs.Size();
  b.bus->SaveGameStatus();
  EXPECT_EQ(b.s.prefs.Size(), keys);
  EXPECT_FALSE(store.HasKey(prefs::LevelCompletedKey("L7", 2)));

  // Level 0, a negative level and one past the list record nothing, but
  // still flush and clear the flag.
  for (int bad : {0, -3, 27}) {
    store.SetInt(prefs::kSelectedLevel, bad);
    b.bus->Levelcomplete = true;
    keys = b.s.prefs.Size();
    b.bus->SaveGameStatus();
    EXPECT_EQ(b.s.prefs.Size(), keys) << bad;
    EXPECT_FALSE(b.bus->Levelcomplete) << bad;
  }
  EXPECT_EQ(b.s.prefs.saves, 5);
}

TEST(BusCoins, AWinNearTheTopOfTheBalanceHoldsAtTheLargestValue) {
  BusScene b(1, 9);
  b.s.prefs.SetInt(prefs::kCoins, INT32_MAX - 300);
  b.Enter(b.Zone("EndPoint"));
  EXPECT_EQ(b.Coins(), INT32_MAX);
}

}  // namespace
