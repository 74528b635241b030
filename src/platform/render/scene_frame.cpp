/*
 * Copies the scene's state into a RenderFrame in one pass: the look first, then cameras, light and
 * meshes. The returning overload starts from an empty frame, while the other refills the caller's.
 * Inactive or disabled components are skipped, and whatever the scene lacks keeps the frame's
 * defaults.
 */
#include "platform/render/scene_frame.h"

namespace fs {

// The engine names its layers; the renderer only sees bits.
static_assert(kLayerWorld == kDrawLayerWorld);

RenderFrame BuildRenderFrame(Engine& engine) {
  RenderFrame frame;
  BuildRenderFrame(engine, frame);
  return frame;
}

void BuildRenderFrame(Engine& engine, RenderFrame& frame) {
  // The list is moved out before the frame is reset, so its storage survives for the next fill.
  std::vector<DrawItem> items = std::move(frame.items);
  items.clear();
  frame = RenderFrame{};
  frame.items = std::move(items);
  const RenderSettings& look = engine.GetRenderSettings();
  frame.skyAmbient = look.ambientSky;
  frame.clearColor = look.skybox ? look.skybox->color : look.clearColor;

  frame.sky.zenith = look.skyZenith;
  frame.sky.groundAmbient = look.ambientGround;
  frame.sky.cloudCover = look.cloudCover;
  frame.fogEndM = look.fogEndM;
  frame.windowsLit = look.windowsLit;

  // The newest shown camera that fills the window is the main view; the
  // newest shown one with a smaller viewport draws over it as an inset.
  Camera* camera = nullptr;
  Camera* inset = nullptr;
  engine.ForEachObjectOfType<Camera>([&](Camera& c) {
    if (!c.IsActiveAndEnabled()) return;
    Camera*& slot = c.FullWindow() ? camera : inset;
    // Strictly newer wins, so on equal serials the camera visited first stays.
    if (!slot || c.ShownSerial() > slot->ShownSerial()) slot = &c;
  });
  auto view = [](Camera& c) {
    SceneObject o = c.Object();
    CameraView v;
    v.position = o.Position();
    v.rotation = o.Rotation();
    v.fovYDegrees = c.fieldOfViewDegrees;
    v.nearClip = c.nearClipPlane;
    v.farClip = c.farClipPlane;
    return v;
  };
  if (camera) {
    frame.camera = view(*camera);
  } else {
    // 12 up and 25 back calls for a pitch of about 25.6 degrees to face the origin, hence 25.
    frame.camera.position = {0, 12, -25};
    frame.camera.rotation = Quat::Euler({25, 0, 0});
  }
  // An inset without a main camera is dropped.
  if (inset && camera) {
    InsetView v;
    v.camera = view(*inset);
    v.x = inset->viewportX;
    v.y = inset->viewportY;
    v.width = inset->viewportWidth;
    v.height = inset->viewportHeight;
    v.layers = inset->cullingMask;
    frame.inset = v;
  }

  bool lit = false;
  engine.ForEachObjectOfType<Light>([&](Light& l) {
    // The visit can't be stopped early, so the flag makes later lights do nothing.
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
    // Without a material the item gets the default colour and stays plain and non-emissive.
    item.color = r.material ? r.material->color : Color{};
    item.castsShadow = r.castShadows;
    if (r.material) {
      item.emissive = r.material->emissive;
      item.surface = r.material->surface;
    }
    item.layers = r.layers;
    frame.items.push_back(item);
  });
}

}  // namespace fs
