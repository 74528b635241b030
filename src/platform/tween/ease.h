#pragma once
// Easing curves for value tweens: each maps a tween's progress 0..1 to the
// fraction of the way its value has moved.

#include <array>
#include <string_view>

namespace fs {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  OutElastic,
  OutBounce,
};

inline constexpr std::array kAllEases = {
    Ease::Linear,    Ease::InQuad,    Ease::OutQuad,  Ease::InOutQuad, Ease::InCubic,
    Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,  Ease::OutSine,   Ease::InOutSine,
    Ease::InBack,    Ease::OutBack,   Ease::InOutBack, Ease::OutElastic, Ease::OutBounce,
};

// Progress is clamped to 0..1 first, and every curve gives exactly 0 at 0 and
// exactly 1 at 1, so a tween that reaches its end lands on its target to the
// bit. Back and elastic curves leave 0..1 in between (they overshoot).
float EaseValue(Ease ease, float t);

std::string_view EaseName(Ease ease);

}  // namespace fs
