#pragma once
// One frame of the 3D view as plain data, filled by the engine from its
// camera, light and renderer components each frame. The renderer keeps no
// reference to it after Render returns.

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/mesh_data.h"
#include "platform/engine/mesh_kind.h"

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

struct DrawItem {
  MeshKind mesh = MeshKind::Box;
  Mat4 model;
  // Alpha below 1 draws blended, after the opaque items.
  Color color;
  // Off for items that should not darken others (glass, markings).
  bool castsShadow = true;
  // A model file's mesh, drawn instead of `mesh` when set; its owner (a
  // MeshRenderer) keeps it alive at least until Render returns.
  const MeshData* modelMesh = nullptr;
};

struct RenderFrame {
  CameraView camera;
  Color skyAmbient{0.35f, 0.38f, 0.45f, 1};
  // Also the fog colour, so far objects fade into the sky.
  Color clearColor{0.53f, 0.74f, 0.92f, 1};
  DirectionalLight light;
  std::vector<DrawItem> items;
};

}  // namespace fs
