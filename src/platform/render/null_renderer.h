#pragma once
// The headless twin of the GL renderer: accepts frames, draws nothing and
// touches neither GL nor the window. Counts frames and submitted items so
// tests can see that the engine rendered.

#include "platform/render/renderer.h"

namespace fs {

class NullRenderer final : public Renderer {
 public:
  void Render(const RenderFrame& frame, int widthPx, int heightPx) override;
  // There are no pixels to save.
  [[nodiscard]] bool SaveScreenshotPng(const std::string& path) override;
  [[nodiscard]] std::uint64_t FrameCount() const { return m_stats.frames; }
};

}  // namespace fs
