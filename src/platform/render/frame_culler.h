#pragma once
// Which items of a frame are worth drawing: a bounding sphere per item
// tested against the view frustum and the quality level's draw distance.
// Pure math, shared by the GL and null renderers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_frame.h"

namespace fs {

struct BoundingSphere {
  Vec3 centre;
  float radius = 0;
};

[[nodiscard]] BoundingSphere ItemBounds(const DrawItem& item);

[[nodiscard]] Mat4 ViewMatrix(const CameraView& camera);
// Far plane at `farM`, which callers set to the effective draw distance.
[[nodiscard]] Mat4 ProjectionMatrix(const CameraView& camera, float aspect, float farM);

// The six planes of a view-projection matrix, normals pointing inwards.
class Frustum {
 public:
  explicit Frustum(const Mat4& viewProjection);
  [[nodiscard]] bool Intersects(const BoundingSphere& sphere) const;

 private:
  struct Plane {
    Vec3 normal;
    float offset;
  };
  std::array<Plane, 6> m_planes;
};

struct CullResult {
  std::vector<std::size_t> visible;  // indices into frame.items, in frame order
  std::size_t culledByFrustum = 0;
  std::size_t culledByDistance = 0;
};

[[nodiscard]] CullResult CullItems(const RenderFrame& frame, const QualitySettings& quality,
                                   float aspect);
// The same into `out`, reusing its list (per-frame use).
void CullItems(const RenderFrame& frame, const QualitySettings& quality, float aspect, CullResult& out);
// For any view: only the items that share a bit with `layers` are considered
// (the others are neither drawn nor counted as culled).
void CullItems(const CameraView& camera, std::uint32_t layers, const std::vector<DrawItem>& items,
               const QualitySettings& quality, float aspect, CullResult& out);

}  // namespace fs
