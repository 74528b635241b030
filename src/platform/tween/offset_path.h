#pragma once
// The trajectory of a shake or a punch: a list of offsets from the value the
// tween started at, visited one after the other in equal slices of the
// tween's time. The last offset is always zero, so the path ends exactly
// where it began.

#include <cstdint>
#include <random>
#include <vector>

#include "platform/engine/math.h"
#include "platform/tween/ease.h"

namespace fs {

struct ShakeSettings {
  float durationSeconds = 1.0f;
  // Largest offset on each axis; an axis with 0 does not move, so {s, s, 0}
  // shakes in the xy plane only.
  Vec3 strength = {1, 1, 1};
  // Swings per second: the value heads for a new offset this many times a
  // second (at least twice in all, out and back).
  int vibrato = 10;
  // Degrees (0..180) by which each swing may turn away from the exact
  // opposite of the one before; 0 shakes back and forth along one line.
  float randomness = 90.0f;
  // Swings shrink linearly towards zero over the duration.
  bool fadeOut = true;
};

struct PunchSettings {
  float durationSeconds = 1.0f;
  Vec3 punch = {1, 0, 0};
  // Swings per second, as for shakes.
  int vibrato = 10;
  // 0..1: how far each swing back overshoots the start, as a fraction of the
  // swing out before it; 0 springs back without passing the start.
  float elasticity = 1.0f;
};

class OffsetPath {
 public:
  OffsetPath() = default;

  // Drawn from its own small generator seeded with `seed`, so a tween replays
  // the same path on every loop and the same seed gives the same shake.
  static OffsetPath Shake(const ShakeSettings& settings, uint32_t seed);
  static OffsetPath Punch(const PunchSettings& settings);

  // Offset at progress t (clamped to 0..1): exactly zero at 0 and at 1.
  Vec3 Offset(float t) const;

  const std::vector<Vec3>& Points() const { return m_points; }

 private:
  static size_t SwingCount(float durationSeconds, int vibrato);

  std::vector<Vec3> m_points;
  Ease m_firstEase = Ease::OutQuad;
  Ease m_ease = Ease::InOutSine;
};

}  // namespace fs
