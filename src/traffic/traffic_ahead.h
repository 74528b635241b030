#pragma once
// What a driver of the bus asks the level's traffic: where it must stop for
// a red light or a car ahead. The level's TrafficDirector offers it as an
// engine service while it runs; a level without traffic offers none.

#include "traffic/traffic_sim.h"

namespace traffic {

class TrafficAhead {
 public:
  virtual Hold HoldFor(const Footprint& bus, float comfortBrakeMps2) const = 0;

 protected:
  ~TrafficAhead() = default;
};

}  // namespace traffic
