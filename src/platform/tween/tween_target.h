#pragma once
// What a tween animates: a three-component value reached through a getter
// and a setter, so the tween package needs nothing from the engine. The
// engine binds these to a transform's local position or scale.

#include <cstdint>
#include <functional>

#include "platform/engine/math.h"

namespace fs {

struct TweenTarget {
  // Names the animated thing (for example its scene object's id), so that
  // Tweener::KillTarget can end every tween on an object that goes away.
  uint64_t key = 0;
  // Read once, when the tween is created, for its start value.
  std::function<Vec3()> get;
  // Called with the new value on every step that moves the tween.
  std::function<void(Vec3)> set;
};

enum class LoopType {
  Restart,  // each loop starts again from the start value
  Yoyo,     // every second loop plays backwards, ending at the start value
};

}  // namespace fs
