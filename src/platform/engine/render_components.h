#pragma once
// What the renderer draws: meshes with materials, cameras and one light.
// Headless the data is kept and nothing is drawn.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/mesh_data.h"
#include "platform/engine/mesh_kind.h"
#include "platform/engine/surface_kind.h"

namespace fs {


struct Material {
  std::string name;
  Color color;
  // Lit by itself: drawn in its colour whatever the light (lamps, signs).
  bool emissive = false;
  SurfaceKind surface = SurfaceKind::Plain;
};
using MaterialPtr = std::shared_ptr<Material>;

// Bits of MeshRenderer::layers and Camera::cullingMask.
inline constexpr std::uint32_t kLayerWorld = 1u << 0;
// Drawn only by the cameras that ask for it (the rear view's guide lines).
inline constexpr std::uint32_t kLayerInsetOnly = 1u << 1;

class MeshRenderer : public Component {
 public:
  std::string_view TypeName() const override { return "MeshRenderer"; }
  MeshKind mesh = MeshKind::Box;
  // A mesh from a model file; when set it is drawn instead of `mesh`, its
  // vertex colours multiplied by the material's colour.
  MeshHandle model;
  MaterialPtr material = std::make_shared<Material>();
  bool castShadows = true;
  std::uint32_t layers = kLayerWorld;
};

class Camera : public Behaviour {
 public:
  Camera() : Behaviour(ComponentKind::Camera) {}
  std::string_view TypeName() const override { return "Camera"; }
  float fieldOfViewDegrees = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // The part of the window it draws, as fractions from the top-left corner.
  // A camera given less than the whole window draws over the main view
  // after it, as an inset.
  float viewportX = 0, viewportY = 0, viewportWidth = 1, viewportHeight = 1;
  std::uint32_t cullingMask = kLayerWorld;
  [[nodiscard]] bool FullWindow() const {
    return viewportX <= 0 && viewportY <= 0 && viewportWidth >= 1 && viewportHeight >= 1;
  }
  // Order in which cameras were last shown; the renderer uses the newest.
  uint64_t ShownSerial() const { return m_shownSerial; }
  void OnEnable() override;

 private:
  uint64_t m_shownSerial = 0;
};

class Light : public Component {
 public:
  std::string_view TypeName() const override { return "Light"; }
  float intensity = 1.0f;
  Color color{1, 0.97f, 0.9f, 1};
};

// Scene-wide look: ambient sky colour and fog, set by the scenes and levels.
struct RenderSettings {
  Color ambientSky{0.55f, 0.65f, 0.8f, 1};
  // The sky at the horizon and the fog colour.
  Color clearColor{0.53f, 0.75f, 0.95f, 1};
  MaterialPtr skybox;
  // The sky straight up; the sky's gradient runs from clearColor to it.
  Color skyZenith{0.33f, 0.58f, 0.93f, 1};
  // Light thrown up by the ground onto what faces down.
  Color ambientGround{0.36f, 0.34f, 0.3f, 1};
  // 0 a clear sky, 1 overcast.
  float cloudCover = 0.4f;
  // Where fog hides everything, in metres; 0: only the draw distance does.
  float fogEndM = 0;
  // The share of the buildings' windows lit from inside: 0 by day.
  float windowsLit = 0;
};

}  // namespace fs
