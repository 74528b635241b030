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
  Lane east{{-40, 0, -2.2f}, {40, 0, -2.2f}, 8, 0, Axis::Cross, 32.5f, cars, 12.0f};
  Lane west{{40, 0, 2.2f}, {-40, 0, 2.2f}, 8, 0, Axis::Cross, 32.5f, cars, std::nullopt};
  plan.lanes = {east, west};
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
      if (!m_sim.OnStreet(a) || !m_sim.OnStreet(b)) continue;
      const Lane& lane = m_sim.Plan().lanes[size_t(a.lane)];
      const float half = SizeOf(a.kind).lengthM / 2;
      const bool crossed = b.alongM + half <= lane.stopAtM + 0.3f && a.alongM + half > lane.stopAtM + 0.3f;
      if (crossed) {
        ++m_crossings;
        const Junction& j = m_sim.Plan().junctions[size_t(lane.junction)];
        if (j.signals && AspectAt(j.timings, lane.axis, clock + dt) == Aspect::Red)
          ADD_FAILURE() << "car " << i << " ran a red light at " << clock << " s";
      }
    }
    for (size_t i = 0; i < after.size(); ++i)
      for (size_t k = i + 1; k < after.size(); ++k) {
        const Car& a = after[i];
        const Car& b = after[k];
        if (a.lane != b.lane || !m_sim.OnStreet(a) || !m_sim.OnStreet(b)) continue;
        if (a.kerbM >= 1.2f || b.kerbM >= 1.2f) continue;  // one stands in the bay
        const float gap = std::fabs(a.alongM - b.alongM) - (SizeOf(a.kind).lengthM + SizeOf(b.kind).lengthM) / 2;
        if (gap < 0.0f) ADD_FAILURE() << "cars " << i << " and " << k << " overlap at " << m_sim.ClockSeconds() << " s";
      }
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
