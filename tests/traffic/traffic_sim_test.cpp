// The cars of a lane and the bus: signals obeyed, gaps kept, the bus given
// way to, the bay used, and the same traffic from the same seed.

#include <gtest/gtest.h>

#include "traffic/traffic_fixture.h"

namespace traffic {
namespace {

using testing::BusAt;
using testing::Crossing;
using testing::MainStreet;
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
    const float stop = sim.Plan().lanes[size_t(c.lane)].stops.front().atM;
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

  // A car crossing ahead of the bus (no signals, so only the car holds it).
  TrafficSim busy(Crossing(false, 5));
  bool sawCar = false;
  for (int n = 0; n < 60 * 60 && !sawCar; ++n) {
    busy.Step(1.0f / 60, std::nullopt);
    const Hold h = busy.HoldFor(BusAt(-14.0f, 0.0f), 2.0f);
    sawCar = !h.redLight && h.distanceM < 10.0f;
  }
  EXPECT_TRUE(sawCar) << "a car crossing in front of the bus holds it";
}

TEST(TrafficSim, TheMainStreetFlowsBothWaysWithTurnsAndNoCarRunsIntoAnother) {
  // Ten minutes of the route's street and its side street: the watch fails on
  // any red run or any two cars (of any lanes) overlapping.
  TrafficSim sim(MainStreet(6));
  Watch watch(sim);
  int turned = 0, bothWays = 0;
  for (int n = 0; n < 60 * 600 && !HasFailure(); ++n) {
    std::vector<int> before(sim.Cars().size());
    for (size_t i = 0; i < before.size(); ++i) before[i] = sim.Cars()[i].lane;
    watch.Step(1.0f / 60, std::nullopt);
    for (size_t i = 0; i < before.size(); ++i)
      if (before[i] == 2 && sim.Cars()[i].lane == 4) ++turned;
    if (n % 600 == 0) {
      bool with = false, against = false;
      for (const Car& c : sim.Cars())
        if (sim.OnStreet(c)) with = with || c.lane == 2, against = against || c.lane == 3;
      bothWays += with && against;
    }
  }
  EXPECT_GT(turned, 5) << "some of the bus's lane turn off into the side street";
  EXPECT_GE(bothWays, 55) << "cars both ways in almost every tenth of a minute";
  EXPECT_GT(watch.Crossings(), 100);
}

// The first car of `lane` in the sim's list.
size_t FirstOf(const TrafficSim& sim, int lane) {
  for (size_t i = 0; i < sim.Cars().size(); ++i)
    if (sim.Cars()[i].lane == lane) return i;
  ADD_FAILURE() << "no car in lane " << lane;
  return 0;
}

TEST(TrafficSim, TheBusStandsBehindACarInItsLaneButNotForOneComingTheOtherWay) {
  TrafficPlan plan = MainStreet(0);
  plan.junctions[0].signals = false;
  plan.lanes[2].cars = 1;
  plan.lanes[2].placeFromM = 10;  // (so that it starts on the street, short of the crossing)
  plan.lanes[3].cars = 1;
  TrafficSim sim(plan);
  const Car& ahead = sim.Cars()[FirstOf(sim, 2)];
  const Car& oncoming = sim.Cars()[FirstOf(sim, 3)];
  ASSERT_TRUE(sim.OnStreet(ahead));
  // The bus 30 m behind the car's tail, coming up at 8 m/s.
  const float tail = sim.CarPosition(ahead).z - SizeOf(ahead.kind).lengthM / 2;
  const Footprint bus{{2.2f, 0, tail - 36.0f}, {0, 0, 1}, 6.0f, 1.3f, 8.0f};
  bool sawOncomingBeside = false;
  for (int n = 0; n < 60 * 30; ++n) {
    const fs::Vec3 p = sim.CarPosition(ahead);
    const Hold hold = sim.HoldFor(bus, 2.0f);
    // 2 m behind the car's tail, measured from the bus's front.
    const float gap = p.z - SizeOf(ahead.kind).lengthM / 2 - (bus.centre.z + 6.0f);
    if (sim.OnStreet(ahead) && gap < 40.0f) {
      EXPECT_FALSE(hold.redLight);
      EXPECT_NEAR(hold.distanceM, gap - 2.0f, 0.05f);
    } else {
      EXPECT_GT(hold.distanceM, 1e6f) << "nothing else to stand for, at " << n;
    }
    const fs::Vec3 q = sim.CarPosition(oncoming);
    sawOncomingBeside = sawOncomingBeside || (sim.OnStreet(oncoming) && std::fabs(q.z - bus.centre.z) < 6.0f);
    sim.Step(1.0f / 60, bus);
  }
  EXPECT_TRUE(sawOncomingBeside) << "the oncoming car passed the bus meanwhile";
}

TEST(TrafficSim, CarsStandForSomeoneCrossingAndSayWhenTheWayIsClear) {
  TrafficPlan plan = MainStreet(0);
  plan.junctions[0].signals = false;
  plan.lanes[2].cars = 1;
  plan.lanes[2].placeFromM = 0;
  TrafficSim sim(plan);
  const Car& car = sim.Cars()[FirstOf(sim, 2)];
  // A zebra across the street at z = 40 (past the crossing, where the car
  // drives on at speed). Stepping out is refused exactly while the car could
  // not stop short of it at a comfortable brake.
  const fs::Vec3 from{8, 0, 40}, to{-8, 0, 40};
  int refused = 0, allowed = 0;
  for (int n = 0; n < 60 * 40; ++n) {
    sim.Step(1.0f / 60, std::nullopt);
    if (!sim.OnStreet(car) || car.lane != 2) continue;
    const float front = sim.CarPosition(car).z + SizeOf(car.kind).lengthM / 2;
    const float toZebra = 40.0f - front, braking = car.speedMps * car.speedMps / 6.0f;
    if (toZebra > 0 && toZebra < braking) {
      EXPECT_FALSE(sim.ClearToCross(from, to)) << toZebra << " m off at " << car.speedMps << " m/s";
      ++refused;
    }
    if (toZebra > braking + 8.0f) {
      EXPECT_TRUE(sim.ClearToCross(from, to)) << toZebra << " m off at " << car.speedMps << " m/s";
      ++allowed;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(allowed, 0);

  // Someone standing in the lane: the car behind them stands short of them,
  // however long they stay.
  TrafficSim held(plan);
  const Car& waiting = held.Cars()[FirstOf(held, 2)];
  const Footprint person{{2.2f, 0, 40}, {-1, 0, 0}, 0.4f, 0.4f, 1.4f};
  for (int n = 0; n < 60 * 60; ++n) {
    held.Step(1.0f / 60, std::nullopt, {person});
    if (!held.OnStreet(waiting) || waiting.lane != 2) continue;
    ASSERT_LT(held.CarPosition(waiting).z + SizeOf(waiting.kind).lengthM / 2, 40.0f - 0.4f) << "ran into them at " << n;
  }
  EXPECT_TRUE(held.OnStreet(waiting)) << "it waited, it did not clear away";
  EXPECT_LT(waiting.speedMps, 0.2f);
  EXPECT_GT(held.CarPosition(waiting).z, 30.0f);
}

TEST(TrafficPlanLane, BendsAreTakenAtTheirSpeed) {
  // A quarter circle of radius r, drawn at 15 degrees a segment.
  auto quarter = [](float r) {
    Lane l;
    l.path.push_back({0, 0, -30});
    for (int k = 0; k <= 6; ++k) {
      const float a = float(k) * 15.0f * fs::kDegToRad;
      l.path.push_back({r - r * std::cos(a), 0, r * std::sin(a)});
    }
    l.path.push_back({r + 30, 0, r});
    l.Measure();
    return l;
  };
  struct Case {
    float radiusM;
  } cases[] = {{5}, {16}, {40}};
  for (const Case& c : cases) {
    const Lane l = quarter(c.radiusM);
    const float inBend = l.BendLimitMps(30.0f + c.radiusM * 0.78f, 3.0f);
    EXPECT_NEAR(inBend, std::sqrt(2.5f * c.radiusM), 0.15f * std::sqrt(2.5f * c.radiusM)) << c.radiusM;
    // Far before it the bend does not slow a car; nearer, it does, gradually.
    EXPECT_GT(l.BendLimitMps(0.0f, 3.0f), l.BendLimitMps(20.0f, 3.0f));
  }
  const Lane straight = Lane::Straight({0, 0, 0}, {0, 0, 100}, 8, 0, Axis::Main, 50, 1);
  EXPECT_GT(straight.BendLimitMps(10.0f, 3.0f), 1e6f);
  // The way along a corner turns smoothly, not in one step.
  const Lane l = quarter(16);
  const fs::Vec3 a = l.DirectionAt(30.0f), b = l.DirectionAt(30.0f + 12.5f), c = l.DirectionAt(30.0f + 25.0f);
  EXPECT_NEAR(fs::Dot(a, {0, 0, 1}), 1.0f, 0.02f);
  EXPECT_NEAR(fs::Dot(b, fs::Vec3{1, 0, 1} * 0.7071f), 1.0f, 0.03f);
  EXPECT_NEAR(fs::Dot(c, {1, 0, 0}), 1.0f, 0.02f);
}

}  // namespace
}  // namespace traffic
