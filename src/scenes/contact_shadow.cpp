/*
 * Makes the patch as one flattened, tinted plane parented to the caller's object, whose position,
 * turn and scale it therefore follows.
 */
#include "scenes/contact_shadow.h"

#include "platform/engine/render_components.h"

namespace scenes {

fs::SceneObject AddContactShadow(fs::Engine& engine, fs::SceneObject parent, fs::Vec3 centre, float widthM,
                                 float lengthM, float darkness) {
  fs::SceneObject patch = engine.CreateObject("ContactShadow", parent);
  // A few centimetres up: above the road's paint, below any tyre's tread.
  patch.SetLocalPosition(centre + fs::Vec3{0, 0.04f, 0});
  patch.SetLocalScale({widthM, 1, lengthM});
  auto* renderer = patch.AddComponent<fs::MeshRenderer>();
  renderer->mesh = fs::MeshKind::Plane;
  renderer->material->name = "ContactShadow";
  // Black, with the darkness carried in alpha: BuildBusModel's 0.6 covers the road more strongly
  // than the default 0.55.
  renderer->material->color = {0, 0, 0, darkness};
  renderer->material->surface = fs::SurfaceKind::ContactShadow;
  renderer->castShadows = false;
  return patch;
}

}  // namespace scenes
