#pragma once
// What a driver of the bus asks the level's traffic: where it must stop for
// a red light, a car or someone crossing ahead; and what someone about to
// cross the street asks it: whether the cars leave the way free. The level's
// TrafficDirector offers it as an engine service while it runs; a level
// without traffic offers none.

#include "traffic/traffic_sim.h"

namespace traffic {

class TrafficAhead {
 public:
  virtual Hold HoldFor(const Footprint& bus, float comfortBrakeMps2) const = 0;
  virtual bool ClearToCross(fs::Vec3 from, fs::Vec3 to) const = 0;

 protected:
  ~TrafficAhead() = default;
};

}  // namespace traffic
