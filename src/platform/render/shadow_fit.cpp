#include "platform/render/shadow_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fs {

ShadowFit FitShadowToView(const CameraView& camera, float aspect, float rangeM, Vec3 lightDirection, int mapSizePx,
                          float casterHeadroomM, float sizeStepM) {
  ShadowFit fit;
  Vec3 z = Normalize(lightDirection);
  if (!(Length(z) > 0.5f)) z = Vec3{0, -1, 0};
  const Vec3 helper = std::fabs(z.y) > 0.99f ? Vec3::Forward() : Vec3::Up();
  const Vec3 x = Normalize(Cross(helper, z));
  const Vec3 y = Cross(z, x);
  fit.axisX = x;
  fit.axisY = y;
  fit.axisZ = z;

  const Quat r = Normalize(camera.rotation);
  const Vec3 forward = r.Rotate(Vec3::Forward()), up = r.Rotate(Vec3::Up()), right = r.Rotate(Vec3{1, 0, 0});
  const float tanY = std::tan(std::clamp(camera.fovYDegrees, 1.0f, 179.0f) * kDegToRad * 0.5f);
  const float tanX = tanY * (aspect > 0 ? aspect : 1.0f);
  const float nearM = std::max(camera.nearClip, 0.01f);
  const float farM = std::max(rangeM, nearM * 2);

  // The eight corners of the view between its near plane and the range.
  fit.minX = fit.minY = fit.minZ = 1e30f;
  fit.maxX = fit.maxY = fit.maxZ = -1e30f;
  for (float d : {nearM, farM})
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f}) {
        const Vec3 p = camera.position + forward * d + right * (sx * d * tanX) + up * (sy * d * tanY);
        const float px = Dot(p, x), py = Dot(p, y), pz = Dot(p, z);
        fit.minX = std::min(fit.minX, px);
        fit.maxX = std::max(fit.maxX, px);
        fit.minY = std::min(fit.minY, py);
        fit.maxY = std::max(fit.maxY, py);
        fit.minZ = std::min(fit.minZ, pz);
        fit.maxZ = std::max(fit.maxZ, pz);
      }
  fit.minZ -= casterHeadroomM;
  fit.maxZ += 1.0f;

  // Whole size steps, then whole texels for the corner: turning the camera
  // changes the size now and then, moving it never re-samples a still shadow.
  const float size = static_cast<float>(std::max(mapSizePx, 1));
  const float step = std::max(sizeStepM, 0.01f);
  auto snap = [&](float& lo, float& hi) {
    // One step more than the span, so that moving the corner down to its
    // texel never uncovers the far side.
    const float extent = (std::ceil((hi - lo) / step) + 1) * step;
    const float texel = extent / size;
    lo = std::floor(lo / texel) * texel;
    hi = lo + extent;
    return texel;
  };
  const float texelX = snap(fit.minX, fit.maxX);
  const float texelY = snap(fit.minY, fit.maxY);
  fit.texelM = std::max(texelX, texelY);

  // Rows of the light's view, then scaled and moved into -1..1.
  const float sx = 2 / (fit.maxX - fit.minX), sy = 2 / (fit.maxY - fit.minY), sz = 2 / (fit.maxZ - fit.minZ);
  Mat4& m = fit.viewProjection;
  m.m[0] = x.x * sx; m.m[4] = x.y * sx; m.m[8] = x.z * sx;   m.m[12] = -(fit.maxX + fit.minX) / (fit.maxX - fit.minX);
  m.m[1] = y.x * sy; m.m[5] = y.y * sy; m.m[9] = y.z * sy;   m.m[13] = -(fit.maxY + fit.minY) / (fit.maxY - fit.minY);
  m.m[2] = z.x * sz; m.m[6] = z.y * sz; m.m[10] = z.z * sz;  m.m[14] = -(fit.maxZ + fit.minZ) / (fit.maxZ - fit.minZ);
  m.m[3] = 0;        m.m[7] = 0;        m.m[11] = 0;         m.m[15] = 1;
  return fit;
}

bool ShadowBoxTouches(const ShadowFit& fit, Vec3 centre, float radius) {
  const float px = Dot(centre, fit.axisX), py = Dot(centre, fit.axisY), pz = Dot(centre, fit.axisZ);
  return px + radius >= fit.minX && px - radius <= fit.maxX && py + radius >= fit.minY && py - radius <= fit.maxY &&
         pz + radius >= fit.minZ && pz - radius <= fit.maxZ;
}

}  // namespace fs
