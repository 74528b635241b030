/*
 * Owns the GL framebuffers, textures and renderbuffers that the renderer draws into before
 * anything reaches the window. All three classes follow one pattern: Ensure rebuilds the objects
 * when the request changes, BindForDrawing selects the framebuffer and its viewport, and Release
 * deletes the handles and zeroes them so that it can run again harmlessly. The scene target may
 * hold two framebuffers, a multisampled one to draw into and a plain one to read from, with
 * Resolve copying the first to the second. Each call, destructors included, needs the GL context
 * that made the objects to be current.
 */
#include "platform/render/gl_render_target.h"

#include <algorithm>

namespace fs {

GlSceneTarget::~GlSceneTarget() { Release(); }

// Leaves m_width, m_height and m_requestedSamples as they were; Ensure does not mistake them for a
// live target, because it also checks m_fbo.
void GlSceneTarget::Release() {
  if (m_msFbo) glDeleteFramebuffers(1, &m_msFbo);
  if (m_msColor) glDeleteRenderbuffers(1, &m_msColor);
  if (m_msDepth) glDeleteRenderbuffers(1, &m_msDepth);
  if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
  if (m_colorTexture) glDeleteTextures(1, &m_colorTexture);
  if (m_depth) glDeleteRenderbuffers(1, &m_depth);
  m_msFbo = m_msColor = m_msDepth = m_fbo = m_colorTexture = m_depth = 0;
  m_actualSamples = 0;
}

void GlSceneTarget::Ensure(int widthPx, int heightPx, int samples) {
  // A minimised window can ask for a size of 0, so both sides are held at 1 or more and the target
  // always has storage.
  widthPx = std::max(1, widthPx);
  heightPx = std::max(1, heightPx);
  // Requests of 1, 0 or less all mean no multisampling; folding them into 0 keeps a change between
  // them from causing a rebuild.
  samples = samples > 1 ? samples : 0;
  if (widthPx == m_width && heightPx == m_height && samples == m_requestedSamples && m_fbo) return;
  Release();
  m_width = widthPx;
  m_height = heightPx;
  // Remembers the count asked for, not the one obtained. When multisampling is refused, the next
  // call with the same request then returns early instead of trying and failing again each frame.
  m_requestedSamples = samples;

  // The single-sample target: where the scene is drawn without MSAA and
  // where the multisampled picture is resolved before scaling to the window.
  glGenTextures(1, &m_colorTexture);
  glBindTexture(GL_TEXTURE_2D, m_colorTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  // The default minifying filter expects mipmaps, which this texture does not have, so a linear
  // filter is needed for it to be sampled at all. It also smooths the picture when it is stretched
  // to the window.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenRenderbuffers(1, &m_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, m_width, m_height);
  glGenFramebuffers(1, &m_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);

  // BuildMultisampled can give up halfway with some handles already made, so whatever exists is
  // deleted here. With m_msFbo back at 0, BindForDrawing falls through to the plain target and
  // Resolve does nothing.
  if (samples > 1 && !BuildMultisampled(samples)) {
    // Keep drawing without MSAA rather than not at all.
    if (m_msFbo) glDeleteFramebuffers(1, &m_msFbo);
    if (m_msColor) glDeleteRenderbuffers(1, &m_msColor);
    if (m_msDepth) glDeleteRenderbuffers(1, &m_msDepth);
    m_msFbo = m_msColor = m_msDepth = 0;
    m_actualSamples = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Builds the multisampled colour and depth buffers at the size Ensure has just stored. On false it
// leaves cleaning up to Ensure, and m_actualSamples is set only once the framebuffer is complete.
bool GlSceneTarget::BuildMultisampled(int samples) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A request for 8 on a driver that offers 4 becomes 4; if the driver offers fewer than 2, there
  // is nothing to gain and the plain target is used.
  samples = std::min(samples, static_cast<int>(maxSamples));
  if (samples < 2) return false;
  glGenRenderbuffers(1, &m_msColor);
  glBindRenderbuffer(GL_RENDERBUFFER, m_msColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, m_width, m_height);
  GLint actual = 0;
  // Asked of the colour buffer right after its storage is made, before the depth buffer exists, so
  // a count that is turned down costs no further allocation.
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &actual);
  // A driver that rounds the count up (Mesa's software rasteriser gives 4
  // for 2) would make a middle quality level cost as much as the highest:
  // none then, and the caller smooths edges another way.
  if (actual > samples) return false;
  glGenRenderbuffers(1, &m_msDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, m_msDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, m_width,
                                   m_height);
  glGenFramebuffers(1, &m_msFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m_msFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_msDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  m_actualSamples = actual;
  return true;
}

void GlSceneTarget::BindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, m_msFbo ? m_msFbo : m_fbo);
  glViewport(0, 0, m_width, m_height);
}

void GlSceneTarget::Resolve() const {
  // Without a multisampled framebuffer the scene was drawn straight into the plain target. The
  // early return also leaves the current framebuffer binding alone, so the next pass must bind its
  // own.
  if (!m_msFbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
  // The two rectangles are equal because a multisampled source cannot be scaled in a blit. Only
  // colour is copied; the plain target's depth buffer is not filled by this.
  glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the plain target, so in a multisampled setup the pixels are those of the last Resolve. An
// empty vector means that no target has been built yet.
std::vector<std::uint8_t> GlSceneTarget::ReadRgba() const {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
  if (!m_fbo || pixels.empty()) return {};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Rows are packed without padding, to match the buffer's size of width * height * 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return pixels;
}

GlColorTarget::~GlColorTarget() { Release(); }

void GlColorTarget::Release() {
  if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
  if (m_texture) glDeleteTextures(1, &m_texture);
  m_fbo = m_texture = 0;
  m_width = m_height = 0;
}

void GlColorTarget::Ensure(int widthPx, int heightPx) {
  // For a request of 0 x 0 on a target that is already released, there is no framebuffer to
  // compare, so the size test alone ends the call; the renderer makes this request in each frame
  // without FXAA.
  if (widthPx == m_width && heightPx == m_height && (m_fbo || widthPx <= 0)) return;
  Release();
  if (widthPx <= 0 || heightPx <= 0) return;
  m_width = widthPx;
  m_height = heightPx;
  glGenTextures(1, &m_texture);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenFramebuffers(1, &m_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlColorTarget::BindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glViewport(0, 0, m_width, m_height);
}

GlShadowMap::~GlShadowMap() { Release(); }

void GlShadowMap::Release() {
  if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
  if (m_texture) glDeleteTextures(1, &m_texture);
  m_fbo = m_texture = 0;
  m_size = 0;
}

void GlShadowMap::Ensure(int sizePx) {
  // A size of 0 gets past this test as no framebuffer exists then, but Release finds nothing to
  // delete and the next check returns.
  if (sizePx == m_size && m_fbo) return;
  Release();
  if (sizePx <= 0) return;
  m_size = sizePx;
  glGenTextures(1, &m_texture);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m_size, m_size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // Hardware comparison with linear filtering gives 2x2 percentage-closer filtering.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Filtered taps near the border must not wrap round and pick up depth from the opposite side of
  // the map.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a lookup return the result of a comparison, as the shader's sampler2DShadow requires: 1
  // where the point's depth is at or before the stored one, meaning lit, and 0 behind it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &m_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_texture, 0);
  // The framebuffer has depth alone; without switching colour drawing and reading off, GL 3.3 may
  // count it as incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlShadowMap::BindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glViewport(0, 0, m_size, m_size);
}

void GlShadowMap::BindTexture(int unit) const {
  // Leaves this unit active, so code that binds a texture afterwards has to select its own unit
  // first.
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, m_texture);
}

int GlShadowMap::ActualSize() const {
  if (!m_texture) return 0;
  GLint width = 0;
  // Binds to whichever unit is active and leaves the map bound there.
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  return width;
}

}  // namespace fs
