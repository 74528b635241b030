#pragma once
// The 3D view's drawing service. The engine builds a RenderFrame each frame
// and hands it over with the window's drawable size; the renderer owns its
// GPU objects (or none, for the null twin). Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/render/quality_settings.h"
#include "platform/render/render_frame.h"

namespace fs {

// What the last Render actually did; the GL renderer reads the target sizes,
// sample count and shadow map size back from the driver.
struct RenderStats {
  std::uint64_t frames = 0;
  int windowWidthPx = 0, windowHeightPx = 0;
  int targetWidthPx = 0, targetHeightPx = 0;
  int msaaSamples = 0;
  // Smoothed by FXAA after drawing (only without multisampling).
  bool fxaa = false;
  int shadowMapSize = 0;
  std::size_t itemsSubmitted = 0;
  std::size_t itemsDrawn = 0;
  std::size_t culledByFrustum = 0;
  std::size_t culledByDistance = 0;
  // Items the inset view drew; 0 when the frame had no inset.
  std::size_t insetItemsDrawn = 0;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Takes effect at the next Render. Levels outside 1..3 are clamped.
  void SetQualityLevel(int level) { m_quality = QualitySettings::ForLevel(level); }
  [[nodiscard]] const QualitySettings& Quality() const { return m_quality; }

  // Draws the frame into the window's default framebuffer and leaves that
  // framebuffer bound with a full-window viewport, ready for the UI.
  virtual void Render(const RenderFrame& frame, int widthPx, int heightPx) = 0;

  // Writes what the window's back buffer holds now (call after the UI and
  // before swapping) as an RGBA PNG. False when nothing could be written.
  [[nodiscard]] virtual bool SaveScreenshotPng(const std::string& path) = 0;

  [[nodiscard]] const RenderStats& LastStats() const { return m_stats; }

 protected:
  QualitySettings m_quality = QualitySettings::ForLevel(1);
  RenderStats m_stats;
};

}  // namespace fs
