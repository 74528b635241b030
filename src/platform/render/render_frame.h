#pragma once
// One frame of the 3D view as plain data, filled by the engine from its
// camera, light and renderer components each frame. The renderer keeps no
// reference to it after Render returns. Colours are sRGB, as authored; the
// renderer lights in linear space.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/mesh_data.h"
#include "platform/engine/mesh_kind.h"
#include "platform/engine/surface_kind.h"

namespace fs {


// The camera looks along its local +z (Vec3::Forward()) with local +y up.
struct CameraView {
  Vec3 position;
  Quat rotation;
  float fovYDegrees = 60;
  float nearClip = 0.3f;
  float farClip = 1000;
};

struct DirectionalLight {
  // The way the light travels (from the sun towards the ground).
  Vec3 direction = Normalize(Vec3{-0.4f, -1.0f, 0.3f});
  Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1;
};

// The sky behind everything and the light it throws.
struct SkyLook {
  // Straight up; the gradient runs down to the frame's clearColor at the
  // horizon, which is also the fog's colour.
  Color zenith{0.33f, 0.58f, 0.93f, 1};
  // Ambient from below: the ground's bounce on what faces down (the sky's
  // share is the frame's skyAmbient).
  Color groundAmbient{0.36f, 0.34f, 0.3f, 1};
  // 0 a clear sky, 1 overcast.
  float cloudCover = 0.4f;
  // Off: the background is clearColor alone, no sun, no clouds (pictures
  // matted from two backgrounds, such as the icon).
  bool drawn = true;
};

// The warm lamplight behind a model's lit windows after dark, drawn in this
// colour whatever falls on it.
inline constexpr Color kWindowLightColor{1.0f, 0.8f, 0.48f, 1};

// Bits of DrawItem::layers.
inline constexpr std::uint32_t kDrawLayerWorld = 1u << 0;

struct DrawItem {
  MeshKind mesh = MeshKind::Box;
  Mat4 model;
  // Alpha below 1 draws blended, after the opaque items.
  Color color;
  // Off for items that should not darken others (glass, markings).
  bool castsShadow = true;
  // Shown in its colour whatever the light: lamps, lit signs.
  bool emissive = false;
  SurfaceKind surface = SurfaceKind::Plain;
  // Which views draw it: the main view draws kDrawLayerWorld, an inset the
  // bits of its mask.
  std::uint32_t layers = kDrawLayerWorld;
  // A model file's mesh, drawn instead of `mesh` when set; its owner (a
  // MeshRenderer) keeps it alive at least until Render returns.
  const MeshData* modelMesh = nullptr;
};

// A second view drawn over a part of the window after the main one (the
// rear-view mirror while reversing).
struct InsetView {
  CameraView camera;
  // Fractions of the window from its top-left corner.
  float x = 0.35f, y = 0.03f, width = 0.3f, height = 0.25f;
  std::uint32_t layers = kDrawLayerWorld;
};

struct RenderFrame {
  CameraView camera;
  // Ambient light from the sky onto what faces up.
  Color skyAmbient{0.35f, 0.38f, 0.45f, 1};
  // The sky at the horizon; also the fog colour, so far objects fade into
  // the sky.
  Color clearColor{0.53f, 0.74f, 0.92f, 1};
  SkyLook sky;
  DirectionalLight light;
  // Fog's far end in metres (fog or rain); 0: the draw distance, as on a clear day.
  float fogEndM = 0;
  // The share of model windows lit from inside (0 by day, most at night).
  float windowsLit = 0;
  std::vector<DrawItem> items;
  std::optional<InsetView> inset;
};

}  // namespace fs
