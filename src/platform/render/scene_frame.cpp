#include "platform/render/scene_frame.h"

namespace fs {

RenderFrame BuildRenderFrame(Engine& engine) {
  RenderFrame frame;
  BuildRenderFrame(engine, frame);
  return frame;
}

void BuildRenderFrame(Engine& engine, RenderFrame& frame) {
  std::vector<DrawItem> items = std::move(frame.items);
  items.clear();
  frame = RenderFrame{};
  frame.items = std::move(items);
  const RenderSettings& look = engine.GetRenderSettings();
  frame.skyAmbient = look.ambientSky;
  frame.clearColor = look.skybox ? look.skybox->color : look.clearColor;

  Camera* camera = nullptr;
  engine.ForEachObjectOfType<Camera>([&](Camera& c) {
    if (c.IsActiveAndEnabled() && (!camera || c.ShownSerial() > camera->ShownSerial())) camera = &c;
  });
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

  bool lit = false;
  engine.ForEachObjectOfType<Light>([&](Light& l) {
    if (lit || !l.IsActiveAndEnabled()) return;
    lit = true;
    frame.light.direction = l.Object().Forward();
    frame.light.color = l.color;
    frame.light.intensity = l.intensity;
  });

  engine.ForEachObjectOfType<MeshRenderer>([&](MeshRenderer& r) {
    if (!r.IsActiveAndEnabled()) return;
    DrawItem item;
    item.mesh = r.mesh;
    item.modelMesh = r.model.get();
    item.model = r.Object().WorldMatrix();
    item.color = r.material ? r.material->color : Color{};
    item.castsShadow = r.castShadows;
    frame.items.push_back(item);
  });
}

}  // namespace fs
