/*
 * Fills in the stats from the quality settings and the frame's item count, without drawing.
 */
#include "platform/render/null_renderer.h"

namespace fs {

void NullRenderer::Render(const RenderFrame& frame, int widthPx, int heightPx) {
  ++m_stats.frames;
  m_stats.windowWidthPx = widthPx;
  m_stats.windowHeightPx = heightPx;
  m_stats.targetWidthPx = m_quality.ScaledSize(widthPx);
  m_stats.targetHeightPx = m_quality.ScaledSize(heightPx);
  m_stats.msaaSamples = m_quality.msaaSamples;
  m_stats.shadowMapSize = m_quality.shadowMapSize;
  m_stats.itemsSubmitted = frame.items.size();
  // Nothing is drawn or culled here, so the cull counts stay zero too.
  m_stats.itemsDrawn = 0;
}

bool NullRenderer::SaveScreenshotPng(const std::string& /*path*/) { return false; }

}  // namespace fs
