#pragma once
// A box of text lines that fits the lines it shows: each time the box shows,
// its shown children are stacked in their order, and the box is as tall as
// they are. Lines the game hid (a figure it has no value for) leave no gap.
// The box's bottom edge stays where the scene put it, next to what follows.

#include <optional>
#include <string_view>

#include "platform/engine/engine.h"

namespace scenes {

class StackedLines : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "StackedLines"; }
  // Space above the first line and below the last, in canvas units.
  float padding = 8;

  void OnEnable() override;

 private:
  std::optional<float> m_bottom;
};

}  // namespace scenes
