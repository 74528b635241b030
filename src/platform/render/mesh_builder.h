#pragma once
// CPU-side geometry of the unit meshes (see MeshKind), built once per
// renderer. Triangles wind counter-clockwise seen from outside.

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/mesh_data.h"
#include "platform/render/render_frame.h"

namespace fs {

[[nodiscard]] MeshData BuildMesh(MeshKind kind);

// Bounding radius of each kind without building the mesh (used for culling).
[[nodiscard]] float MeshBoundingRadius(MeshKind kind);

}  // namespace fs
