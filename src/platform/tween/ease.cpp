/*
 * Maps a progress t to an eased value through one formula per curve, with names for the curves.
 * EaseValue pins the ends first, so the formulas only see t strictly between 0 and 1. Results are
 * not clamped: the back and elastic curves leave the range 0..1 on purpose.
 */
#include "platform/tween/ease.h"

#include <cmath>

#include "platform/engine/math.h"

namespace fs {
namespace {

// Overshoot of the back curves: about 10 % past the target.
constexpr float kBack = 1.70158f;
// InOutBack halves each of its two parts, so it needs a larger constant, about 2.595, to keep an
// overshoot near 10 %.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal curvature, joined where each reaches 1. Their low points are 0, 0.75,
// 0.9375 and 0.984375. For example t = 0.5 falls in the second: 0.5 - 0.5455 squared times 7.5625,
// plus 0.75, is about 0.766.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

}  // namespace

// The negated test below also sends NaN to 0.
float EaseValue(Ease ease, float t) {
  // The ends are pinned rather than computed: several curves (elastic, sine)
  // are a hair off 0 or 1 at their ends in float arithmetic.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      // Both halves give 0.5 at t = 0.5, so the curve has no jump.
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return 0.5f * (1.0f - std::cos(t * kPi));
    case Ease::InBack:
      // Negative until t is about 0.63, where the bracket changes sign.
      return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: {
      float u = t - 1.0f;
      // InBack turned around, with u running from -1 to 0, so it rises above 1 before settling.
      return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        float u = 2.0f * t;
        return 0.5f * u * u * ((kBackInOut + 1.0f) * u - kBackInOut);
      }
      float u = 2.0f * t - 2.0f;
      return 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f);
    }
    case Ease::OutElastic: {
      constexpr float period = 2.0f * kPi / 3.0f;
      // At t = 0 the sine is -1 and the sum 0. At t = 1 about 0.0005 would remain, which the
      // pinned end removes.
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * period) + 1.0f;
    }
    case Ease::OutBounce:
      return OutBounce(t);
  }
  // Reached only by a value that is none of the enumerators; it then acts as Linear.
  return t;
}

std::string_view EaseName(Ease ease) {
  switch (ease) {
    case Ease::Linear: return "Linear";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::InCubic: return "InCubic";
    case Ease::OutCubic: return "OutCubic";
    case Ease::InOutCubic: return "InOutCubic";
    case Ease::InSine: return "InSine";
    case Ease::OutSine: return "OutSine";
    case Ease::InOutSine: return "InOutSine";
    case Ease::InBack: return "InBack";
    case Ease::OutBack: return "OutBack";
    case Ease::InOutBack: return "InOutBack";
    case Ease::OutElastic: return "OutElastic";
    case Ease::OutBounce: return "OutBounce";
  }
  return "?";
}

}  // namespace fs
