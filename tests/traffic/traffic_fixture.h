#pragma once
// A small town for the traffic tests: one signalled crossing at the origin,
// the main street along z (12 m), the cross street along x (10 m), a lane
// each way across it, one of them with a bay; and the checks every run of
// traffic must pass, step by step.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "traffic/traffic_sim.h"

namespace traffic::testing {

inline TrafficPlan Crossing(bool signals = true, int cars = 3) {
  TrafficPlan plan;
  plan.seed = 7;
  Junction j;
  j.signals = signals;
  j.timings = {14, 4, 2, 7, 0};
  plan.junctions.push_back(j);
  plan.lanes = {Lane::Straight({-40, 0, -2.2f}, {40, 0, -2.2f}, 8, 0, Axis::Cross, 32.5f, cars, 12.0f),
                Lane::Straight({40, 0, 2.2f}, {-40, 0, 2.2f}, 8, 0, Axis::Cross, 32.5f, cars)};
  return plan;
}

// The route's own street through that crossing: the bus's way along +z at
// x = 2.2 (some cars turning off into the side street towards +x) and the
// oncoming way at x = -2.2, each with a stop line before the box.
inline TrafficPlan MainStreet(int cars = 5) {
  TrafficPlan plan = Crossing(true, 2);
  auto lane = [](std::vector<fs::Vec3> path, float stopAtM, int n) {
    Lane l;
    l.path = std::move(path);
    l.speedMps = 10;
    l.stops = {{0, Axis::Main, stopAtM}};
    l.cars = n;
    l.Measure();
    return l;
  };
  // 200 m each, the box's near edge 95 m along.
  plan.lanes.push_back(lane({{2.2f, 0, -100}, {2.2f, 0, 100}}, 93.5f, cars));
  plan.lanes.push_back(lane({{-2.2f, 0, 100}, {-2.2f, 0, -100}}, 93.5f, cars));
  // The turn: from the bus's lane at the box's edge round into the side
  // street's lane away from the crossing (z = -2.2, towards +x).
  Lane turn = lane({{2.2f, 0, -5}, {2.2f, 0, -4.7f}, {2.9f, 0, -3.0f}, {4.7f, 0, -2.2f}, {40, 0, -2.2f}}, 0.0f, 0);
  turn.stops.clear();
  turn.speedMps = 8;
  plan.lanes.push_back(turn);
  plan.lanes[2].turns = {{4, 95.0f, 0.0f, 2}};
  return plan;
}

// A bus on the main street, facing +z, its centre at z.
inline Footprint BusAt(float z, float speedMps = 0) { return {{0, 0, z}, {0, 0, 1}, 6.0f, 1.3f, speedMps}; }

// Steps `sim` and fails the test at the first step in which a car crosses
// its stop line while its signal shows red, or runs into the car ahead.
class Watch {
 public:
  explicit Watch(TrafficSim& sim) : m_sim(sim) {}

  void Step(float dt, const std::optional<Footprint>& bus) {
    const std::vector<Car> before = m_sim.Cars();
    const float clock = m_sim.ClockSeconds();
    m_sim.Step(dt, bus);
    const std::vector<Car>& after = m_sim.Cars();
    for (size_t i = 0; i < after.size(); ++i) {
      const Car& a = after[i];
      const Car& b = before[i];
      if (!m_sim.OnStreet(a) || !m_sim.OnStreet(b) || a.lane != b.lane) continue;
      const Lane& lane = m_sim.Plan().lanes[size_t(a.lane)];
      const float half = SizeOf(a.kind).lengthM / 2;
      for (const LaneStop& stop : lane.stops) {
        const bool crossed = b.alongM + half <= stop.atM + 0.3f && a.alongM + half > stop.atM + 0.3f;
        if (!crossed) continue;
        ++m_crossings;
        const Junction& j = m_sim.Plan().junctions[size_t(stop.junction)];
        if (j.signals && AspectAt(j.timings, stop.axis, clock + dt) == Aspect::Red)
          ADD_FAILURE() << "car " << i << " (lane " << a.lane << ", from " << b.alongM << " to " << a.alongM
                        << " m, " << b.speedMps << " m/s) ran a red light at " << clock << " s, the line at "
                        << stop.atM << " m";
      }
    }
    // Any two cars, of any lanes, as rectangles on the ground.
    std::vector<Box> boxes(after.size());
    for (size_t i = 0; i < after.size(); ++i)
      if (m_sim.OnStreet(after[i])) boxes[i] = BoxOf(after[i]);
    for (size_t i = 0; i < after.size(); ++i)
      for (size_t k = i + 1; k < after.size(); ++k) {
        if (!m_sim.OnStreet(after[i]) || !m_sim.OnStreet(after[k])) continue;
        if (Overlap(boxes[i], boxes[k]))
          ADD_FAILURE() << "cars " << i << " and " << k << " (lanes " << after[i].lane << " at " << after[i].alongM
                        << " m and " << after[k].lane << " at " << after[k].alongM << " m) overlap at "
                        << m_sim.ClockSeconds() << " s";
      }
  }
  // A car's rectangle on the ground, a little smaller than its body (the
  // checks are for running into each other, not for brushing a mirror).
  struct Box {
    fs::Vec3 centre, way;
    float halfLength = 0, halfWidth = 0;
  };
  Box BoxOf(const Car& c) const {
    const float yaw = m_sim.CarYawDegrees(c) * fs::kDegToRad;
    const CarSize s = SizeOf(c.kind);
    return {m_sim.CarPosition(c), {std::sin(yaw), 0, std::cos(yaw)}, s.lengthM / 2 - 0.1f, s.widthM / 2 - 0.1f};
  }
  static bool Overlap(const Box& a, const Box& b) {
    // Separating axes of two rectangles: each one's length and width.
    const fs::Vec3 axes[4] = {a.way, {a.way.z, 0, -a.way.x}, b.way, {b.way.z, 0, -b.way.x}};
    const fs::Vec3 d = b.centre - a.centre;
    const float reachBoth = a.halfLength + a.halfWidth + b.halfLength + b.halfWidth;
    if (std::fabs(d.x) > reachBoth || std::fabs(d.z) > reachBoth) return false;
    for (const fs::Vec3& ax : axes) {
      auto reach = [&](const Box& r) {
        const fs::Vec3 side{r.way.z, 0, -r.way.x};
        return std::fabs(fs::Dot(r.way, ax)) * r.halfLength + std::fabs(fs::Dot(side, ax)) * r.halfWidth;
      };
      if (std::fabs(fs::Dot(d, ax)) > reach(a) + reach(b)) return false;
    }
    return true;
  }
  void Run(float seconds, const std::optional<Footprint>& bus = std::nullopt, float dt = 1.0f / 60) {
    for (int n = int(std::lround(seconds / dt)); n > 0 && !::testing::Test::HasFailure(); --n) Step(dt, bus);
  }
  int Crossings() const { return m_crossings; }

 private:
  TrafficSim& m_sim;
  int m_crossings = 0;
};

}  // namespace traffic::testing
