/*
 * Fits the reference layout into the window by the smaller axis ratio, then converts rects and
 * points with that one factor.
 */
#include "platform/ui/ui_scale.h"

#include <algorithm>

namespace fs {

UiScale UiScale::ForWindow(int widthPx, int heightPx) {
  UiScale s;
  float w = static_cast<float>(std::max(1, widthPx));
  float h = static_cast<float>(std::max(1, heightPx));
  // A 1920 x 720 window gives min(1.5, 1) = 1.
  s.m_factor = std::min(w / kReferenceWidthPx, h / kReferenceHeightPx);
  s.m_canvas = {w / s.m_factor, h / s.m_factor};
  return s;
}

Rect UiScale::ToScreen(const Rect& r) const {
  return {r.x * m_factor, r.y * m_factor, r.width * m_factor, r.height * m_factor};
}

Vec2 UiScale::ToCanvas(Vec2 p) const { return {p.x / m_factor, p.y / m_factor}; }

}  // namespace fs
