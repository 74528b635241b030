// The cars of a lane and the bus: signals obeyed, gaps kept, the bus given
// way to, the bay used, and the same traffic from the same seed.

#include <gtest/gtest.h>

#include "traffic/traffic_fixture.h"

namespace traffic {
namespace {

using testing::BusAt;
using testing::Crossing;
using testing::Watch;

TEST(TrafficSim, CarsCrossOnGreenOnlyAndNeverRunIntoEachOther) {
  TrafficSim sim(Crossing(true, 5));
  Watch watch(sim);
  watch.Run(600.0f);
  // The cross street's green lets cars across in every cycle.
  EXPECT_GT(watch.Crossings(), 40);
}

TEST(TrafficSim, ACarQueuedAtRedWaitsAtItsStopLine) {
  TrafficSim sim(Crossing(true, 3));
  Watch watch(sim);
  watch.Run(12.0f);  // the main street's green: the cross street stands
  ASSERT_EQ(sim.AspectFor(0, Axis::Cross), Aspect::Red);
  float nearest = 1e9f;
  for (const Car& c : sim.Cars()) {
    if (!sim.OnStreet(c) || c.phase == CarPhase::Parked) continue;
    const float front = c.alongM + SizeOf(c.kind).lengthM / 2;
    const float stop = sim.Plan().lanes[size_t(c.lane)].stopAtM;
    if (front <= stop + 0.3f) nearest = std::min(nearest, stop - front);
  }
  EXPECT_LT(nearest, 1.0f) << "the first car of a queue stands at the line";
  EXPECT_GE(nearest, -0.3f);
}

TEST(TrafficSim, GivesWayToTheBusInTheBoxAndClearsItselfWhenTheBusBlocksIt) {
  // The bus stands across the crossing: nobody drives into it, whatever the
  // signals say, and the cars it keeps waiting in their lane clear away.
  for (bool signals : {true, false}) {
    SCOPED_TRACE(signals ? "signals" : "give way");
    TrafficSim sim(Crossing(signals, 3));
    Watch watch(sim);
    const Footprint bus = BusAt(0.0f);
    for (int n = 0; n < 60 * 90; ++n) {
      watch.Step(1.0f / 60, bus);
      for (const Car& c : sim.Cars()) {
        if (!sim.OnStreet(c)) continue;
        const fs::Vec3 p = sim.CarPosition(c);
        ASSERT_GT(std::fabs(p.x) - SizeOf(c.kind).lengthM / 2, 1.3f) << "a car touched the bus at " << n;
      }
    }
    EXPECT_EQ(sim.Cleared(), 0) << "cars waiting at their line do not stand in the bus's way";
    // Now the bus stands in a lane, beyond the crossing: the cars it holds
    // up there clear themselves.
    const Footprint blocking{{-20, 0, -2.2f}, {1, 0, 0}, 6.0f, 1.3f, 0};
    watch.Run(60.0f, blocking);
    EXPECT_GT(sim.Cleared(), 0);
  }
}

TEST(TrafficSim, WithoutSignalsTheCrossStreetWaitsForTheBusComingUpTheMainStreet) {
  TrafficSim sim(Crossing(false, 3));
  Watch watch(sim);
  watch.Run(20.0f, BusAt(-25.0f, 8.0f));  // 19 m from the box, coming on
  EXPECT_EQ(watch.Crossings(), 0);
  watch.Run(30.0f, BusAt(-80.0f, 8.0f));  // far off
  EXPECT_GT(watch.Crossings(), 0);
}

TEST(TrafficSim, BaysFillAndEmpty) {
  TrafficSim sim(Crossing(true, 4));
  Watch watch(sim);
  int parked = 0, left = 0;
  std::vector<CarPhase> was;
  for (const Car& c : sim.Cars()) was.push_back(c.phase);
  for (int n = 0; n < 60 * 600; ++n) {
    watch.Step(1.0f / 60, std::nullopt);
    for (size_t i = 0; i < sim.Cars().size(); ++i) {
      const CarPhase now = sim.Cars()[i].phase;
      parked += was[i] == CarPhase::Parking && now == CarPhase::Parked;
      left += was[i] == CarPhase::Parked && now == CarPhase::Leaving;
      was[i] = now;
    }
  }
  EXPECT_GT(parked, 0) << "a car drove into the bay";
  EXPECT_GT(left, 1) << "cars pulled out of it";
}

TEST(TrafficSim, TheSameSeedGivesTheSameTrafficAndAnotherSeedOther) {
  auto run = [](uint32_t seed) {
    TrafficPlan plan = Crossing(true, 4);
    plan.seed = seed;
    TrafficSim sim(plan);
    for (int n = 0; n < 60 * 120; ++n) sim.Step(1.0f / 60, n > 600 && n < 1200 ? std::optional(BusAt(-3.0f)) : std::nullopt);
    std::vector<float> state;
    for (const Car& c : sim.Cars()) state.insert(state.end(), {float(c.phase), float(c.kind), c.alongM, c.speedMps, c.kerbM});
    return state;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST(TrafficSim, TellsTheBusWhereToStandForARedLightOrACar) {
  TrafficSim sim(Crossing(true, 0));
  // Main green at the start: nothing to stand for.
  EXPECT_GT(sim.HoldFor(BusAt(-30.0f, 10.0f), 2.0f).distanceM, 1e6f);
  for (int n = 0; n < 60 * 19; ++n) sim.Step(1.0f / 60, std::nullopt);  // 19 s: all red
  ASSERT_EQ(sim.AspectFor(0, Axis::Main), Aspect::Red);
  // Front at z = -24: 19 m to the box's edge at -5, the line 1.5 m before it.
  const Hold red = sim.HoldFor(BusAt(-30.0f, 10.0f), 2.0f);
  EXPECT_TRUE(red.redLight);
  EXPECT_NEAR(red.distanceM, 17.5f, 0.01f);
  // Facing away from the crossing, or already in the box: no hold.
  EXPECT_GT(sim.HoldFor({{0, 0, -30}, {0, 0, -1}, 6, 1.3f, 5}, 2.0f).distanceM, 1e6f);
  EXPECT_GT(sim.HoldFor(BusAt(-8.0f, 5.0f), 2.0f).distanceM, 1e6f);

  // A car crossing ahead of the bus.
  TrafficSim busy(Crossing(true, 5));
  bool sawCar = false;
  for (int n = 0; n < 60 * 60 && !sawCar; ++n) {
    busy.Step(1.0f / 60, std::nullopt);
    const Hold h = busy.HoldFor(BusAt(-14.0f, 0.0f), 2.0f);
    sawCar = !h.redLight && h.distanceM < 10.0f;
  }
  EXPECT_TRUE(sawCar) << "a car crossing in front of the bus holds it";
}

}  // namespace
}  // namespace traffic
