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
  // Elements are drawn by `order`; the result holds this frame's clicks and
  // held buttons. The scale follows the window size given in `input`.
  virtual UiInteraction Draw(const std::vector<UiElement>& elements, const InputState& input) = 0;
  [[nodiscard]] const UiScale& Scale() const { return m_scale; }

 protected:
  UiInteraction Route(const std::vector<UiElement>& elements, const InputState& input) {
    m_scale = UiScale::ForWindow(input.widthPx, input.heightPx);
    return m_router.Route(elements, input, m_scale);
  }

 private:
  UiInputRouter m_router;
  UiScale m_scale;
};

// The headless twin: no ImGui, no GL; the same clicks and holds.
class NullUiPainter final : public UiPainter {
 public:
  UiInteraction Draw(const std::vector<UiElement>& elements, const InputState& input) override {
    ++m_frames;
    return Route(elements, input);
  }
  [[nodiscard]] int FrameCount() const { return m_frames; }

 private:
  int m_frames = 0;
};

}  // namespace fs
