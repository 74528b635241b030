/*
 * Builds a tree of scene objects from a model's flat node list, and can then fit that tree to the
 * parent's unit cube. Fitting overwrites only the root's pose, so child nodes keep their file
 * transforms.
 */
#include "scenes/model_instance.h"

#include <cmath>

namespace scenes {

fs::SceneObject InstantiateModel(fs::Engine& engine, fs::SceneObject parent, const fs::Model& model,
                                 const ModelLook& look) {
  std::vector<fs::SceneObject> made;
  made.reserve(model.nodes.size());
  for (const fs::ModelNode& node : model.nodes) {
    // A parent must precede its children in the list, because its index looks up an object already
    // made.
    fs::SceneObject holder = node.parent >= 0 ? made[std::size_t(node.parent)] : parent;
    fs::SceneObject o = engine.CreateObject(node.name.empty() ? model.name : node.name, holder);
    o.SetLocalPosition(node.translation);
    o.SetLocalRotation(node.rotation);
    o.SetLocalScale(node.scale);
    if (node.mesh) {
      auto* renderer = o.AddComponent<fs::MeshRenderer>();
      renderer->model = node.mesh;
      renderer->castShadows = look.castShadows;
      renderer->material->name = node.name;
      // No early exit: a name listed twice takes its last colour.
      for (const auto& [name, colour] : look.tints)
        if (name == node.name) renderer->material->color = colour;
    }
    made.push_back(o);
  }
  if (made.empty()) return engine.CreateObject(model.name, parent);
  return made.front();
}

fs::SceneObject FitModelToUnitBox(fs::Engine& engine, fs::SceneObject parent, const fs::Model& model,
                                  float yawDegrees, const ModelLook& look) {
  fs::SceneObject root = InstantiateModel(engine, parent, model, look);
  const fs::Vec3 size = model.Size();
  // A flat axis keeps scale 1 instead of dividing by zero.
  const fs::Vec3 scale{size.x > 1e-4f ? 1 / size.x : 1, size.y > 1e-4f ? 1 / size.y : 1,
                       size.z > 1e-4f ? 1 / size.z : 1};
  const fs::Vec3 centre = (model.boundsMin + model.boundsMax) * 0.5f;
  const fs::Quat turn = fs::Quat::Euler({0, yawDegrees, 0});
  // The root's own transform from the file is replaced: the fit is the root's
  // pose in the parent (model files keep their root at the origin).
  root.SetLocalRotation(turn);
  root.SetLocalScale(scale);
  // Scale and turn apply before position, so the centre offset needs both. At yaw 0, x bounds 0..4
  // give scale 0.25 and offset -0.5, landing on -0.5..0.5.
  root.SetLocalPosition(turn.Rotate(fs::Vec3{-centre.x * scale.x, -centre.y * scale.y, -centre.z * scale.z}));
  return root;
}

}  // namespace scenes
