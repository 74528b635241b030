#pragma once
// Maps the 1280 x 720 reference layout onto the window: one factor for
// rects and fonts, so the layout keeps its proportions and never leaves the
// window. On wider or taller windows the canvas grows in the spare
// direction (layout code anchors against CanvasSize()).

#include "platform/engine/math.h"
#include "platform/ui/ui_element.h"

namespace fs {

inline constexpr float kReferenceWidthPx = 1280;
inline constexpr float kReferenceHeightPx = 720;

class UiScale {
 public:
  UiScale() = default;
  static UiScale ForWindow(int widthPx, int heightPx);

  [[nodiscard]] float Factor() const { return m_factor; }
  // The window's size in canvas units (at least the reference size).
  [[nodiscard]] Vec2 CanvasSize() const { return m_canvas; }
  [[nodiscard]] Rect ToScreen(const Rect& canvasRect) const;
  [[nodiscard]] Vec2 ToCanvas(Vec2 screenPx) const;

 private:
  float m_factor = 1;
  Vec2 m_canvas{kReferenceWidthPx, kReferenceHeightPx};
};

}  // namespace fs
