#pragma once
// The graphics quality levels the game chooses by number (1 low, 2 medium,
// 3 high) and what each means to the renderer.

namespace fs {

struct QualitySettings {
  int level = 1;
  // The 3D view is drawn at this fraction of the window and scaled up.
  float resolutionScale = 0.6f;
  // 0: no shadows; otherwise the shadow map's edge in texels.
  int shadowMapSize = 0;
  // How far from the camera the view receives shadows; the shadow map is
  // fitted to the view up to there.
  float shadowRangeM = 0;
  // Items farther than this from the camera are not drawn (also capped by
  // the camera's far clip).
  float drawDistanceM = 250;
  // 0 or 1: no multisampling.
  int msaaSamples = 0;
  // Edges smoothed after drawing instead, where multisampling costs too much.
  // The renderer also smooths them so where the multisampling asked for is
  // not given (a driver that would give more samples than asked).
  bool fxaa = true;
  // Lookups per shadowed pixel (each a 2x2 filtered comparison): 4 or 9;
  // more give softer, smoother edges.
  int shadowTaps = 0;
  // Octaves of procedural surface detail: 1 the large patches only, 2 also
  // the fine grain.
  int surfaceDetail = 1;

  // Levels outside 1..3 are clamped, so a bad stored value still renders.
  static QualitySettings ForLevel(int level);
  [[nodiscard]] bool ShadowsEnabled() const { return shadowMapSize > 0; }
  // The view distance the renderer actually uses for a camera.
  [[nodiscard]] float EffectiveDrawDistance(float farClip) const {
    return drawDistanceM < farClip ? drawDistanceM : farClip;
  }
  // Offscreen target size for a window; never below 1 pixel.
  [[nodiscard]] int ScaledSize(int windowPx) const;

  bool operator==(const QualitySettings&) const = default;
};

}  // namespace fs
