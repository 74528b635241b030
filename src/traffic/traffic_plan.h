#pragma once
// What a level's data says about its traffic: the junctions the cars cross
// (with or without signals) and the lanes they drive, plus the seed that
// picks their kinds, spacing, parking and turns. Plain data, read by the
// scenes' loader and run by TrafficSim.
//
// A junction's frame: yaw turns +z onto the main street (the one the bus's
// route follows); the cross street runs along its local x. The junction box
// is where the two overlap: |x| < mainWidth/2, |z| < crossWidth/2.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/math.h"

namespace traffic {

enum class Axis { Main, Cross };

// One cycle: main green, amber, all red, cross green, amber, all red; the
// offset shifts where in it the level's clock starts.
struct SignalTimings {
  float mainGreenSeconds = 14.0f;
  float amberSeconds = 3.0f;
  float allRedSeconds = 2.0f;
  float crossGreenSeconds = 7.0f;
  float offsetSeconds = 0.0f;
};

struct Junction {
  fs::Vec3 position;
  float yawDegrees = 0;
  float mainWidthM = 12.0f;
  float crossWidthM = 10.0f;
  bool signals = false;  // without: the cross street gives way
  SignalTimings timings;

  fs::Vec3 Forward() const;  // along the main street
  fs::Vec3 Right() const;    // along the cross street
  // p in the junction's frame: x along the cross street, z along the main.
  fs::Vec3 ToLocal(fs::Vec3 p) const;
  bool InBox(fs::Vec3 p, float marginM = 0) const;
};

// Where a lane meets a junction: cars stop with their front at `atM` along
// the lane when the junction's signal for `axis` (or giving way) says so.
struct LaneStop {
  int junction = 0;
  Axis axis = Axis::Cross;
  float atM = 0;
};

// Some of a lane's cars leave it at `atM` for `lane` (a turn into a side
// street, say), going on there from `toAtM`: one car in `everyNth`, as the
// seed picks them.
struct LaneTurn {
  int lane = 0;
  float atM = 0;
  float toAtM = 0;
  int everyNth = 3;
};

// A lane: a polyline on the ground (kerb side to the right of its way),
// driven from its first point to its last. A kerbside bay at `parkAtM` (to
// the right) holds a car that waits there and pulls out. Cars are placed at
// the start only from `placeFromM` on (so none starts where the bus does).
struct Lane {
  std::vector<fs::Vec3> path;
  float speedMps = 8.0f;
  std::vector<LaneStop> stops;
  int cars = 1;
  std::optional<float> parkAtM;
  std::vector<LaneTurn> turns;  // in order along the lane
  float placeFromM = 0;

  // A straight lane crossing one junction, the usual cross-street lane.
  static Lane Straight(fs::Vec3 from, fs::Vec3 to, float speedMps, int junction, Axis axis, float stopAtM, int cars,
                       std::optional<float> parkAtM = std::nullopt);

  // After the path is set or changed: the lengths the queries below use.
  void Measure();
  float LengthM() const { return m_length.empty() ? 0.0f : m_length.back(); }
  fs::Vec3 PointAt(float alongM) const;
  // The way at `alongM`, smoothed over a car's length so that cars turn
  // through a polyline's corners rather than snap.
  fs::Vec3 DirectionAt(float alongM) const;
  fs::Vec3 RightAt(float alongM) const;
  // The slowest a car must be at `alongM` for the bends near it, and for the
  // ones ahead within braking at `brakeMps2`.
  float BendLimitMps(float alongM, float brakeMps2) const;

 private:
  std::vector<float> m_length;  // along the path at each point
  struct Bend {
    float alongM;
    float limitMps;
  };
  std::vector<Bend> m_bends;
};

struct TrafficPlan {
  uint32_t seed = 1;
  std::vector<Junction> junctions;
  std::vector<Lane> lanes;
  bool Empty() const { return lanes.empty() && junctions.empty(); }
};

}  // namespace traffic
