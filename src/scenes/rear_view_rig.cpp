#include "scenes/rear_view_rig.h"

#include <algorithm>

#include "platform/engine/render_components.h"
#include "scenes/play_scene_parts.h"
#include "world/rear_view_vx.h"

namespace scenes::play {

namespace {

constexpr fs::Color kGuideSide{1.0f, 0.85f, 0.2f, 1};
// Near to far: stop, close, room.
constexpr fs::Color kGuideBars[] = {{0.95f, 0.15f, 0.1f, 1}, {1.0f, 0.75f, 0.1f, 1}, {0.25f, 0.9f, 0.3f, 1}};
constexpr float kLineM = 0.12f;

// Lines lying on the ground, lit by themselves so they read in any light,
// throwing no shadow, and drawn by the rear camera alone.
void GuideLine(fs::Engine& e, fs::SceneObject guides, std::string name, fs::Vec3 centre, fs::Vec3 size,
               fs::Color color) {
  fs::SceneObject line = MakeShape(e, guides, std::move(name), fs::MeshKind::Box, centre, size, color);
  auto* r = line.GetComponent<fs::MeshRenderer>();
  r->material->emissive = true;
  r->castShadows = false;
  r->layers = fs::kLayerInsetOnly;
}

}  // namespace

void AddRearView(fs::Engine& e, fs::SceneObject bus, const fs::VehicleTuning& tuning) {
  const float rear = tuning.bodyCenter.z - tuning.bodyHalfExtents.z;
  const float halfWidth = tuning.bodyHalfExtents.x;
  const float top = tuning.bodyCenter.y + tuning.bodyHalfExtents.y;
  float ground = 0;
  if (!tuning.wheels.empty()) {
    const fs::WheelDesc& w = tuning.wheels.front();
    ground = w.connectionPoint.y - tuning.suspensionRestLengthM - w.radiusM;
  }
  // Just above the road, so the lines never flicker through it.
  const float lineY = ground + 0.05f;

  fs::SceneObject camera = e.CreateObject("RearViewCam", bus);
  camera.SetLocalPosition({0, top - 0.3f, rear - 0.1f});
  // Backwards and well down: the bumper at the bottom edge, 4 m of road above it.
  camera.SetLocalRotation(fs::Quat::Euler({38, 180, 0}));
  auto* c = camera.AddComponent<fs::Camera>();
  c->fieldOfViewDegrees = 70;
  c->nearClipPlane = 0.1f;
  c->farClipPlane = 150;
  c->viewportX = 0.015f;
  c->viewportY = 0.03f;
  c->viewportWidth = 0.3f;
  c->viewportHeight = 0.27f;
  c->cullingMask = fs::kLayerWorld | fs::kLayerInsetOnly;
  camera.SetActive(false);

  fs::SceneObject guides = e.CreateObject("RearGuides", bus);
  constexpr float kReachM = 3.0f;
  for (float side : {-1.0f, 1.0f})
    GuideLine(e, guides, side < 0 ? "GuideLeft" : "GuideRight",
              {side * (halfWidth - kLineM / 2), lineY, rear - kReachM / 2}, {kLineM, 0.02f, kReachM}, kGuideSide);
  for (int i = 0; i < 3; ++i)
    GuideLine(e, guides, Numbered("GuideBar", i + 1), {0, lineY, rear - float(i + 1)},
              {2 * halfWidth, 0.02f, kLineM}, kGuideBars[i]);
  guides.SetActive(false);

  auto* view = bus.AddComponent<RearView_VX>();
  view->Camera = camera;
  view->Guides = guides;
}

}  // namespace scenes::play
