#pragma once
// A recording target for tween tests: holds one value, counts the setter's
// calls and can run a hook from inside the setter.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "platform/tween/tweener.h"

namespace fs {

inline void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

struct Box {
  Vec3 value;
  int sets = 0;
  std::function<void()> onSet;

  TweenTarget Target(uint64_t key = 0) {
    return {key, [this] { return value; }, [this](Vec3 v) {
              value = v;
              ++sets;
              if (onSet) onSet();
            }};
  }
};

// Steps with a frame of 1/64 s, which float and double add up exactly, so
// loop boundaries land on whole frames.
inline constexpr float kFrame = 1.0f / 64.0f;

}  // namespace fs
