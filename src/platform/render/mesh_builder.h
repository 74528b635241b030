#pragma once
// CPU-side geometry of the unit meshes (see MeshKind), built once per
// renderer. Triangles wind counter-clockwise seen from outside.

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/render_frame.h"

namespace fs {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  // Distance of the farthest vertex from the mesh origin.
  float boundingRadius = 0;
};

[[nodiscard]] MeshData BuildMesh(MeshKind kind);

// Bounding radius of each kind without building the mesh (used for culling).
[[nodiscard]] float MeshBoundingRadius(MeshKind kind);

}  // namespace fs
