// Where the shadow map lies: it must hold all of the view it shades, spend
// its texels on that part only, and keep its texel grid fixed in the world
// while the camera moves, or still shadows crawl and shimmer.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/shadow_fit.h"

namespace fs {
namespace {

Vec3 MapPoint(const ShadowFit& fit, Vec3 world) {
  const float* m = fit.viewProjection.m;
  return {m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12],
          m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13],
          m[2] * world.x + m[6] * world.y + m[10] * world.z + m[14]};
}

CameraView Chase(Vec3 at, float yawDeg, float pitchDeg) {
  CameraView c;
  c.position = at;
  c.rotation = Quat::Euler({pitchDeg, yawDeg, 0});
  c.fovYDegrees = 60;
  c.nearClip = 0.3f;
  return c;
}

struct Case {
  const char* what;
  CameraView camera;
  Vec3 light;
};

const Case kCases[] = {
    {"chase camera, low sun from the side", Chase({0, 4, -10}, 0, 12), {-0.8f, -0.5f, 0.3f}},
    {"turned camera, high sun", Chase({120, 6, 40}, 135, 20), {-0.4f, -1.0f, 0.3f}},
    {"looking straight down, sun overhead", Chase({5, 40, 5}, 0, 90), {0, -1, 0}},
    {"a light of no length falls straight down", Chase({0, 4, -10}, 30, 10), {0, 0, 0}},
};

TEST(ShadowFit, HoldsTheViewUpToItsRangeAndLittleMore) {
  constexpr float kRange = 45, kAspect = 16.0f / 9.0f;
  constexpr int kSize = 1024;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ShadowFit fit = FitShadowToView(c.camera, kAspect, kRange, c.light, kSize);
    ASSERT_GT(fit.texelM, 0);
    ASSERT_TRUE(std::isfinite(fit.texelM));
    // Points spread through the view's slice land inside the map.
    const Quat r = c.camera.rotation;
    const float tanY = std::tan(30 * kDegToRad), tanX = tanY * kAspect;
    for (float d : {0.3f, 5.0f, 20.0f, kRange})
      for (float sx : {-1.0f, -0.3f, 0.0f, 1.0f})
        for (float sy : {-1.0f, 0.0f, 1.0f}) {
          Vec3 p = c.camera.position + r.Rotate(Vec3{sx * d * tanX, sy * d * tanY, d});
          Vec3 q = MapPoint(fit, p);
          EXPECT_LE(std::fabs(q.x), 1.0001f) << d << " " << sx << " " << sy;
          EXPECT_LE(std::fabs(q.y), 1.0001f) << d << " " << sx << " " << sy;
          EXPECT_LE(std::fabs(q.z), 1.0001f) << d << " " << sx << " " << sy;
          EXPECT_TRUE(ShadowBoxTouches(fit, p, 0.1f));
        }
    // The map is no larger than the slice needs: the slice is at most
    // 2 * range * tan across (diagonally a little more) plus a size step.
    const float across = 2 * kRange * std::sqrt(tanX * tanX + tanY * tanY) + kRange + 2;
    EXPECT_LE(fit.maxX - fit.minX, across);
    EXPECT_LE(fit.maxY - fit.minY, across);
    EXPECT_NEAR(fit.texelM * kSize, std::max(fit.maxX - fit.minX, fit.maxY - fit.minY), 1e-2f);
    // Far behind the camera nothing is shadowed into the view.
    Vec3 behind = c.camera.position + r.Rotate(Vec3{0, 0, -3 * kRange});
    EXPECT_FALSE(ShadowBoxTouches(fit, behind, 1.0f));
  }
}

TEST(ShadowFit, ACasterHighAboveTheViewStillThrowsItsShadowIn) {
  const CameraView camera = Chase({0, 4, -10}, 0, 12);
  ShadowFit fit = FitShadowToView(camera, 1.6f, 40, {0, -1, 0}, 1024, 40.0f);
  // A tower's top 30 m above the road just ahead.
  EXPECT_TRUE(ShadowBoxTouches(fit, {0, 34, 10}, 1.0f));
}

// Moving the camera moves the box by whole texels: a world point keeps its
// place within its texel, so a still shadow does not crawl as the bus drives.
TEST(ShadowFit, TheTexelGridStaysPutWhileTheCameraMoves) {
  const Vec3 light = Normalize(Vec3{-0.5f, -1.0f, 0.35f});
  constexpr int kSize = 1024;
  CameraView camera = Chase({0, 4, -10}, 20, 12);
  ShadowFit first = FitShadowToView(camera, 1.6f, 45, light, kSize);
  const Vec3 point{3, 0, 12};
  auto texelFraction = [&](const ShadowFit& fit) {
    Vec3 q = MapPoint(fit, point);
    float u = (q.x * 0.5f + 0.5f) * kSize, v = (q.y * 0.5f + 0.5f) * kSize;
    return std::pair{u - std::floor(u), v - std::floor(v)};
  };
  const auto [u0, v0] = texelFraction(first);
  int compared = 0;
  for (float step = 0.37f; step < 5; step += 0.61f) {
    camera.position = camera.position + Vec3{0.13f, 0, step};
    ShadowFit next = FitShadowToView(camera, 1.6f, 45, light, kSize);
    if (std::fabs(next.texelM - first.texelM) > 1e-6f) continue;  // a size step
    ++compared;
    const auto [u, v] = texelFraction(next);
    // Float rounding of the snapped corner, not a crawl of whole fractions.
    EXPECT_NEAR(std::fmod(u - u0 + 1.5f, 1.0f), 0.5f, 0.02f);
    EXPECT_NEAR(std::fmod(v - v0 + 1.5f, 1.0f), 0.5f, 0.02f);
  }
  EXPECT_GT(compared, 3) << "the box's size changed at nearly every step";
}

}  // namespace
}  // namespace fs
