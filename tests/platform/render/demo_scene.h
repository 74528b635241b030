#pragma once
// A small street scene built from the unit meshes: ground, road, houses,
// trees, cones and a bus made of boxes, with a known sky colour and a UI
// button of a known colour at a known place. Used by the demo program and
// the benchmarks, and read by the window test.

#include <vector>

#include "platform/render/render_frame.h"
#include "platform/ui/ui_element.h"

namespace fs::demo {

inline constexpr Color kSkyColor{0.40f, 0.65f, 0.90f, 1};
inline constexpr Color kButtonColor{1, 0, 1, 1};
// In canvas units (1280 x 720 reference layout).
inline constexpr Rect kButtonRect{40, 40, 240, 100};
inline constexpr std::uint64_t kButtonId = 7;

// `spin` turns the camera a little around the bus, for animated profiling.
[[nodiscard]] RenderFrame BuildScene(float spin = 0);
[[nodiscard]] std::vector<UiElement> BuildUi();

}  // namespace fs::demo
