#include "platform/tween/offset_path.h"

#include <algorithm>
#include <cmath>

namespace fs {
namespace {

// PCG32 (O'Neill's permuted congruential generator, XSH RR): a few
// instructions a draw and two words of state, so a shake's path costs little
// to draw and a tween can carry its own seed.
class ShakeRandom {
 public:
  explicit ShakeRandom(uint32_t seed) {
    Next();
    m_state += seed;
    Next();
  }
  uint32_t operator()() { return Next(); }

 private:
  uint32_t Next() {
    const uint64_t old = m_state;
    m_state = old * 6364136223846793005ull + kIncrement;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  static constexpr uint64_t kIncrement = 1442695040888963407ull;
  uint64_t m_state = 0;
};

// Uniform in [0, 1) from the raw 32-bit draw, so the stream of values depends
// only on the generator, not on the library's distribution classes.
float Uniform01(ShakeRandom& rng) {
  return static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f);
}

// Unit vector in the subspace of the axes that `mask` lets move, uniform in
// direction, or zero when no axis may move.
Vec3 RandomDirection(Vec3 mask, ShakeRandom& rng) {
  for (int attempt = 0; attempt < 32; ++attempt) {
    Vec3 v{Uniform01(rng) * 2 - 1, Uniform01(rng) * 2 - 1, Uniform01(rng) * 2 - 1};
    v = Scale(v, mask);
    float len = Length(v);
    if (len > 1e-3f && len <= 1.0f) return v / len;
  }
  // Rejection sampling failing 32 times in a row is practically impossible;
  // fall back to the first free axis.
  if (mask.x != 0) return {1, 0, 0};
  if (mask.y != 0) return {0, 1, 0};
  if (mask.z != 0) return {0, 0, 1};
  return {};
}

// The previous direction reversed, then turned by up to `maxDegrees` towards
// a random perpendicular within the free axes. With a single free axis there
// is no perpendicular and the shake simply flips.
Vec3 NextDirection(Vec3 previous, Vec3 mask, float maxDegrees, ShakeRandom& rng) {
  Vec3 back = -previous;
  // Always draw, so the number of draws per swing does not depend on the
  // settings and paths with different randomness stay comparable.
  float angle = (Uniform01(rng) * 2 - 1) * maxDegrees * kDegToRad;
  Vec3 side = RandomDirection(mask, rng);
  side = side - back * Dot(side, back);
  float sideLen = Length(side);
  if (sideLen < 1e-4f || maxDegrees <= 0) return back;
  side = side / sideLen;
  return Normalize(back * std::cos(angle) + side * std::sin(angle));
}

Vec3 AxisMask(Vec3 strength) {
  return {strength.x != 0 ? 1.0f : 0.0f, strength.y != 0 ? 1.0f : 0.0f,
          strength.z != 0 ? 1.0f : 0.0f};
}

}  // namespace

size_t OffsetPath::SwingCount(float durationSeconds, int vibrato) {
  float swings = std::round(std::max(0.0f, durationSeconds) * static_cast<float>(std::max(0, vibrato)));
  // Capped so a silly vibrato cannot allocate without bound.
  return static_cast<size_t>(std::clamp(swings, 2.0f, 10000.0f));
}

OffsetPath OffsetPath::Shake(const ShakeSettings& settings, uint32_t seed) {
  ShakeRandom rng(seed);
  OffsetPath path;
  path.m_firstEase = Ease::OutQuad;
  path.m_ease = Ease::InOutSine;
  size_t count = SwingCount(settings.durationSeconds, settings.vibrato);
  float randomness = std::clamp(settings.randomness, 0.0f, 180.0f);
  // Strength is a size: a negative value shakes as far as its magnitude.
  Vec3 strength{std::fabs(settings.strength.x), std::fabs(settings.strength.y),
                std::fabs(settings.strength.z)};
  Vec3 mask = AxisMask(strength);
  path.m_points.reserve(count);
  Vec3 direction = RandomDirection(mask, rng);
  for (size_t i = 0; i + 1 < count; ++i) {
    if (i > 0) direction = NextDirection(direction, mask, randomness, rng);
    float size = settings.fadeOut ? static_cast<float>(count - 1 - i) / static_cast<float>(count - 1)
                                  : 1.0f;
    // Each point lies in the ellipsoid spanned by the strengths, and so does
    // every blend between two points, which keeps the shake within strength.
    path.m_points.push_back(Scale(direction, strength) * size);
  }
  path.m_points.push_back({});
  return path;
}

OffsetPath OffsetPath::Punch(const PunchSettings& settings) {
  OffsetPath path;
  // The first swing is a strike: fast out, slowing at the far end.
  path.m_firstEase = Ease::OutQuad;
  path.m_ease = Ease::InOutSine;
  size_t count = SwingCount(settings.durationSeconds, settings.vibrato);
  float elasticity = std::clamp(settings.elasticity, 0.0f, 1.0f);
  path.m_points.reserve(count);
  for (size_t i = 0; i + 1 < count; ++i) {
    float size = static_cast<float>(count - 1 - i) / static_cast<float>(count - 1);
    bool back = i % 2 == 1;
    path.m_points.push_back(settings.punch * (back ? -elasticity * size : size));
  }
  path.m_points.push_back({});
  return path;
}

Vec3 OffsetPath::Offset(float t) const {
  if (m_points.empty() || !(t > 0.0f) || t >= 1.0f) return {};
  float scaled = t * static_cast<float>(m_points.size());
  size_t segment = std::min(static_cast<size_t>(scaled), m_points.size() - 1);
  float local = scaled - static_cast<float>(segment);
  Vec3 from = segment == 0 ? Vec3{} : m_points[segment - 1];
  Vec3 to = m_points[segment];
  float u = EaseValue(segment == 0 ? m_firstEase : m_ease, local);
  return from * (1.0f - u) + to * u;
}

}  // namespace fs
