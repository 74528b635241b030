#include "platform/render/scene_frame.h"

namespace fs {

RenderFrame BuildRenderFrame(Engine& engine) {
  RenderFrame frame;
  const RenderSettings& look = engine.GetRenderSettings();
  frame.skyAmbient = look.ambientSky;
  frame.clearColor = look.skybox ? look.skybox->color : look.clearColor;

  Camera* camera = nullptr;
  for (Camera* c : engine.FindObjectsOfType<Camera>())
    if (c->IsActiveAndEnabled() && (!camera || c->ShownSerial() > camera->ShownSerial())) camera = c;
  if (camera) {
    SceneObject o = camera->Object();
    frame.camera.position = o.Position();
    frame.camera.rotation = o.Rotation();
    frame.camera.fovYDegrees = camera->fieldOfViewDegrees;
    frame.camera.nearClip = camera->nearClipPlane;
    frame.camera.farClip = camera->farClipPlane;
  } else {
    frame.camera.position = {0, 12, -25};
    frame.camera.rotation = Quat::Euler({25, 0, 0});
  }

  for (Light* l : engine.FindObjectsOfType<Light>()) {
    if (!l->IsActiveAndEnabled()) continue;
    frame.light.direction = l->Object().Forward();
    frame.light.color = l->color;
    frame.light.intensity = l->intensity;
    break;
  }

  for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) {
    if (!r->IsActiveAndEnabled()) continue;
    DrawItem item;
    item.mesh = r->mesh;
    item.model = r->Object().WorldMatrix();
    item.color = r->material ? r->material->color : Color{};
    item.castsShadow = r->castShadows;
    frame.items.push_back(item);
  }
  return frame;
}

}  // namespace fs
