#pragma once
// Builds the Bullet shape of one collider from its description. Static and trigger
// meshes keep their triangles (Bullet collides concave meshes only when they do not
// move by simulation); a mesh on a body becomes the convex hull of its vertices.

#include <memory>

#include "platform/physics/physics_types.h"

class btCollisionShape;
class btTriangleMesh;

namespace fs {

struct BulletShape {
  // Declared first so it outlives the shape that refers to it.
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btCollisionShape> shape;
  BulletShape();
  BulletShape(BulletShape&&) noexcept;
  BulletShape& operator=(BulletShape&&) noexcept;
  ~BulletShape();
};

// Empty shape when the description is unusable: mesh indices that are not triangles or
// point past the vertices, non-finite numbers, or an empty mesh.
BulletShape MakeBulletShape(const ColliderDesc& desc, bool onBody);

}  // namespace fs
