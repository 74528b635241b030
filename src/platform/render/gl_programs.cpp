/*
 * Assembles the GLSL text for the renderer's passes as plain strings; no GL call is made here, and
 * compiling is left to the caller. The lit pair is generated from a LitVariant through one shared
 * block of defines, so both stages must be given the same variant or their in and out variables
 * stop matching. The sky's fragment shader is built per detail level, while the depth, post and
 * present sources are fixed text. PostVertex serves both FxaaFragment and PresentFragment. The lit
 * and sky fragment shaders paste in kNoise, which also brings the ToSrgb they finish with, so
 * their output is already in display values when the post passes read it.
 */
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

// What both stages of a lit program are built for. Without a shadow map
// the light is worked out per vertex: the models are flat-shaded, so across
// a face it is the same either way, and a software rasteriser spends far
// less on each pixel.
std::string LitDefines(const LitVariant& variant) {
  // The version directive has to come first in a GLSL source, so this block starts the string and
  // the stage bodies carry none of their own. The emissive flag is written as 0 or 1 because the
  // preprocessor compares integers. VERTEX_LIGHT is a macro over the other defines, expanded where
  // it is tested: surface 2 with no taps and no glow gives 1, the same surface with 4 taps gives
  // 0. Surface 4 is left out because it is drawn as a plain fading patch and needs no light.
  return "#version 330 core\n#define SURFACE " + std::to_string(variant.surface) + "\n#define SHADOW_TAPS " +
         std::to_string(variant.shadowTaps) + "\n#define DETAIL " + std::to_string(variant.detail) +
         "\n#define EMISSIVE " + std::to_string(variant.emissive ? 1 : 0) + "\n" +
         "#define VERTEX_LIGHT (SHADOW_TAPS == 0 && EMISSIVE == 0 && SURFACE != 4)\n";
}

}  // namespace

std::string LitVertex(const LitVariant& variant) {
  // The attribute names here have to agree with the locations GlRenderer::Upload fills. For
  // surface 4 the fragment stage takes half of vSize as the patch's edge, so its mesh must span
  // -0.5 to 0.5 in x and z. In the vertex-lit path a face pointing up takes the sky's ambient, one
  // pointing down the ground's and a wall half of both; full occlusion removes the ambient but
  // leaves 65 % of the sun, as mix(1.0, 0.0, 0.35) is 0.65.
  return LitDefines(variant) + R"(
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in float aOcclusion;
in float aGlow;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uShadowNormalOffset;
uniform float uWindowsLit;
#if VERTEX_LIGHT
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
out vec3 vAmbient;
out vec3 vSun;
#endif
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLightClip;
out vec3 vColor;
out float vAo;
out float vLamp;
#if SURFACE == 4
out vec2 vLocal;
out vec2 vSize;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
#if SURFACE == 4
  // In metres: the patch fades over the same width on a bus and a person.
  vSize = vec2(length(uModel[0].xyz), length(uModel[2].xyz));
  vLocal = aPosition.xz * vSize;
#endif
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
#if VERTEX_LIGHT
  vec3 n = normalize(vNormal);
  vAmbient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) * aOcclusion;
  vSun = uLightColor * (max(dot(n, -uLightDirection), 0.0) * mix(1.0, aOcclusion, 0.35));
#endif
  // Which windows are lit after dark: each window's own number turned by
  // where its house stands, so that neighbouring houses of one model differ.
  // All corners of a window agree, so a window is lit whole or not at all.
  vec2 at = floor(uModel[3].xz);
  float pick = fract(aGlow + fract(sin(dot(at, vec2(12.9898, 78.233))) * 43758.5453));
  vLamp = aGlow > 0.0 && pick < uWindowsLit ? 1.0 : 0.0;
  gl_Position = uViewProjection * world;
}
)";
}

std::string LitFragment(const LitVariant& variant) {
  // One program per surface, shadow filter and detail: a software
  // rasteriser runs every branch of a shader, so each draws only its own.
  return LitDefines(variant) + R"(
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLightClip;
in vec3 vColor;
in float vAo;
in float vLamp;
#if SURFACE == 4
in vec2 vLocal;
in vec2 vSize;
#endif
#if VERTEX_LIGHT
in vec3 vAmbient;
in vec3 vSun;
#endif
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
uniform vec3 uWindowLight;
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
#elif SURFACE == 4
  // A contact shadow: a rounded rectangle, even under the middle and
  // fading out over the last 0.6 m to the plane's edges (less on a small
  // one), gone into the fog far away.
  float fade = min(0.6, 0.45 * min(vSize.x, vSize.y));
  float out_ = length(max(abs(vLocal) - (vSize * 0.5 - fade), vec2(0.0))) / fade;
  fragColor = vec4(0.0, 0.0, 0.0, uColor.a * (1.0 - smoothstep(0.0, 1.0, out_)) * (1.0 - fog));
#elif VERTEX_LIGHT
  // Brick's mortar darkens the ambient light a little more.
  float mortar = 1.0;
  base = Surface(base, vNormal, mortar);
  vec3 lit = mix(base * (vAmbient * mortar + vSun), uWindowLight, vLamp);
  fragColor = vec4(ToSrgb(mix(lit, uFogColor, fog)), uColor.a);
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
  // A window lit from inside shows the lamp's light whatever falls on it.
  vec3 lit = mix(base * (ambient + sun), uWindowLight, vLamp);
  fragColor = vec4(ToSrgb(mix(lit, uFogColor, fog)), uColor.a);
#endif
}
)";
}

// Transforms positions alone, with uViewProjection being the light's matrix in the shadow pass. It
// declares just uModel and uViewProjection, which is why DrawMesh leaves out the normal matrix and
// colour when it draws with this program.
std::string DepthVertex() {
  return R"(#version 330 core
in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
)";
}

// An empty main is enough: depth is written by the fixed pipeline from gl_Position, and the shadow
// framebuffer has no colour to write.
std::string DepthFragment() {
  return R"(#version 330 core
void main() {}
)";
}

// Needs no vertex buffer: gl_VertexID 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3), a
// triangle that contains the whole -1 to 1 square. With z equal to w the depth comes out as
// exactly 1.0, the cleared value, so the caller must draw it with GL_LEQUAL; under GL_LESS nothing
// would show. uRight and uUp must already be scaled by the tangents of the half view angles, so
// that ndc of 1 reaches the edge of the view.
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

// Colours the sky from the ray's direction; below the horizon h is held at 0 and the colour stays
// uHorizon. uToSun must be a unit vector, because the sun's disc is a threshold on a cosine: full
// within about 1.4 degrees and gone by 2.0. The glow is the cosine to the eighth power, made by
// three squarings. With a cloud cover of 0.5 the threshold is 0.5, so noise below 0.38 leaves
// clear sky and above 0.72 gives full cloud.
std::string SkyFragment(int detail) {
  // The two octaves are weighted 0.62 and 0.38, which add up to 1, so the noise keeps its range
  // and one cover value suits both detail levels. Adding 0.12 to d.y keeps the cloud coordinates
  // finite at the horizon, and the floor of 0.001 under the light avoids a division by zero when
  // the sun gives none.
  return "#version 330 core\n#define DETAIL " + std::to_string(detail) + "\n" + R"(
in vec3 vRay;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uCloudCover;
uniform vec2 uCloudOffset;
out vec4 fragColor;
)" + kNoise + R"(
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
#if DETAIL > 1
    float n = Noise(uv) * 0.62 + Noise(uv * 2.7 + 7.1) * 0.38;
#else
    float n = Noise(uv);
#endif
    float threshold = 1.0 - uCloudCover;
    float cover = smoothstep(threshold - 0.12, threshold + 0.22, n) * smoothstep(0.0, 0.12, d.y);
    // Clouds are lit by the sun (or the moon) and take its colour: white at
    // noon, orange at dusk, a dim grey-blue at night, never brighter than the
    // light that falls on them.
    float light = dot(uSunColor, vec3(0.3, 0.59, 0.11));
    vec3 tint = mix(vec3(1.0), uSunColor / max(light, 0.001), 0.35);
    vec3 lit = mix(vec3(1.0), uHorizon, 0.25) * tint * min(1.0, light * 1.1 + 0.15 * dot(uZenith, vec3(0.3, 0.59, 0.11)));
    vec3 cloud = lit * (0.8 + 0.35 * glow - 0.22 * smoothstep(threshold, 1.0, n));
    sky = mix(sky, cloud, cover * 0.9);
  }
  fragColor = vec4(ToSrgb(sky), 1.0);
}
)";
}

// The same oversized triangle as the sky's, at mid depth, so it relies on the depth test being
// off. The corners at 3 get a texture coordinate of 2, which leaves exactly 0 to 1 across the
// visible square.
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

// Copies the picture without converting it, since the scene shaders have already written sRGB. Any
// scaling to the window comes from the texture's linear filter, and alpha is set to 1 whatever the
// scene left there.
std::string PresentFragment() {
  return R"(#version 330 core
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uPicture, vUv).rgb, 1.0); }
)";
}

// Must be drawn into a target of the picture's own size, because gl_FragCoord is used directly as
// a texel index; fetches past the border are clamped to it. Pixels of low contrast return early:
// with a brightest luma of 0.8 the limit is 0.1, so a spread of 0.05 is left untouched. The reduce
// term is at least 1/128 and keeps the scale finite when one component of the direction is 0. The
// narrow blur samples a sixth of the direction to either side, the wide one adds both halves'
// ends.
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
vec3 At(ivec2 p, ivec2 last) { return texelFetch(uPicture, clamp(p, ivec2(0), last), 0).rgb; }
void main() {
  // The middle and its diagonal neighbours sit on whole texels: fetched
  // unfiltered, which a software rasteriser does for a fraction of the cost.
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uPicture, 0) - 1;
  vec3 rgbM = At(p, last);
  float lumaNW = Luma(At(p + ivec2(-1, -1), last));
  float lumaNE = Luma(At(p + ivec2(1, -1), last));
  float lumaSW = Luma(At(p + ivec2(-1, 1), last));
  float lumaSE = Luma(At(p + ivec2(1, 1), last));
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
