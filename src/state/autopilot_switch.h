#pragma once
// Whether the autopilot drives the bus: an engine service slot that scenario
// scripts flip ("autopilot on|off") and the autopilot reads each frame. An
// empty slot means off.

namespace fs {

struct AutopilotSwitch {
  bool on = false;
};

}  // namespace fs
