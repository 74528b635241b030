#include "platform/ui/ui_input_router.h"

#include <algorithm>

namespace fs {

std::vector<std::size_t> DrawOrder(const std::vector<UiElement>& elements) {
  std::vector<std::size_t> order;
  DrawOrder(elements, order);
  return order;
}

void DrawOrder(const std::vector<UiElement>& elements, std::vector<std::size_t>& order) {
  // Room for a busy screen from the first call: a panel that comes up later
  // in a level should not grow the list mid-play.
  if (order.capacity() < elements.size()) order.reserve(std::max(elements.size() * 2, kUiElementRoom));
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

std::optional<Vec2> HeldAt(const UiInteraction& ui, std::uint64_t id) {
  for (const PointerHold& h : ui.holds)
    if (h.id == id) return h.pointerPx;
  return std::nullopt;
}

UiInputRouter::Capture& UiInputRouter::CaptureOf(std::int64_t pointer) {
  for (Capture& c : m_captures)
    if (c.pointer == pointer) return c;
  Capture& c = m_captures.emplace_back();
  c.pointer = pointer;
  return c;
}

void UiInputRouter::RoutePointer(const std::vector<UiElement>& elements, const UiScale& scale, std::int64_t pointer,
                                 Vec2 at, bool pressed, bool released, bool down, UiInteraction& out) {
  Capture& capture = CaptureOf(pointer);
  capture.seen = true;
  std::optional<std::size_t> hit = TopHit(elements, m_order, at, scale);
  if (pointer == kMouse) out.pointerOverUi = hit.has_value();

  auto clickableId = [&](std::optional<std::size_t> index) -> std::optional<std::uint64_t> {
    if (!index) return std::nullopt;
    const UiElement& e = elements[*index];
    if (e.kind != UiElement::Kind::Button || !e.interactable || e.holdWhileUnder) return std::nullopt;
    return e.id;
  };
  auto stillClickable = [&](std::uint64_t id) {
    return std::any_of(elements.begin(), elements.end(), [&](const UiElement& e) {
      return e.id == id && e.kind == UiElement::Kind::Button && e.interactable;
    });
  };
  auto release = [&] {
    if (capture.pressedId && clickableId(hit) == capture.pressedId) out.clicked.push_back(*capture.pressedId);
    capture.pressedId.reset();
  };
  auto hold = [&](std::uint64_t id) {
    // Two fingers on one pad hold it once.
    if (std::find(out.held.begin(), out.held.end(), id) != out.held.end()) return;
    out.held.push_back(id);
    out.holds.push_back({id, at});
  };

  // Both edges in one poll: a quick click if the button ended up, or the end
  // of the last press followed by a new one if it ended down.
  if (pressed && released && down) {
    release();
    capture.pressedId = clickableId(hit);
  } else {
    if (pressed) capture.pressedId = clickableId(hit);
    if (released) release();
  }
  // A button hidden or disabled mid-press lets go without a click.
  if (capture.pressedId && !stillClickable(*capture.pressedId)) capture.pressedId.reset();
  if (capture.pressedId && down) hold(*capture.pressedId);
  if (!down && !released) capture.pressedId.reset();
  // A pad answers to whatever pointer is down over it now, whether it was
  // pressed there or slid onto it.
  if (down && hit) {
    const UiElement& e = elements[*hit];
    if (e.holdWhileUnder && e.kind == UiElement::Kind::Button && e.interactable) hold(e.id);
  }
}

void UiInputRouter::Route(const std::vector<UiElement>& elements, const InputState& input, const UiScale& scale,
                          UiInteraction& out) {
  out.clicked.clear();
  out.held.clear();
  out.holds.clear();
  out.pointerOverUi = false;
  DrawOrder(elements, m_order);
  for (Capture& c : m_captures) c.seen = false;
  RoutePointer(elements, scale, kMouse, input.mousePositionPx, input.WasPressed(MouseButton::Left),
               input.WasReleased(MouseButton::Left), input.IsDown(MouseButton::Left), out);
  for (const Finger& f : input.fingers)
    RoutePointer(elements, scale, f.id, f.positionPx, f.pressed, f.released, f.down, out);
  // A finger that is gone without a lift (the touch device vanished) holds nothing.
  std::erase_if(m_captures, [](const Capture& c) { return !c.seen; });
}

}  // namespace fs
