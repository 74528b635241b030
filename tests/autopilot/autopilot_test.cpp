// The autopilot driving the real bus on flat ground: following routes, halting
// on stops, handing over while the level holds the bus, and getting unstuck.

#include <gtest/gtest.h>

#include "drive_scene.h"

namespace fs::test {
namespace {

// Drives a simulated bus along small made-up routes and checks the autopilot's state, progress,
// halts and control input as frames are stepped. The tests set up a DriveScene with ground, a bus
// and waypoints, then step a number of frames or let DriveToEnd run until arrival or time-out.
// Values that exist only during a run, such as top speed, are gathered in a callback that sees the
// bus after each step. Switch and controls are scene members the engine points at, so a change to
// them shows after the next step. Distances here leave out height, because the bus's object rides
// above the road.
float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(AutopilotDriveTest, FollowsRoutesAndStopsOnTheirEnds) {
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    float speedMps;
    float yawDegrees;
    float busScale;
    float maxOffsetM;  // from the polyline, all the way
    float maxSeconds;
  };
  std::vector<Vec3> lShape{{0, 0, 0}, {0, 0, 40}};
  // The arc starts at angle 0, which is (0, 40), the point already in the list, and Arc leaves its
  // start out, so no point is doubled. It ends at angle pi/2, which is (-12, 52), in line with the
  // last leg along z = 52.
  for (Vec3 p : Arc({-12, 0, 40}, 12, 0, kPi / 2, 8)) lShape.push_back(p);
  lShape.push_back({-50, 0, 52});
  // A parking-like S: right on a 15 m arc, then left back to the first heading.
  std::vector<Vec3> sShape{{0, 0, 0}, {0, 0, 10}};
  for (Vec3 p : Arc({15, 0, 10}, 15, kPi, kPi - 0.7f, 6)) sShape.push_back(p);
  // Mirrors the first centre through the point where the arcs join, so both circles touch there
  // and the heading does not jump. The first arc ends near (3.53, 19.66), which puts this centre
  // near (-7.94, 29.33). Starting at angle -0.7 from there gives the same join point again.
  const Vec3 centre2 = sShape.back() * 2.0f - Vec3{15, 0, 10};
  for (Vec3 p : Arc(centre2, 15, -0.7f, 0, 6)) sShape.push_back(p);
  // The second arc ends at angle 0, where its tangent points along +z, so this last leg goes on
  // without a kink.
  sShape.push_back(sShape.back() + Vec3{0, 0, 10});
  const Case cases[] = {
      {"straight", {{0, 0, 0}, {0, 0, 80}}, 8, 0, 1, 0.5f, 30},
      {"L with a 12 m corner", lShape, 8, 0, 1, 1.5f, 60},
      {"tight S at 4 m/s, parking size", sShape, 4, 0, 0.76f, 1.0f, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriveScene s;
    s.Ground();
    SceneObject bus = s.MakeBus(c.points.front(), c.yawDegrees, c.busScale);
    // The route gets the same scale as the bus object, so the autopilot and the body agree on the
    // bus's size.
    s.autopilot.SetRoute(Route(c.points, c.speedMps), Mat4::Identity(), c.busScale);
    float topSpeed = 0;
    const DriveRecord r = s.DriveToEnd(bus, c.maxSeconds, [&](SceneObject b) {
      topSpeed = std::max(topSpeed, b.GetComponent<VehicleDrive>()->SpeedMps());
    });
    EXPECT_TRUE(r.arrived) << "after " << r.seconds << " s at " << s.autopilot.ProgressM() << " m";
    EXPECT_LT(FlatDistance(bus.Position(), c.points.back()), 1.5f);
    EXPECT_LT(r.maxOffsetM, c.maxOffsetM);
    EXPECT_LT(topSpeed, c.speedMps + 1.0f) << "a careful driver keeps to the route's speed";
    EXPECT_GT(topSpeed, c.speedMps * 0.6f) << "and does not crawl either";
    EXPECT_EQ(s.autopilot.Reversals(), 0);
    // Arrived: the brake stays on and the bus stays put.
    const Vec3 parked = bus.Position();
    s.Step(120);
    EXPECT_LT(FlatDistance(bus.Position(), parked), 0.05f);
    EXPECT_GT(s.autopilot.LastInput().brake, 0.9f);
  }
}

TEST(AutopilotDriveTest, HaltsOnAStopThenDrivesOnToTheGoal) {
  DriveScene s;
  s.Ground();
  SceneObject bus = s.MakeBus({0, 0, 0});
  // A speed of 0 marks a waypoint to halt at. The point at z = 30 is such a halt in mid-route, and
  // the one at z = 70 ends the route.
  std::vector<scenes::Waypoint> route{{{0, 0, 0}, 7, ""}, {{0, 0, 30}, 0, "stop"}, {{0, 0, 60}, 7, ""}, {{0, 0, 70}, 0, "goal"}};
  s.autopilot.SetRoute(route);
  float haltedAtZ = -1;
  const DriveRecord r = s.DriveToEnd(bus, 60, [&](SceneObject b) {
    // Only the first standstill while Halting is recorded. The route runs along positive z, so -1
    // can stand for "not yet halted", and the later halt at the goal cannot overwrite the value.
    if (haltedAtZ < 0 && s.autopilot.State() == AutopilotState::Halting &&
        std::fabs(b.GetComponent<VehicleDrive>()->SpeedMps()) < 0.05f)
      haltedAtZ = b.Position().z;
  });
  EXPECT_TRUE(r.arrived);
  EXPECT_NEAR(haltedAtZ, 30.0f, 1.0f);
  // The goal counts as a stop too, hence two.
  EXPECT_EQ(s.autopilot.StopsReached(), 2);
  EXPECT_NEAR(bus.Position().z, 70.0f, 1.5f);
}

// Past the bay, halt, then back in round a quarter circle: the bus ends in
// the bay facing out, as a driver reverses into a car-park space.
TEST(AutopilotDriveTest, ReversesIntoABayAfterHaltingPastIt) {
  DriveScene s;
  s.Ground();
  SceneObject bus = s.MakeBus({0, 0, 0}, 0, 0.76f);
  std::vector<scenes::Waypoint> route;
  // Gives points at z = 0, 5, 10 and 15. The halt follows at 20, and the reversing leg then starts
  // 2 m back, at z = 18.
  for (float z = 0; z < 20.0f; z += 5.0f) route.push_back({{0, 0, z}, 4.0f, ""});
  route.push_back({{0, 0, 20}, 0.0f, ""});  // the halt
  route.push_back({{0, 0, 18}, 1.6f, "", true});
  for (int deg = 10; deg <= 90; deg += 10) {
    const float a = float(deg) * kDegToRad;
    // A quarter circle of radius 13.5 around (13.5, 18). It leaves the lane at (0, 18) heading
    // towards -z and reaches (13.5, 4.5) at 90 degrees heading towards +x, so the goal at (16,
    // 4.5) lies 2.5 m straight on.
    route.push_back({{13.5f - 13.5f * std::cos(a), 0, 18.0f - 13.5f * std::sin(a)}, 1.6f, "", true});
  }
  const Vec3 goal{16, 0, 4.5f};
  route.push_back({goal, 0.0f, "goal", true});
  s.autopilot.SetRoute(route, Mat4::Identity(), 0.76f);
  bool backedUp = false;
  const DriveRecord r = s.DriveToEnd(bus, 90, [&](SceneObject b) {
    // Speed is negative while the bus rolls backwards. The flag latches, since the bus stands
    // still again by the time the run ends.
    backedUp = backedUp || b.GetComponent<VehicleDrive>()->SpeedMps() < -0.5f;
  });
  EXPECT_TRUE(r.arrived) << "at " << s.autopilot.ProgressM() << " m of " << s.autopilot.Route().LengthM();
  EXPECT_TRUE(backedUp);
  EXPECT_LT(FlatDistance(bus.Position(), goal), 1.5f);
  // Steered by its rear axle, the bus's centre swings wide of the arc's line.
  EXPECT_LT(r.maxOffsetM, 3.5f);
  const Vec3 facing = bus.Rotation().Rotate(Vec3::Forward());
  // The bus backs in towards +x, so its nose has to point towards -x. A limit of -0.97 allows
  // about 14 degrees of error.
  EXPECT_LT(facing.x, -0.97f) << "facing out of the bay, towards the lane";
  EXPECT_EQ(s.autopilot.StopsReached(), 2);
  // Reversals counts the attempts to get unstuck, not reversing that the route itself asks for.
  EXPECT_EQ(s.autopilot.Reversals(), 0) << "never stuck";
}

// The careless driver takes the same route with its foot down and still
// halts at the end, braking late and hard.
TEST(AutopilotDriveTest, TheCarelessDriverIgnoresTheSpeedProfileButHalts) {
  for (bool careless : {false, true}) {
    SCOPED_TRACE(careless ? "careless" : "careful");
    DriveScene s;
    s.Ground();
    s.autopilotSwitch.careless = careless;
    SceneObject bus = s.MakeBus({0, 0, 0});
    // The route is long and slow on purpose: 150 m at 5 m/s leaves room for the careless driver to
    // pass 12 m/s, while the careful one has to stay under 6.
    s.autopilot.SetRoute(Route({{0, 0, 0}, {0, 0, 150}}, 5.0f));
    float topSpeed = 0;
    const DriveRecord r = s.DriveToEnd(bus, 60, [&](SceneObject b) {
      topSpeed = std::max(topSpeed, b.GetComponent<VehicleDrive>()->SpeedMps());
    });
    EXPECT_TRUE(r.arrived);
    EXPECT_LT(FlatDistance(bus.Position(), {0, 0, 150}), careless ? 4.0f : 1.5f);
    if (careless) EXPECT_GT(topSpeed, 12.0f);
    else EXPECT_LT(topSpeed, 6.0f);
  }
}

// Each case takes away the bus's ability to drive in a different way and gives it back through the
// same function. The autopilot has to notice this from the bus itself, since nothing tells it
// directly.
TEST(AutopilotDriveTest, KeepsHandsOffWhileTheBusIsHeldAndResumesAfterwards) {
  struct Case {
    const char* name;
    std::function<void(SceneObject, bool)> hold;  // true: hold, false: release
  };
  const Case cases[] = {
      {"kinematic body", [](SceneObject b, bool h) { b.GetComponent<PhysicsBody>()->SetKinematic(h); }},
      {"engine stopped",
       [](SceneObject b, bool h) {
         auto* d = b.GetComponent<VehicleDrive>();
         h ? d->StopEngine() : d->StartEngine();
       }},
      {"fuel cut", [](SceneObject b, bool h) { b.GetComponent<VehicleDrive>()->SetFuelInput(h ? 0.0f : 1.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriveScene s;
    s.Ground();
    SceneObject bus = s.MakeBus({0, 0, 0});
    s.autopilot.SetRoute(Route({{0, 0, 0}, {0, 0, 200}}, 8));
    s.Step(180);
    // An assert, because the checks below mean nothing unless the bus was driving before it was
    // held.
    ASSERT_EQ(s.autopilot.State(), AutopilotState::Driving);
    c.hold(bus, true);
    s.Step(240);  // longer than the stuck time
    EXPECT_EQ(s.autopilot.State(), AutopilotState::Held);
    EXPECT_EQ(s.controls.Resolved(), VehicleInput{}) << "no throttle, steering or brake";
    // Read at the end of the hold, so any rolling on during the hold does not count towards the 3
    // m asked for after release.
    const float progress = s.autopilot.ProgressM();
    c.hold(bus, false);
    s.Step(180);
    EXPECT_EQ(s.autopilot.State(), AutopilotState::Driving);
    EXPECT_GT(s.autopilot.ProgressM(), progress + 3.0f);
    EXPECT_EQ(s.autopilot.Reversals(), 0) << "waiting is not being stuck";
  }
}

TEST(AutopilotDriveTest, SwitchingOffHandsTheControlsBackOnceAndLeavesOthersInputAlone) {
  DriveScene s;
  s.Ground();
  s.MakeBus({0, 0, 0});
  s.autopilot.SetRoute(Route({{0, 0, 0}, {0, 0, 200}}, 8));
  // Switched off before the first step, so the autopilot has not yet written any input when the
  // script sets its own.
  s.autopilotSwitch.on = false;
  s.controls.SetProgrammaticInput({0.3f, 0, 0, false});  // a test script's own input
  s.Step(30);
  EXPECT_EQ(s.autopilot.State(), AutopilotState::Off);
  EXPECT_TRUE(s.controls.HasProgrammaticInput()) << "the autopilot never set it, so it leaves it";
  s.controls.ClearProgrammaticInput();

  s.autopilotSwitch.on = true;
  s.Step(120);
  EXPECT_TRUE(s.controls.HasProgrammaticInput());
  EXPECT_GT(s.controls.Resolved().throttle, 0.0f);
  s.autopilotSwitch.on = false;
  // One step is enough for the autopilot to see the switch and withdraw the input it had set.
  s.Step();
  EXPECT_FALSE(s.controls.HasProgrammaticInput());
  EXPECT_EQ(s.autopilot.State(), AutopilotState::Off);
}

TEST(AutopilotDriveTest, BacksUpAfterStandingStuckAndTriesAgain) {
  DriveScene s;
  s.Ground();
  SceneObject wall = s.e().CreateObject("Wall");
  // The wall is 3 m high and 1 m thick, so it stands on the ground with its near face at z = 15.5,
  // across the whole line of the route.
  wall.SetPosition({0, 1.5f, 16});
  DriveScene::Box(wall, {20, 3, 1});
  SceneObject bus = s.MakeBus({0, 0, 0});
  s.autopilot.SetRoute(Route({{0, 0, 0}, {0, 0, 100}}, 4));
  float stuckZ = 0, leastZAfter = 1e9f;
  bool reversed = false;
  // Ends at the first frame after the Reversing state, before a second attempt can add to the
  // count, or after 1200 frames if the bus never backs up.
  for (int i = 0; i < 60 * 20 && !reversed; ++i) {
    s.Step();
    if (s.autopilot.State() == AutopilotState::Reversing) {
      // Here 0 means "not recorded yet". That works because the bus is expected well past z = 0
      // when it gets stuck, as the check below confirms.
      if (stuckZ == 0) stuckZ = bus.Position().z;
      leastZAfter = std::min(leastZAfter, bus.Position().z);
    } else if (stuckZ != 0) {
      reversed = true;
    }
  }
  ASSERT_TRUE(reversed) << "never backed up";
  EXPECT_GT(stuckZ, 5.0f) << "it had driven up to the wall first";
  EXPECT_LT(leastZAfter, stuckZ - 0.5f) << "it really rolled back";
  EXPECT_EQ(s.autopilot.Reversals(), 1);
  EXPECT_EQ(s.autopilot.State(), AutopilotState::Driving) << "then tries again";
}

TEST(AutopilotDriveTest, AsksTheRouteSourceForEachNewBusAndIdlesWithoutOne) {
  DriveScene s;
  s.Ground();
  int asked = 0;
  s.autopilot.SetRouteSource([&](Engine&) -> std::optional<AutopilotRouteRequest> {
    ++asked;
    // The length grows with each call, 50 m and then 100 m, so the route's length tells which
    // request it came from.
    return AutopilotRouteRequest{Route({{0, 0, 0}, {0, 0, float(50 * asked)}}, 6), Mat4::Identity(), 1.0f};
  });
  s.Step(5);
  EXPECT_EQ(s.autopilot.State(), AutopilotState::Idle);
  EXPECT_EQ(asked, 0) << "no bus yet";
  SceneObject bus = s.MakeBus({0, 0, 0});
  s.Step(60);
  // Still one request after 60 frames: the source is asked once per bus, not once per frame.
  EXPECT_EQ(asked, 1);
  EXPECT_FLOAT_EQ(s.autopilot.Route().LengthM(), 50.0f);
  EXPECT_EQ(s.autopilot.State(), AutopilotState::Driving);
  bus.Destroy();
  s.Step(2);
  EXPECT_EQ(s.autopilot.State(), AutopilotState::Idle);
  EXPECT_FALSE(s.controls.HasProgrammaticInput());
  SceneObject next = s.MakeBus({0, 0, 0});
  s.Step(60);
  EXPECT_EQ(asked, 2);
  EXPECT_FLOAT_EQ(s.autopilot.Route().LengthM(), 100.0f);
  EXPECT_LT(s.autopilot.ProgressM(), 10.0f) << "the new bus starts from its own place";
  EXPECT_GT(next.Position().z, 0.5f);
}

}  // namespace
}  // namespace fs::test
