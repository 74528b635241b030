#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/frame_culler.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/png_file.h"

namespace fs {
namespace {

const char* kLitVertex = R"(#version 330 core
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
out vec4 vLightClip;
out vec4 vColor;
out float vOcclusion;
void main() {
  vColor = aColor;
  vOcclusion = aOcclusion;
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  // Looked up a little off the surface, along its normal: a surface never
  // shadows itself through the shadow map's coarse texels (striped acne).
  vLightClip = uLightViewProjection * vec4(world.xyz + normalize(vNormal) * uShadowNormalOffset, 1.0);
  gl_Position = uViewProjection * world;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vLightClip;
in vec4 vColor;
in float vOcclusion;
uniform vec4 uColor;
uniform vec3 uAmbient;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform int uShadows;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;
float Lit(float nDotL) {
  if (uShadows == 0 || nDotL <= 0.0) return 1.0;
  vec3 p = vLightClip.xyz / vLightClip.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = mix(0.0015, 0.0004, nDotL);
  float sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 offset = vec2(float(i % 2) - 0.5, float(i / 2) - 0.5) * uShadowTexel;
    sum += texture(uShadowMap, vec3(p.xy + offset, p.z - bias));
  }
  return sum * 0.25;
}
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float nDotL = max(dot(n, -uLightDirection), 0.0);
  vec4 surface = uColor * vColor;
  // Baked occlusion darkens mostly the sky's light, a little the sun's.
  vec3 rgb = surface.rgb * (uAmbient * vOcclusion + uLightColor * nDotL * Lit(nDotL) * mix(0.6, 1.0, vOcclusion));
  float d = distance(vWorld, uCameraPosition);
  float fog = clamp((d - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(rgb, uFogColor, fog), surface.a);
}
)";

const char* kDepthVertex = R"(#version 330 core
in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
)";

const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }

// Cofactor matrix of the model's upper 3x3: the inverse transpose up to a
// positive factor when the determinant's sign is folded in, which is all a
// normal needs before it is normalised.
std::array<float, 9> NormalMatrix(const Mat4& model, float& determinant) {
  const float* m = model.m;
  Vec3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
  Vec3 k0 = Cross(c1, c2), k1 = Cross(c2, c0), k2 = Cross(c0, c1);
  determinant = Dot(c0, k0);
  float s = determinant < 0 ? -1.0f : 1.0f;
  return {k0.x * s, k0.y * s, k0.z * s, k1.x * s, k1.y * s, k1.z * s, k2.x * s, k2.y * s, k2.z * s};
}

Mat4 Orthographic(float halfWidth, float nearM, float farM) {
  Mat4 out;
  out.m[0] = 1 / halfWidth;
  out.m[5] = 1 / halfWidth;
  out.m[10] = -2 / (farM - nearM);
  out.m[14] = -(farM + nearM) / (farM - nearM);
  return out;
}

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 or newer is required (context reports " +
            std::to_string(epoxy_gl_version()) + ")";
    return nullptr;
  }
  std::unique_ptr<GlRenderer> renderer(new GlRenderer());
  if (!renderer->m_litShader.Build(kLitVertex, kLitFragment, error)) return nullptr;
  if (!renderer->m_depthShader.Build(kDepthVertex, kDepthFragment, error)) return nullptr;
  renderer->UploadMeshes();
  return renderer;
}

GlRenderer::~GlRenderer() {
  auto release = [](GpuMesh& mesh) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ebo);
  };
  for (GpuMesh& mesh : m_meshes) release(mesh);
  for (auto& [id, mesh] : m_models) release(mesh);
}

void GlRenderer::UploadMeshes() {
  for (std::size_t i = 0; i < m_meshes.size(); ++i) m_meshes[i] = Upload(BuildMesh(static_cast<MeshKind>(i)));
}

GlRenderer::GpuMesh GlRenderer::Upload(const MeshData& data) {
  GpuMesh mesh;
  glGenVertexArrays(1, &mesh.vao);
  glBindVertexArray(mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &mesh.ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  // Locations as the shaders bind them: position, normal, colour, occlusion.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, occlusion)));
  mesh.indexCount = static_cast<GLsizei>(data.indices.size());
  glBindVertexArray(0);
  return mesh;
}

const GlRenderer::GpuMesh* GlRenderer::MeshFor(const DrawItem& item) {
  if (item.modelMesh) {
    // A model's mesh goes to the GPU the first time it is drawn and stays
    // for the renderer's life: models are loaded once per run.
    auto found = m_models.find(item.modelMesh->id);
    if (found == m_models.end()) found = m_models.emplace(item.modelMesh->id, Upload(*item.modelMesh)).first;
    return &found->second;
  }
  auto index = static_cast<std::size_t>(item.mesh);
  return index < m_meshes.size() ? &m_meshes[index] : nullptr;
}

void GlRenderer::DrawMesh(const DrawItem& item, GlShader& shader, bool withNormals) {
  const GpuMesh* mesh = MeshFor(item);
  if (!mesh) return;
  float determinant = 1;
  std::array<float, 9> normalMatrix = NormalMatrix(item.model, determinant);
  shader.Set("uModel", item.model);
  if (withNormals) {
    shader.Set3x3("uNormalMatrix", normalMatrix.data());
    shader.Set("uColor", item.color);
  }
  // A mirrored model turns its triangles around.
  glFrontFace(determinant < 0 ? GL_CW : GL_CCW);
  glBindVertexArray(mesh->vao);
  glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

Mat4 GlRenderer::ShadowPass(const RenderFrame& frame) {
  float range = m_quality.shadowRangeM;
  Vec3 forward = Normalize(frame.camera.rotation).Rotate(Vec3::Forward());
  Vec3 flat = Normalize(Vec3{forward.x, 0, forward.z});
  // Most of what the player sees lies ahead of the camera.
  Vec3 centre = frame.camera.position + flat * (range * 0.5f);
  Vec3 lightDir = Normalize(frame.light.direction);
  if (Length(lightDir) < 0.5f) lightDir = Vec3{0, -1, 0};
  Vec3 up = std::fabs(lightDir.y) > 0.99f ? Vec3::Forward() : Vec3::Up();
  float depth = range * 4;
  Mat4 lightView = Mat4::LookAt(centre - lightDir * (depth * 0.5f), centre, up);
  Mat4 lightViewProjection = Orthographic(range, 0.1f, depth) * lightView;

  m_shadowMap.Ensure(m_quality.shadowMapSize);
  m_shadowMap.BindForDrawing();
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  m_depthShader.Use();
  m_depthShader.Set("uViewProjection", lightViewProjection);
  // Casters outside the camera's view still throw shadows into it.
  float reach = range * 1.5f;
  for (const DrawItem& item : frame.items) {
    if (!item.castsShadow || item.color.a < 1) continue;
    BoundingSphere s = ItemBounds(item);
    if (Distance(s.centre, centre) - s.radius > reach) continue;
    DrawMesh(item, m_depthShader, false);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  return lightViewProjection;
}

void GlRenderer::Render(const RenderFrame& frame, int widthPx, int heightPx) {
  widthPx = std::max(1, widthPx);
  heightPx = std::max(1, heightPx);
  float aspect = static_cast<float>(widthPx) / static_cast<float>(heightPx);
  CullResult& cull = m_cull;
  CullItems(frame, m_quality, aspect, cull);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);

  bool shadows = m_quality.ShadowsEnabled();
  Mat4 lightViewProjection;
  if (shadows) {
    lightViewProjection = ShadowPass(frame);
  } else {
    m_shadowMap.Ensure(0);
  }

  m_target.Ensure(m_quality.ScaledSize(widthPx), m_quality.ScaledSize(heightPx),
                  m_quality.msaaSamples);
  m_target.BindForDrawing();
  const Color& sky = frame.clearColor;
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  float drawDistance = m_quality.EffectiveDrawDistance(frame.camera.farClip);
  m_litShader.Use();
  m_litShader.Set("uViewProjection",
                  ProjectionMatrix(frame.camera, aspect, drawDistance) * ViewMatrix(frame.camera));
  m_litShader.Set("uLightViewProjection", lightViewProjection);
  m_litShader.Set("uAmbient", Rgb(frame.skyAmbient));
  Vec3 lightDir = Normalize(frame.light.direction);
  m_litShader.Set("uLightDirection", lightDir);
  m_litShader.Set("uLightColor", Rgb(frame.light.color) * std::max(0.0f, frame.light.intensity));
  m_litShader.Set("uCameraPosition", frame.camera.position);
  m_litShader.Set("uFogColor", Rgb(frame.clearColor));
  m_litShader.Set("uFogStart", drawDistance * 0.6f);
  m_litShader.Set("uFogEnd", drawDistance);
  m_litShader.Set("uShadows", shadows ? 1 : 0);
  m_litShader.Set("uShadowMap", 1);
  if (shadows) {
    m_shadowMap.BindTexture(1);
    m_litShader.Set("uShadowTexel", 1.0f / static_cast<float>(m_quality.shadowMapSize));
  }
  // One and a half shadow texels, in metres.
  m_litShader.Set("uShadowNormalOffset",
                  shadows ? 3.0f * m_quality.shadowRangeM / static_cast<float>(m_quality.shadowMapSize) : 0.0f);

  std::vector<std::size_t>& blended = m_blended;
  blended.clear();
  for (std::size_t index : cull.visible) {
    const DrawItem& item = frame.items[index];
    if (item.color.a < 1) {
      blended.push_back(index);
      continue;
    }
    DrawMesh(item, m_litShader, true);
  }
  if (!blended.empty()) {
    // Far to near so nearer glass covers farther glass.
    std::sort(blended.begin(), blended.end(), [&](std::size_t a, std::size_t b) {
      return Distance(ItemBounds(frame.items[a]).centre, frame.camera.position) >
             Distance(ItemBounds(frame.items[b]).centre, frame.camera.position);
    });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (std::size_t index : blended) DrawMesh(frame.items[index], m_litShader, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glActiveTexture(GL_TEXTURE0);

  m_target.BlitToWindow(widthPx, heightPx);
  glViewport(0, 0, widthPx, heightPx);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  ++m_stats.frames;
  m_stats.windowWidthPx = widthPx;
  m_stats.windowHeightPx = heightPx;
  m_stats.targetWidthPx = m_target.WidthPx();
  m_stats.targetHeightPx = m_target.HeightPx();
  m_stats.msaaSamples = m_target.ActualSamples();
  m_stats.shadowMapSize = m_shadowMap.ActualSize();
  m_stats.itemsSubmitted = frame.items.size();
  m_stats.itemsDrawn = cull.visible.size();
  m_stats.culledByFrustum = cull.culledByFrustum;
  m_stats.culledByDistance = cull.culledByDistance;
}

bool GlRenderer::SaveScreenshotPng(const std::string& path) {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  int w = m_stats.windowWidthPx > 0 ? m_stats.windowWidthPx : viewport[2];
  int h = m_stats.windowHeightPx > 0 ? m_stats.windowHeightPx : viewport[3];
  if (w <= 0 || h <= 0) return false;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows run bottom-up; PNG's top-down.
  std::vector<std::uint8_t> flipped(pixels.size());
  std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y)),
                rowBytes,
                flipped.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(h - 1 - y)));
  // The window's alpha channel is not meaningful; store opaque pixels.
  for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  return WritePngRgba(path, w, h, flipped);
}

std::vector<std::uint8_t> GlRenderer::ReadSceneRgba(int& widthPx, int& heightPx) const {
  widthPx = m_target.WidthPx();
  heightPx = m_target.HeightPx();
  std::vector<std::uint8_t> pixels = m_target.ReadRgba();
  if (pixels.empty()) {
    widthPx = heightPx = 0;
    return {};
  }
  std::vector<std::uint8_t> flipped(pixels.size());
  const std::size_t rowBytes = static_cast<std::size_t>(widthPx) * 4;
  for (int y = 0; y < heightPx; ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y)), rowBytes,
                flipped.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(heightPx - 1 - y)));
  for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  return flipped;
}

}  // namespace fs
