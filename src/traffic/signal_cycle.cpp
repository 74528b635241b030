/*
 * Works out a signal's aspect from nothing but the timings and a clock value; no state is kept
 * between calls.
 */
#include "traffic/signal_cycle.h"

#include <algorithm>
#include <cmath>

namespace traffic {

float CycleSeconds(const SignalTimings& t) {
  return std::max(0.0f, t.mainGreenSeconds) + std::max(0.0f, t.crossGreenSeconds) +
         2.0f * (std::max(0.0f, t.amberSeconds) + std::max(0.0f, t.allRedSeconds));
}

Aspect AspectAt(const SignalTimings& t, Axis axis, float seconds) {
  const float period = CycleSeconds(t);
  // An all-zero cycle would leave fmod without a period, so both axes show red.
  if (!(period > 0.0f) || !std::isfinite(seconds)) return Aspect::Red;
  float at = std::fmod(seconds + t.offsetSeconds, period);
  // fmod keeps the sign of its first argument, so a negative offset can land below zero.
  if (at < 0) at += period;
  // The cross street's half of the cycle is the main street's, shifted.
  const float half = std::max(0.0f, t.mainGreenSeconds) + std::max(0.0f, t.amberSeconds) + std::max(0.0f, t.allRedSeconds);
  float green = std::max(0.0f, t.mainGreenSeconds);
  if (axis == Axis::Cross) {
    // With the default timings half is 19 s: at 20 s the cross street is at 1, green; at 10 s it
    // is at -9, red.
    at -= half;
    green = std::max(0.0f, t.crossGreenSeconds);
  }
  if (at < 0) return Aspect::Red;
  if (at < green) return Aspect::Green;
  if (at < green + std::max(0.0f, t.amberSeconds)) return Aspect::Amber;
  return Aspect::Red;
}

const char* AspectName(Aspect aspect) {
  switch (aspect) {
    case Aspect::Green: return "green";
    case Aspect::Amber: return "amber";
    case Aspect::Red: return "red";
  }
  return "red";
}

}  // namespace traffic
