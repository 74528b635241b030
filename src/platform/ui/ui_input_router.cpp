#include "platform/ui/ui_input_router.h"

#include <algorithm>

namespace fs {

std::vector<std::size_t> DrawOrder(const std::vector<UiElement>& elements) {
  std::vector<std::size_t> order;
  DrawOrder(elements, order);
  return order;
}

void DrawOrder(const std::vector<UiElement>& elements, std::vector<std::size_t>& order) {
  order.resize(elements.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Equal orders keep their list order; std::sort with the index as the tie
  // breaker gives that without the buffer a stable sort allocates.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (elements[a].order != elements[b].order) return elements[a].order < elements[b].order;
    return a < b;
  });
}

std::optional<std::size_t> UiInputRouter::TopHit(const std::vector<UiElement>& elements,
                                                 const std::vector<std::size_t>& order,
                                                 Vec2 screenPx, const UiScale& scale) {
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const UiElement& e = elements[*it];
    bool takesPointer = e.kind == UiElement::Kind::Button || e.blocksInput;
    if (takesPointer && scale.ToScreen(e.screenRect).Contains(screenPx)) return *it;
  }
  return std::nullopt;
}

void UiInputRouter::Route(const std::vector<UiElement>& elements, const InputState& input, const UiScale& scale,
                          UiInteraction& out) {
  out.clicked.clear();
  out.held.clear();
  DrawOrder(elements, m_order);
  const std::vector<std::size_t>& order = m_order;
  std::optional<std::size_t> hit = TopHit(elements, order, input.mousePositionPx, scale);
  out.pointerOverUi = hit.has_value();

  auto clickableId = [&](std::optional<std::size_t> index) -> std::optional<std::uint64_t> {
    if (!index) return std::nullopt;
    const UiElement& e = elements[*index];
    if (e.kind != UiElement::Kind::Button || !e.interactable) return std::nullopt;
    return e.id;
  };
  auto stillClickable = [&](std::uint64_t id) {
    return std::any_of(elements.begin(), elements.end(), [&](const UiElement& e) {
      return e.id == id && e.kind == UiElement::Kind::Button && e.interactable;
    });
  };
  auto release = [&] {
    if (m_pressedId && clickableId(hit) == m_pressedId) out.clicked.push_back(*m_pressedId);
    m_pressedId.reset();
  };

  bool pressed = input.WasPressed(MouseButton::Left);
  bool released = input.WasReleased(MouseButton::Left);
  bool down = input.IsDown(MouseButton::Left);
  // Both edges in one poll: a quick click if the button ended up, or the end
  // of the last press followed by a new one if it ended down.
  if (pressed && released && down) {
    release();
    m_pressedId = clickableId(hit);
  } else {
    if (pressed) m_pressedId = clickableId(hit);
    if (released) release();
  }
  // A button hidden or disabled mid-press lets go without a click.
  if (m_pressedId && !stillClickable(*m_pressedId)) m_pressedId.reset();
  if (m_pressedId && down) out.held.push_back(*m_pressedId);
  if (!down && !released) m_pressedId.reset();
}

}  // namespace fs
