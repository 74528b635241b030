#include "platform/render/gl_programs.h"

namespace fs::glsl {
namespace {

// Value noise on a hashed lattice: cheap enough for a software rasteriser
// at one or two octaves, smooth enough not to shimmer.
const char* kNoise = R"(
float Hash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
float Noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  float a = Hash(i), b = Hash(i + vec2(1.0, 0.0));
  float c = Hash(i + vec2(0.0, 1.0)), d = Hash(i + vec2(1.0, 1.0));
  return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}
// sRGB as gamma 2: a square root per pixel instead of a power, and an
// emissive colour comes out exactly as authored.
vec3 ToSrgb(vec3 linear) { return sqrt(max(linear, vec3(0.0))); }
)";

}  // namespace

std::string LitVertex(const LitVariant& variant) {
  return "#version 330 core\n#define SHADOW_TAPS " + std::to_string(variant.shadowTaps) + "\n" + R"(
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in float aOcclusion;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uShadowNormalOffset;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLightClip;
out vec3 vColor;
out float vAo;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  // Looked up a little off the surface, along its normal: a surface never
  // shadows itself through the shadow map's coarse texels (striped acne),
  // and no constant depth bias lifts shadows off their casters.
#if SHADOW_TAPS > 0
  vLightClip = (uLightViewProjection * vec4(world.xyz + normalize(vNormal) * uShadowNormalOffset, 1.0)).xyz;
#else
  vLightClip = vec3(0.0);
#endif
  vColor = aColor.rgb * aColor.rgb;
  vAo = aOcclusion;
  gl_Position = uViewProjection * world;
}
)";
}

std::string LitFragment(const LitVariant& variant) {
  // One program per surface, shadow filter and detail: a software
  // rasteriser runs every branch of a shader, so each draws only its own.
  return "#version 330 core\n#define SURFACE " + std::to_string(variant.surface) + "\n#define SHADOW_TAPS " +
         std::to_string(variant.shadowTaps) + "\n#define DETAIL " + std::to_string(variant.detail) +
         "\n#define EMISSIVE " + std::to_string(variant.emissive ? 1 : 0) + "\n" + R"(
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLightClip;
in vec3 vColor;
in float vAo;
uniform vec4 uColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uShadowTexel;
uniform float uShadowFadeStart;
uniform float uShadowFadeEnd;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;
)" + kNoise + R"(
#if SHADOW_TAPS > 0
float Lit() {
  vec3 p = vLightClip * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float sum = 0.0;
  // Each tap is itself a 2x2 comparison filtered by the hardware; the taps
  // spread the edge over a few texels so it reads as a soft shadow.
#if SHADOW_TAPS >= 9
  for (int i = 0; i < 9; ++i) {
    vec2 offset = vec2(float(i % 3) - 1.0, float(i / 3) - 1.0) * uShadowTexel * 1.2;
    sum += texture(uShadowMap, vec3(p.xy + offset, p.z));
  }
  sum /= 9.0;
#else
  for (int i = 0; i < 4; ++i) {
    vec2 offset = vec2(float(i % 2) - 0.5, float(i / 2) - 0.5) * uShadowTexel * 1.5;
    sum += texture(uShadowMap, vec3(p.xy + offset, p.z));
  }
  sum *= 0.25;
#endif
  // The map ends at the shadow range; fade out before it so its edge never shows.
  float d = distance(vWorld.xz, uCameraPosition.xz);
  return mix(sum, 1.0, smoothstep(uShadowFadeStart, uShadowFadeEnd, d));
}
#endif

// Surface detail over the material's colour, in world space so that it
// lines up across neighbouring slabs and never stretches with an item's scale.
vec3 Surface(vec3 base, vec3 n, inout float occlusion) {
#if SURFACE == 1
  // Asphalt: larger worn patches and a fine grain.
  float patches = Noise(vWorld.xz * 0.35);
#if DETAIL > 1
  float grain = Noise(vWorld.xz * 9.0);
#else
  float grain = 0.5;
#endif
  return base * (0.86 + 0.2 * patches + 0.12 * grain);
#elif SURFACE == 2
  // Brick courses on walls; roofs and floors stay plain.
  if (abs(n.y) > 0.5) return base;
  vec2 uv = vec2(dot(vWorld.xz, vec2(-n.z, n.x)), vWorld.y) / vec2(0.25, 0.085);
  uv.x += mod(floor(uv.y), 2.0) * 0.5;
  vec2 f = fract(uv);
  vec2 w = fwidth(uv);
  // Courses thinner than a pixel fade to the wall's mean colour, not moire.
  float fade = clamp(2.0 - 4.0 * max(w.x, w.y), 0.0, 1.0);
  float mortar = max(1.0 - smoothstep(0.0, max(0.07, w.x), f.x), 1.0 - smoothstep(0.0, max(0.14, w.y), f.y));
  vec3 brick = base * (0.8 + 0.35 * Hash(floor(uv)));
  vec3 wall = mix(brick, base * 1.25 + 0.05, mortar);
  occlusion *= 1.0 - 0.25 * mortar * fade;
  return mix(base, wall, fade);
#elif SURFACE == 3
  // Grass: large patches of drier green, smaller lighter and darker tufts.
  float big = Noise(vWorld.xz * 0.18);
#if DETAIL > 1
  float small = Noise(vWorld.xz * 1.7);
#else
  float small = 0.5;
#endif
  vec3 dry = base * vec3(1.2, 1.05, 0.6);
  return mix(base * (0.78 + 0.35 * small), dry, big * 0.5);
#else
  return base;
#endif
}

void main() {
  vec3 base = uColor.rgb * vColor;
  float d = distance(vWorld, uCameraPosition);
  float fog = smoothstep(uFogStart, uFogEnd, d);
#if EMISSIVE
  // A lamp keeps its colour until the fog has nearly swallowed it.
  fragColor = vec4(ToSrgb(mix(base, uFogColor, fog * fog)), uColor.a);
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float occlusion = vAo;
  base = Surface(base, n, occlusion);
  float nDotL = max(dot(n, -uLightDirection), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) * occlusion;
#if SHADOW_TAPS > 0
  float shadow = nDotL > 0.0 ? Lit() : 1.0;
#else
  float shadow = 1.0;
#endif
  vec3 sun = uLightColor * (nDotL * shadow * mix(1.0, vAo, 0.35));
  fragColor = vec4(ToSrgb(mix(base * (ambient + sun), uFogColor, fog)), uColor.a);
#endif
}
)";
}

std::string DepthVertex() {
  return R"(#version 330 core
in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
)";
}

std::string DepthFragment() {
  return R"(#version 330 core
void main() {}
)";
}

std::string SkyVertex() {
  return R"(#version 330 core
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
out vec3 vRay;
void main() {
  // One triangle over the whole view, at the far plane: only the pixels
  // nothing else covered pass the depth test, so the sky costs no overdraw.
  vec2 ndc = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  // Linear in screen space, so it interpolates exactly.
  vRay = uForward + uRight * ndc.x + uUp * ndc.y;
  gl_Position = vec4(ndc, 1.0, 1.0);
}
)";
}

std::string SkyFragment() {
  return std::string(R"(#version 330 core
in vec3 vRay;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uCloudCover;
uniform vec2 uCloudOffset;
out vec4 fragColor;
)") + kNoise + R"(
void main() {
  vec3 d = normalize(vRay);
  float h = max(d.y, 0.0);
  vec3 sky = mix(uHorizon, uZenith, sqrt(h));
  float s = max(dot(d, uToSun), 0.0);
  float glow = s * s;
  glow *= glow;
  glow *= glow;
  sky += uSunColor * (0.18 * glow + 6.0 * smoothstep(0.9994, 0.9997, s));
  if (uCloudCover > 0.0 && d.y > 0.0) {
    // Clouds on a flat layer high above: near the horizon they crowd and
    // thin into the haze.
    vec2 uv = d.xz / (d.y + 0.12) * 1.6 + uCloudOffset;
    float n = Noise(uv) * 0.62 + Noise(uv * 2.7 + 7.1) * 0.38;
    float threshold = 1.0 - uCloudCover;
    float cover = smoothstep(threshold - 0.12, threshold + 0.22, n) * smoothstep(0.0, 0.12, d.y);
    vec3 cloud = mix(vec3(1.0), uHorizon, 0.25) * (0.8 + 0.35 * glow) - vec3(0.18) * smoothstep(threshold, 1.0, n);
    sky = mix(sky, cloud, cover * 0.9);
  }
  fragColor = vec4(ToSrgb(sky), 1.0);
}
)";
}

std::string PostVertex() {
  return R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 ndc = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = ndc * 0.5 + 0.5;
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)";
}

std::string FxaaFragment() {
  // After Lottes' FXAA: find the edge's direction from the luma of the four
  // diagonal neighbours, blur along it, and keep the wider blur only where
  // it stays within the neighbourhood's range.
  return R"(#version 330 core
in vec2 vUv;
uniform sampler2D uPicture;
uniform vec2 uTexel;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 rgbM = texture(uPicture, vUv).rgb;
  float lumaNW = Luma(texture(uPicture, vUv + vec2(-1.0, -1.0) * uTexel).rgb);
  float lumaNE = Luma(texture(uPicture, vUv + vec2(1.0, -1.0) * uTexel).rgb);
  float lumaSW = Luma(texture(uPicture, vUv + vec2(-1.0, 1.0) * uTexel).rgb);
  float lumaSE = Luma(texture(uPicture, vUv + vec2(1.0, 1.0) * uTexel).rgb);
  float lumaM = Luma(rgbM);
  float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
  float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
  if (lumaMax - lumaMin < max(0.0312, lumaMax * 0.125)) {
    fragColor = vec4(rgbM, 1.0);
    return;
  }
  vec2 dir = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
  float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.25 * 0.125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 rgbA = 0.5 * (texture(uPicture, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                     texture(uPicture, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 rgbB = rgbA * 0.5 + 0.25 * (texture(uPicture, vUv - dir * 0.5).rgb + texture(uPicture, vUv + dir * 0.5).rgb);
  float lumaB = Luma(rgbB);
  fragColor = vec4((lumaB < lumaMin || lumaB > lumaMax) ? rgbA : rgbB, 1.0);
}
)";
}

}  // namespace fs::glsl
