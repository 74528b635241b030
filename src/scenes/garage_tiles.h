#pragma once
// GarageTiles: the look of the garage's bus tiles, on the garage panel. The
// tile of the bus on the turntable is lit (a light face, a little larger)
// whether the bus is owned or not; the others are plain. A locked tile's
// veil, with its padlock and price, is lighter on the lit tile so its number
// still reads. It only recolours and scales what the menu controller shows
// and hides, every frame, so it changes nothing a trace records.

#include <vector>

#include "platform/engine/engine.h"

class MainScript_VXus;

namespace scenes {

class GarageTiles : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "GarageTiles"; }

  fs::Ref<MainScript_VXus> menu;

  static constexpr fs::Color kTile{0.16f, 0.34f, 0.62f, 1};
  static constexpr fs::Color kLitTile{0.96f, 0.97f, 1.0f, 1};
  static constexpr float kLitScale = 1.08f;

  void Start() override { Update(); }
  void Update() override;
};

}  // namespace scenes
