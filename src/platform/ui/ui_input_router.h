#pragma once
// Decides which buttons the pointer clicks and holds, without drawing: the
// top-most hit element under the pointer takes it, a blocking panel stops
// it, a non-interactable button absorbs it silently. A click is a press and
// a release on the same button; a held button stays held until release, so
// pedals keep working when the pointer slides. Shared by the ImGui painter
// and its null twin.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/input_state.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_scale.h"

namespace fs {

struct UiInteraction {
  std::vector<std::uint64_t> clicked;  // released over the button they were pressed on
  std::vector<std::uint64_t> held;     // pressed and not yet released
  bool pointerOverUi = false;          // the pointer is over a button or blocking panel
};

// Indices of `elements` in drawing order (back to front); the second form
// fills a vector the caller keeps, so a steady frame allocates nothing.
[[nodiscard]] std::vector<std::size_t> DrawOrder(const std::vector<UiElement>& elements);
void DrawOrder(const std::vector<UiElement>& elements, std::vector<std::size_t>& order);

class UiInputRouter {
 public:
  // Fills `out` (its vectors are reused).
  void Route(const std::vector<UiElement>& elements, const InputState& input, const UiScale& scale,
             UiInteraction& out);
  // The drawing order of the elements last routed.
  [[nodiscard]] const std::vector<std::size_t>& Order() const { return m_order; }

 private:
  // The element that takes the pointer at a screen position, if any.
  static std::optional<std::size_t> TopHit(const std::vector<UiElement>& elements,
                                           const std::vector<std::size_t>& order, Vec2 screenPx,
                                           const UiScale& scale);

  std::optional<std::uint64_t> m_pressedId;
  std::vector<std::size_t> m_order;
};

}  // namespace fs
