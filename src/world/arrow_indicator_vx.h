#pragma once
// ArrowIndicator_VX: chasing guide arrows. The behaviour sits on a parent
// whose children are the arrows; one arrow at a time is red, and the red one
// runs along the children in order, wrapping from the last to the first:
// first after 1.5 s, then every 0.8 s of game time (so it stands still while
// the game is paused). An arrow is coloured through its Image, or else
// through its MeshRenderer's material, which it then stops sharing with
// other arrows.

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

class ArrowIndicator_VX : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "ArrowIndicator_VX"; }

  void Start() override;

 private:
  void ArrowColorChange();
  void Paint(int32_t childIndex, fs::Color color);

  int32_t Counter = 0;
  int32_t LastChild = 0;
};
