#pragma once
// What a level's data says about its traffic: the junctions the cars cross
// (with or without signals) and the lanes they drive, plus the seed that
// picks their kinds, spacing and parking. Plain data, read by the scenes'
// loader and run by TrafficSim.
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

// A straight lane from `from` to `to` (on its line, kerb side to the right),
// crossing `junction` under the signal of `axis`; cars stop with their front
// at `stopAtM` along it when they must. `parkAtM`: a kerbside bay (to the
// right) whose car waits there and pulls out.
struct Lane {
  fs::Vec3 from;
  fs::Vec3 to;
  float speedMps = 8.0f;
  int junction = 0;
  Axis axis = Axis::Cross;
  float stopAtM = 0;
  int cars = 1;
  std::optional<float> parkAtM;

  float LengthM() const;
  fs::Vec3 Direction() const;
  fs::Vec3 RightSide() const;
};

struct TrafficPlan {
  uint32_t seed = 1;
  std::vector<Junction> junctions;
  std::vector<Lane> lanes;
  bool Empty() const { return lanes.empty() && junctions.empty(); }
};

}  // namespace traffic
