#pragma once
// Turns the engine's scene into one RenderFrame: every shown mesh renderer,
// the newest shown camera, the first shown light and the scene's look.

#include "platform/engine/engine.h"
#include "platform/render/render_frame.h"

namespace fs {

// Quality level 1 to 3 scales the light's shadow look nowhere here; the
// renderer applies quality itself. With no camera shown the view stands at
// a default pose looking at the origin.
[[nodiscard]] RenderFrame BuildRenderFrame(Engine& engine);
// The same into `frame`, reusing its list of items (per-frame use).
void BuildRenderFrame(Engine& engine, RenderFrame& frame);

}  // namespace fs
