#pragma once
// Where a text sits in its rectangle; shared by the engine's text component
// and the UI painter.

#include <cstdint>

namespace fs {

enum class TextAlign : std::uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

}  // namespace fs
