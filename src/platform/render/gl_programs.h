#pragma once
// The GLSL sources of the GL renderer's passes (GLSL 3.30 core). Colours
// arrive linear (uniforms converted on the CPU, vertex colours in the vertex
// shader) and the scene passes write sRGB, so lighting adds up in linear
// light and the picture's stored values are the display's. sRGB is taken as
// gamma 2 throughout (square and square root).

#include <string>

namespace fs::glsl {

// What one lit program is built for.
struct LitVariant {
  int surface = 0;     // a SurfaceKind
  int shadowTaps = 0;  // 0 no shadows, 4 or 9
  int detail = 1;      // octaves of surface detail
  bool emissive = false;
  [[nodiscard]] int Key() const { return surface | shadowTaps << 4 | detail << 8 | (emissive ? 1 << 12 : 0); }
};

// Lit meshes: hemisphere ambient with the vertices' baked occlusion, one
// sun with a filtered shadow map, procedural surface detail, fog; or an
// emissive item's own colour through the fog.
[[nodiscard]] std::string LitVertex(const LitVariant& variant);
[[nodiscard]] std::string LitFragment(const LitVariant& variant);
// Depth only, for the shadow map.
[[nodiscard]] std::string DepthVertex();
[[nodiscard]] std::string DepthFragment();
// The sky on one full-screen triangle at the far plane: gradient, sun, clouds.
[[nodiscard]] std::string SkyVertex();
// `detail` 1: one octave of cloud noise, 2: two.
[[nodiscard]] std::string SkyFragment(int detail);
// Fast approximate antialiasing of a finished picture.
[[nodiscard]] std::string PostVertex();
[[nodiscard]] std::string FxaaFragment();
// The finished picture stretched onto the window, filtered.
[[nodiscard]] std::string PresentFragment();

}  // namespace fs::glsl
