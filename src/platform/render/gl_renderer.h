#pragma once
// The OpenGL 3.3 core renderer (through libepoxy). Implements: the unit
// meshes of MeshKind and model meshes (uploaded when first drawn) in one
// vertex layout (position, normal, colour, baked occlusion); lighting in linear space written out as sRGB, from one
// directional light and a sky/ground hemisphere; a shadow map fitted to the
// view, filtered for soft edges; procedural asphalt, brick and grass; fog
// that reaches the sky's horizon colour at the draw distance; a sky with a
// gradient, the sun and clouds drawn only where nothing else is; emissive
// items; model windows lit after dark (the vertices' glow, RenderFrame::
// windowsLit); contact shadows (SurfaceKind::ContactShadow) where no shadow
// map is drawn; light worked out per vertex where no shadow map is drawn;
// frustum and distance culling; drawing at the level's resolution scale,
// smoothed by MSAA, or by FXAA at the lowest level and wherever the driver
// would not give the samples asked for, stretched onto the window by one
// filtered pass; blended items with alpha below 1; one inset view over the
// main one (the rear view); PNG screenshots. Does not: image textures, point
// lights, more than one inset.
// Create it after the window's GL context is current; it uses that context
// for its whole life and must be destroyed before it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/frame_culler.h"
#include "platform/render/gl_render_target.h"
#include "platform/render/gl_shader.h"
#include "platform/render/renderer.h"
#include "platform/render/shadow_fit.h"

namespace fs {

class GlRenderer final : public Renderer {
 public:
  // Null with the reason in `error` when the context is too old or the
  // shaders fail to build.
  [[nodiscard]] static std::unique_ptr<GlRenderer> Create(std::string& error);
  ~GlRenderer() override;

  void Render(const RenderFrame& frame, int widthPx, int heightPx) override;
  [[nodiscard]] bool SaveScreenshotPng(const std::string& path) override;
  // The 3D view of the last Render at the scene target's size, before it was
  // stretched onto the window and before any UI: RGB as drawn, alpha 255,
  // top row first. Lets a picture larger than the window be taken.
  [[nodiscard]] std::vector<std::uint8_t> ReadSceneRgba(int& widthPx, int& heightPx) const;

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
  };
  // What the lit passes of one view share.
  struct ViewSetup {
    CameraView camera;
    float aspect = 1;
    float drawDistanceM = 0;
    bool shadows = false;
  };

  // The uniforms every lit program of one view reads, set on a program when
  // it is first used after they change.
  struct LitUniforms {
    Mat4 viewProjection, lightViewProjection;
    Vec3 cameraPosition, skyAmbient, groundAmbient, lightDirection, lightColor, fogColor, windowLight;
    float fogStartM = 0, fogEndM = 0, shadowTexel = 0, shadowFadeStartM = 0, shadowFadeEndM = 0,
          shadowNormalOffsetM = 0, windowsLit = 0;
  };
  struct LitProgram {
    int key = 0;
    std::unique_ptr<GlShader> shader;  // null when it failed to build
    std::uint64_t stamp = 0;
  };

  GlRenderer() = default;
  // The lit program for an item at this quality, bound and with this view's
  // uniforms; null if it cannot be built (reported once).
  GlShader* UseLit(const DrawItem& item, bool shadows);
  void UploadMeshes();
  static GpuMesh Upload(const MeshData& data);
  const GpuMesh* MeshFor(const DrawItem& item);
  void DrawMesh(const DrawItem& item, GlShader& shader, bool lit);
  void ShadowPass(const RenderFrame& frame, const ShadowFit& fit);
  // The opaque items, the sky and the blended items of one view into the
  // bound target and viewport.
  void DrawView(const RenderFrame& frame, const ViewSetup& view, const std::vector<std::size_t>& visible);
  void DrawInset(const RenderFrame& frame, const InsetView& inset, int targetW, int targetH);
  // Stretches a picture over the whole window with one filtered lookup a
  // pixel: on a software rasteriser far cheaper than a scaled blit.
  void Present(GLuint texture, int widthPx, int heightPx);

  std::array<GpuMesh, static_cast<std::size_t>(MeshKind::Count)> m_meshes{};
  std::unordered_map<std::uint64_t, GpuMesh> m_models;  // by MeshData::id
  // Which ids are in m_models (ids count up from 1 through the run), so a
  // frame can tell cheaply which of its models are not on the GPU yet.
  std::vector<bool> m_modelUploaded;
  std::vector<LitProgram> m_litPrograms;
  LitUniforms m_lit;
  // Bumped whenever m_lit changes.
  std::uint64_t m_litStamp = 1;
  GlShader* m_boundLit = nullptr;
  GlShader m_depthShader;
  // By surface detail: one octave of cloud noise, then two.
  std::array<GlShader, 2> m_skyShaders;
  GlShader m_fxaaShader;
  GlShader m_presentShader;
  // Full-screen passes make their triangle from gl_VertexID; core GL still
  // wants a vertex array bound.
  GLuint m_emptyVao = 0;
  // Kept between frames so that a steady frame allocates nothing.
  CullResult m_cull;
  CullResult m_insetCull;
  std::vector<std::size_t> m_blended;
  // Opaque items of a view in drawing order: by program, then near to far.
  std::vector<std::pair<std::uint64_t, std::size_t>> m_opaqueOrder;
  GlSceneTarget m_target;
  GlColorTarget m_post;
  GlShadowMap m_shadowMap;
  // Drawing the mirrored inset: triangles and the sky's right turn around.
  bool m_mirrored = false;
};

}  // namespace fs
