#pragma once
// The OpenGL 3.3 core renderer (through libepoxy). Implements: the unit
// meshes of MeshKind and model meshes with vertex colours and baked
// occlusion, Lambert lighting from one directional light plus the
// sky's ambient colour, linear fog towards the draw distance, a shadow map
// for that light at the levels that ask for it, frustum and distance
// culling, drawing at the level's resolution scale and MSAA into an
// offscreen target that is stretched onto the window, blended items with
// alpha below 1, and PNG screenshots of the window. Does not: textures,
// point lights, post effects, per-item materials beyond one colour.
// Create it after the window's GL context is current; it uses that context
// for its whole life and must be destroyed before it.

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/frame_culler.h"
#include "platform/render/gl_render_target.h"
#include "platform/render/gl_shader.h"
#include "platform/render/renderer.h"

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
  GlRenderer() = default;
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
  };
  void UploadMeshes();
  static GpuMesh Upload(const MeshData& data);
  const GpuMesh* MeshFor(const DrawItem& item);
  void DrawMesh(const DrawItem& item, GlShader& shader, bool withNormals);
  Mat4 ShadowPass(const RenderFrame& frame);

  std::array<GpuMesh, static_cast<std::size_t>(MeshKind::Count)> m_meshes{};
  std::unordered_map<std::uint64_t, GpuMesh> m_models;  // by MeshData::id
  GlShader m_litShader;
  GlShader m_depthShader;
  // Kept between frames so that a steady frame allocates nothing.
  CullResult m_cull;
  std::vector<std::size_t> m_blended;
  GlSceneTarget m_target;
  GlShadowMap m_shadowMap;
};

}  // namespace fs
