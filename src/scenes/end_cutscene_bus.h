#pragma once
// The bus of an end cutscene. When a won level's end cutscene starts, the
// driven bus's model is hidden (the cutscene is meant to bring its own), so
// the cutscene object holds a copy of every bus and, each time it is shown,
// shows the copy of the bus that was driven, standing exactly where that bus
// stopped. Render only: the copies have no body or collider.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"

namespace scenes::play {

class EndCutsceneBus final : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "EndCutsceneBus"; }

  // The drivable buses and, at the same positions, their copies (children
  // of this cutscene object, hidden).
  std::vector<fs::SceneObject> buses;
  std::vector<fs::SceneObject> copies;

  void OnEnable() override;
};

}  // namespace scenes::play
