#pragma once
// Draws the UI over the 3D view and reports what the pointer did to it.
// Owned by the front end; Draw is called once per frame after the 3D view
// and before the window swaps.

#include <vector>

#include "platform/render/input_state.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_input_router.h"
#include "platform/ui/ui_scale.h"

namespace fs {

class UiPainter {
 public:
  virtual ~UiPainter() = default;
  // Elements are drawn by `order`; `out` gets this frame's clicks and held
  // buttons (its vectors are reused). The scale follows the window size
  // given in `input`.
  virtual void Draw(const std::vector<UiElement>& elements, const InputState& input, UiInteraction& out) = 0;
  UiInteraction Draw(const std::vector<UiElement>& elements, const InputState& input) {
    UiInteraction out;
    Draw(elements, input, out);
    return out;
  }
  [[nodiscard]] const UiScale& Scale() const { return m_scale; }

 protected:
  void Route(const std::vector<UiElement>& elements, const InputState& input, UiInteraction& out) {
    m_scale = UiScale::ForWindow(input.widthPx, input.heightPx);
    m_router.Route(elements, input, m_scale, out);
  }
  // The drawing order of the elements last routed.
  [[nodiscard]] const std::vector<std::size_t>& RoutedOrder() const { return m_router.Order(); }

 private:
  UiInputRouter m_router;
  UiScale m_scale;
};

// The headless twin: no ImGui, no GL; the same clicks and holds.
class NullUiPainter final : public UiPainter {
 public:
  using UiPainter::Draw;
  void Draw(const std::vector<UiElement>& elements, const InputState& input, UiInteraction& out) override {
    ++m_frames;
    Route(elements, input, out);
  }
  [[nodiscard]] int FrameCount() const { return m_frames; }

 private:
  int m_frames = 0;
};

}  // namespace fs
