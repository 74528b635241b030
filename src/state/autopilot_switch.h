#pragma once
// Whether the autopilot drives the bus: an engine service slot that scenario
// scripts flip ("autopilot on|off") and the autopilot reads each frame. An
// empty slot means off.

namespace fs {

struct AutopilotSwitch {
  bool on = false;
  // Drive as a careless player: full throttle, braking only to halt (the
  // level report measures how levels punish that).
  bool careless = false;
};

}  // namespace fs
