#pragma once
// Where the directional light's shadow map lies: an orthographic box along
// the light that holds the part of the camera's view nearer than the shadow
// range, so the map's texels are spent on what the player sees. Pure math,
// tested without a GL context.

#include "platform/engine/math.h"
#include "platform/render/render_frame.h"

namespace fs {

struct ShadowFit {
  // World to the map's clip space (x, y, z in -1..1).
  Mat4 viewProjection;
  // The light's axes: x and y across the map, z along the light.
  Vec3 axisX, axisY, axisZ;
  // The box in light space: x, y across, z along the light.
  float minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
  // Edge of one texel in metres (the larger of the two axes).
  float texelM = 0;
};

// `casterHeadroomM`: how far towards the light the box reaches past the
// view, so that tall things outside it still throw their shadows in.
// The box's corners move in whole texels as the camera moves, so that a
// still shadow does not crawl; its size moves in steps of `sizeStepM`.
[[nodiscard]] ShadowFit FitShadowToView(const CameraView& camera, float aspect, float rangeM, Vec3 lightDirection,
                                        int mapSizePx, float casterHeadroomM = 40.0f, float sizeStepM = 2.0f);

// Whether a sphere can throw a shadow into the fitted box.
[[nodiscard]] bool ShadowBoxTouches(const ShadowFit& fit, Vec3 centre, float radius);

}  // namespace fs
