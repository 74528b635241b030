#pragma once
// Offscreen targets of the GL renderer: the scene target at the quality
// level's resolution (multisampled when asked, resolved into a plain colour
// texture) and the directional light's shadow map. Both are rebuilt only
// when their size or sample count changes.

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace fs {

class GlSceneTarget {
 public:
  GlSceneTarget() = default;
  ~GlSceneTarget();
  GlSceneTarget(const GlSceneTarget&) = delete;
  GlSceneTarget& operator=(const GlSceneTarget&) = delete;

  // Reallocates when the request differs; samples are clamped to what the
  // driver offers, falling back to none if the multisampled target fails or
  // the driver would give more samples than asked.
  void Ensure(int widthPx, int heightPx, int samples);
  // Binds the framebuffer the scene is drawn into.
  void BindForDrawing() const;
  // Resolves a multisampled picture into ColorTexture() (nothing to do
  // otherwise), for a pass that reads it.
  void Resolve() const;
  [[nodiscard]] GLuint ColorTexture() const { return m_colorTexture; }
  // The resolved picture (valid after Resolve), WidthPx() * HeightPx()
  // RGBA pixels, bottom row first as GL stores them.
  [[nodiscard]] std::vector<std::uint8_t> ReadRgba() const;

  [[nodiscard]] int WidthPx() const { return m_width; }
  [[nodiscard]] int HeightPx() const { return m_height; }
  // As the driver reports it for the allocated colour buffer.
  [[nodiscard]] int ActualSamples() const { return m_actualSamples; }

 private:
  void Release();
  bool BuildMultisampled(int samples);

  int m_width = 0, m_height = 0, m_requestedSamples = -1, m_actualSamples = 0;
  GLuint m_msFbo = 0, m_msColor = 0, m_msDepth = 0;
  GLuint m_fbo = 0, m_colorTexture = 0, m_depth = 0;
};

// A plain colour texture to draw a full-screen pass into (the antialiased
// picture), then stretched onto the window.
class GlColorTarget {
 public:
  GlColorTarget() = default;
  ~GlColorTarget();
  GlColorTarget(const GlColorTarget&) = delete;
  GlColorTarget& operator=(const GlColorTarget&) = delete;

  // 0 x 0 releases it.
  void Ensure(int widthPx, int heightPx);
  void BindForDrawing() const;
  [[nodiscard]] GLuint Texture() const { return m_texture; }

 private:
  void Release();
  int m_width = 0, m_height = 0;
  GLuint m_fbo = 0, m_texture = 0;
};

class GlShadowMap {
 public:
  GlShadowMap() = default;
  ~GlShadowMap();
  GlShadowMap(const GlShadowMap&) = delete;
  GlShadowMap& operator=(const GlShadowMap&) = delete;

  void Ensure(int sizePx);
  void BindForDrawing() const;
  void BindTexture(int unit) const;
  // Edge of the depth texture as the driver reports it; 0 when none.
  [[nodiscard]] int ActualSize() const;

 private:
  void Release();
  int m_size = 0;
  GLuint m_fbo = 0, m_texture = 0;
};

}  // namespace fs
