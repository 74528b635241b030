#pragma once
// Decides which buttons the pointers click and hold, without drawing. The
// pointers are the mouse and every finger on a touch screen, each on its
// own, so one thumb can steer while the other holds the pedal. For each, the
// top-most hit element under it takes it, a blocking panel stops it, a
// non-interactable button absorbs it silently. A click is a press and a
// release on the same button; a pressed button stays held until release
// wherever the pointer goes (a wheel keeps turning when the drag leaves
// it), while a pad (UiElement::holdWhileUnder) is held only while a
// pointer is down over it. Shared by the ImGui painter and its null twin.

#include <cstddef>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/input_state.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_scale.h"

namespace fs {

// A held button and where the pointer holding it is, in window pixels.
struct PointerHold {
  std::uint64_t id = 0;
  Vec2 pointerPx;
};

struct UiInteraction {
  std::vector<std::uint64_t> clicked;  // released over the button they were pressed on
  std::vector<std::uint64_t> held;     // pressed and not yet released; each id once
  std::vector<PointerHold> holds;      // the same, in the same order, with the pointer's place
  bool pointerOverUi = false;          // the mouse is over a button or blocking panel
};

// Where the pointer holding `id` is, if one does.
[[nodiscard]] std::optional<Vec2> HeldAt(const UiInteraction& ui, std::uint64_t id);

// Elements a busy screen of the game has (a level's HUD under a result
// panel): per-frame lists start with room for this many.
inline constexpr std::size_t kUiElementRoom = 256;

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

  // What one pointer pressed and still holds. The mouse's key is kMouse;
  // a finger's is its id.
  struct Capture {
    std::int64_t pointer = 0;
    std::optional<std::uint64_t> pressedId;
    bool seen = false;
  };
  static constexpr std::int64_t kMouse = INT64_MIN;

  void RoutePointer(const std::vector<UiElement>& elements, const UiScale& scale, std::int64_t pointer, Vec2 at,
                    bool pressed, bool released, bool down, UiInteraction& out);
  Capture& CaptureOf(std::int64_t pointer);

  std::vector<Capture> m_captures;
  std::vector<std::size_t> m_order;
};

}  // namespace fs
