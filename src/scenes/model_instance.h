#pragma once
// Scene objects for a loaded model: one object per node of the model file,
// in its tree, each drawing the node's shared mesh. The model's look is its
// vertex colours; nodes named in `tints` get that colour on their material
// (the model files draw those nodes white for it).

#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/render_components.h"
#include "platform/render/model_file.h"

namespace scenes {

struct ModelLook {
  std::vector<std::pair<std::string_view, fs::Color>> tints;
  bool castShadows = true;
};

// Makes the model's objects under `parent` (their root first) and returns
// the root, at the parent's origin in the model's own frame.
fs::SceneObject InstantiateModel(fs::Engine& engine, fs::SceneObject parent, const fs::Model& model,
                                 const ModelLook& look = {});

// The model's box mapped onto `parent`'s unit cube (-0.5..0.5 on each axis),
// turned by `yawDegrees` (a multiple of 90) about y: for a parent scaled to
// a solid's size, so the model fills the solid whatever its own size.
fs::SceneObject FitModelToUnitBox(fs::Engine& engine, fs::SceneObject parent, const fs::Model& model,
                                  float yawDegrees, const ModelLook& look = {});

}  // namespace scenes
