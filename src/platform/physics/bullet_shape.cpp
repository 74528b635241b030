/*
 * Turns a ColliderDesc into the Bullet shape it describes, after refusing input that cannot be
 * built. Refused input comes back with both pointers null, so a null shape is the only sign of
 * failure. Triangle shapes fill `mesh` first, and the shape then refers to it without copying. The
 * description's centre is only checked here, not applied to the shape.
 */
#include "platform/physics/bullet_shape.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_convert.h"

namespace fs {

// Defaulted here because the header only forward-declares the Bullet types, and unique_ptr needs
// them complete to delete them.
BulletShape::BulletShape() = default;
BulletShape::BulletShape(BulletShape&&) noexcept = default;
BulletShape& BulletShape::operator=(BulletShape&&) noexcept = default;
BulletShape::~BulletShape() = default;

namespace {

constexpr float kMinSize = 1e-3f;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Negative sizes count by magnitude and zero is raised to the minimum: -2 gives 2, 0 gives 0.001.
float Size(float v) { return std::max(kMinSize, std::fabs(v)); }

bool MeshIsValid(const ColliderDesc& desc) {
  if (desc.meshVertices.empty() || desc.meshIndices.empty() || desc.meshIndices.size() % 3 != 0)
    return false;
  if (!std::all_of(desc.meshVertices.begin(), desc.meshVertices.end(), Finite)) return false;
  // Lets the triangle loop index meshVertices unchecked; with 8 vertices, index 8 is already
  // refused.
  return std::all_of(desc.meshIndices.begin(), desc.meshIndices.end(),
                     [&](uint32_t i) { return i < desc.meshVertices.size(); });
}

// Ray and contact tests against a convex shape lose centimetres of precision far from
// its centre, which a vehicle's springs turn into judder on a large ground box; large
// static boxes are built from triangles instead, which are exact at any size.
constexpr float kLargeStaticBoxMeters = 10.0f;

void AddBoxTriangles(btTriangleMesh& mesh, Vec3 h) {
  const btVector3 c[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                          {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
  // Each face is wound counter-clockwise seen from outside, so the triangle normals point outward.
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  for (const auto& f : faces) {
    mesh.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
    mesh.addTriangle(c[f[0]], c[f[2]], c[f[3]]);
  }
}

}  // namespace

BulletShape MakeBulletShape(const ColliderDesc& desc, bool onBody) {
  BulletShape out;
  // Checked whatever the shape kind: a NaN radius refuses even a box.
  if (!Finite(desc.halfExtents) || !Finite(desc.center) || !std::isfinite(desc.radius) ||
      !std::isfinite(desc.height))
    return out;
  switch (desc.shape) {
    case ShapeKind::Box: {
      Vec3 h{Size(desc.halfExtents.x), Size(desc.halfExtents.y), Size(desc.halfExtents.z)};
      // These are half extents, so a 24 m side (12) becomes triangles and a 20 m side (10) stays a
      // box.
      if (!onBody && !desc.isTrigger && std::max({h.x, h.y, h.z}) > kLargeStaticBoxMeters) {
        out.mesh = std::make_unique<btTriangleMesh>();
        AddBoxTriangles(*out.mesh, h);
        out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
      } else {
        out.shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
      }
      break;
    }
    case ShapeKind::Sphere:
      out.shape = std::make_unique<btSphereShape>(Size(desc.radius));
      break;
    case ShapeKind::Capsule: {
      float radius = Size(desc.radius);
      // Bullet wants the length between the cap centres: height 1.8 with radius 0.3 gives 1.2. A
      // height below two radii gives 0, a sphere.
      float cylinder = std::max(0.0f, desc.height - 2.0f * radius);
      out.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
      break;
    }
    case ShapeKind::Mesh: {
      if (!MeshIsValid(desc)) return out;
      if (onBody) {
        auto hull = std::make_unique<btConvexHullShape>();
        // False puts off the bounds update, which would otherwise run for every point;
        // recalcLocalAabb does it once.
        for (Vec3 v : desc.meshVertices) hull->addPoint(ToBt(v), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        out.shape = std::move(hull);
      } else {
        out.mesh = std::make_unique<btTriangleMesh>();
        for (size_t i = 0; i + 2 < desc.meshIndices.size(); i += 3) {
          out.mesh->addTriangle(ToBt(desc.meshVertices[desc.meshIndices[i]]),
                                ToBt(desc.meshVertices[desc.meshIndices[i + 1]]),
                                ToBt(desc.meshVertices[desc.meshIndices[i + 2]]));
        }
        out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
      }
      break;
    }
  }
  return out;
}

}  // namespace fs
