#pragma once
// Triangle geometry as the renderer draws it: the unit meshes of MeshKind and
// the meshes loaded from model files share this layout. Model meshes are
// loaded once per run and shared (immutable) by every object that shows them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace fs {

// Colour is in the same encoding as a material's colour and multiplies it;
// occlusion is the ambient light that reaches the vertex (1 open, lower in
// corners and under overhangs), baked when the model was made. Glow marks a
// window that is lit from inside after dark: 0 an ordinary surface; a value
// in (0, 1] per window, so that a street lights some windows and not others.
struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Color color{1, 1, 1, 1};
  float occlusion = 1;
  float glow = 0;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  // Distance of the farthest vertex from the mesh origin.
  float boundingRadius = 0;
  // Unique for the run, so a renderer can keep its GPU copy by it.
  std::uint64_t id = NextId();

  static std::uint64_t NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
  }
};

using MeshHandle = std::shared_ptr<const MeshData>;

}  // namespace fs
