#pragma once
// The red, amber and green of a junction's signals over time. Main and cross
// streets never show green or amber together: each change passes through an
// all-red moment so that the last car across clears the box.

#include "traffic/traffic_plan.h"

namespace traffic {

enum class Aspect { Green, Amber, Red };

float CycleSeconds(const SignalTimings& t);
// The aspect shown to `axis` at `seconds` of the level's traffic clock.
Aspect AspectAt(const SignalTimings& t, Axis axis, float seconds);
const char* AspectName(Aspect aspect);

}  // namespace traffic
