#pragma once
// The engine's UI components as the painter's elements, and the painter's
// clicks back as Button presses. Rect transforms follow the usual anchored
// layout: anchors are fractions of the parent rect from its lower left,
// positions are y-up, and everything is in 1280x720 canvas units.

#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_input_router.h"

namespace fs {

struct SceneUi {
  std::vector<UiElement> elements;
  // Button of each element id (id - 1 indexes this list).
  std::vector<Ref<Button>> buttons;
};

[[nodiscard]] SceneUi CollectSceneUi(Engine& engine, Vec2 canvasSize = {1280, 720});
// The same into `out`, reusing its elements and their texts' buffers.
void CollectSceneUi(Engine& engine, Vec2 canvasSize, SceneUi& out);
// Presses every clicked button; returns how many pressed.
int ApplyUiClicks(const SceneUi& ui, const UiInteraction& interaction);
// The canvas rect of one object (for tests and the on-screen controls).
[[nodiscard]] Rect CanvasRectOf(SceneObject object, Vec2 canvasSize = {1280, 720});

}  // namespace fs
