/*
 * Picks the draw items a camera can see and counts those it rejects. Two CullItems overloads
 * forward to the third, which builds a frustum from the projection and view matrices and tests a
 * world-space sphere per item, distance first. The far plane and the distance test share one
 * limit.
 */
#include "platform/render/frame_culler.h"

#include <algorithm>
#include <cmath>

#include "platform/render/mesh_builder.h"

namespace fs {

// The column lengths are the axis scales; taking the largest keeps an unevenly stretched mesh
// inside: scales 1, 3, 2 with radius 0.5 give 1.5.
BoundingSphere ItemBounds(const DrawItem& item) {
  const float* m = item.model.m;
  float sx = Length({m[0], m[1], m[2]});
  float sy = Length({m[4], m[5], m[6]});
  float sz = Length({m[8], m[9], m[10]});
  const float radius = item.modelMesh ? item.modelMesh->boundingRadius : MeshBoundingRadius(item.mesh);
  return {{m[12], m[13], m[14]}, radius * std::max({sx, sy, sz})};
}

Mat4 ViewMatrix(const CameraView& camera) {
  Quat r = Normalize(camera.rotation);
  return Mat4::LookAt(camera.position, camera.position + r.Rotate(Vec3::Forward()),
                      r.Rotate(Vec3::Up()));
}

Mat4 ProjectionMatrix(const CameraView& camera, float aspect, float farM) {
  float nearM = std::max(camera.nearClip, 0.01f);
  // Keeps the far plane beyond the near one: near 0.5 with far 0.2 gives far 1.0.
  farM = std::max(farM, nearM * 2);
  float fov = std::clamp(camera.fovYDegrees, 1.0f, 179.0f) * kDegToRad;
  return Mat4::Perspective(fov, aspect > 0 ? aspect : 1.0f, nearM, farM);
}

Frustum::Frustum(const Mat4& vp) {
  const float* m = vp.m;
  // Rows of the column-major matrix.
  auto row = [&](int r) { return std::array<float, 4>{m[r], m[4 + r], m[8 + r], m[12 + r]}; };
  std::array<float, 4> r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Clip space bounds each axis by -w and w, so the w row plus or minus an axis row is an inward
  // plane. Dividing the offset by the length too makes Intersects compare true distances with the
  // radius.
  auto make = [&](const std::array<float, 4>& a, float sign, int i) {
    Vec3 n{r3[0] + sign * a[0], r3[1] + sign * a[1], r3[2] + sign * a[2]};
    float d = r3[3] + sign * a[3];
    float len = Length(n);
    m_planes[static_cast<std::size_t>(i)] = {n / len, d / len};
  };
  make(r0, 1, 0);
  make(r0, -1, 1);
  make(r1, 1, 2);
  make(r1, -1, 3);
  make(r2, 1, 4);
  make(r2, -1, 5);
}

// Rejects a sphere only when it lies wholly behind one plane; one just outside a corner can still
// pass.
bool Frustum::Intersects(const BoundingSphere& s) const {
  for (const Plane& p : m_planes)
    if (Dot(p.normal, s.centre) + p.offset < -s.radius) return false;
  return true;
}

CullResult CullItems(const RenderFrame& frame, const QualitySettings& quality, float aspect) {
  CullResult result;
  CullItems(frame, quality, aspect, result);
  return result;
}

void CullItems(const RenderFrame& frame, const QualitySettings& quality, float aspect, CullResult& result) {
  CullItems(frame.camera, kDrawLayerWorld, frame.items, quality, aspect, result);
}

void CullItems(const CameraView& camera, std::uint32_t layers, const std::vector<DrawItem>& items,
               const QualitySettings& quality, float aspect, CullResult& result) {
  result.visible.clear();
  result.culledByFrustum = 0;
  result.culledByDistance = 0;
  float drawDistance = quality.EffectiveDrawDistance(camera.farClip);
  Frustum frustum(ProjectionMatrix(camera, aspect, drawDistance) * ViewMatrix(camera));
  // Room with some to spare: reserving the exact count made a list that
  // grows by an item or two (a car coming into the street) allocate again
  // each time.
  if (result.visible.capacity() < items.size()) result.visible.reserve(items.size() + items.size() / 2);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if ((items[i].layers & layers) == 0) continue;
    BoundingSphere s = ItemBounds(items[i]);
    // Measured to the sphere's near side: a centre 110 away with radius 20 counts as 90, within a
    // limit of 100.
    if (Distance(s.centre, camera.position) - s.radius > drawDistance) {
      ++result.culledByDistance;
    } else if (!frustum.Intersects(s)) {
      ++result.culledByFrustum;
    } else {
      result.visible.push_back(i);
    }
  }
}

}  // namespace fs
