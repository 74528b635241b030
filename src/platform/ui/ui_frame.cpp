#include "platform/ui/ui_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/ui_components.h"

namespace fs {

UiFrame::UiFrame(Engine& engine) : m_engine(engine) {
  // A panel that comes up later in a level should not grow the lists mid-play.
  m_ui.elements.reserve(kUiElementRoom);
  m_ui.buttons.reserve(kUiElementRoom);
  m_elements.reserve(kUiElementRoom);
  m_engine.AddFrameSystem(this, FramePhase::Poll);
}

UiFrame::~UiFrame() { m_engine.RemoveFrameSystem(this); }

void UiFrame::SetInput(const InputState& input, Vec2 windowPx) {
  m_input = &input;
  m_windowPx = windowPx;
}

void UiFrame::Press(std::string objectName) { m_presses.push_back(std::move(objectName)); }

const std::vector<UiElement>& UiFrame::Compose(Vec2 canvas) {
  // Into last frame's lists, element by element, so texts keep their buffers.
  m_canvas = canvas;
  CollectSceneUi(m_engine, canvas, m_ui);
  m_elements.assign(m_ui.elements.begin(), m_ui.elements.end());
  for (UiOverlay* overlay : m_overlays) overlay->AddElements(m_engine, m_ui, m_elements, canvas);
  if (m_focus) {
    // Scene buttons are numbered afresh every frame: follow the object.
    const bool byObject = !(m_focusObject == ObjectId{});
    const auto it = std::find_if(m_elements.begin(), m_elements.end(), [&](const UiElement& e) {
      return e.kind == UiElement::Kind::Button && (byObject ? e.object == m_focusObject : e.id == *m_focus);
    });
    if (it != m_elements.end()) m_focus = it->id;
    if (it == m_elements.end() || !it->interactable) {
      m_focus.reset();
      m_focusObject = {};
    } else if (m_keys && m_navigation) {
      // Not while the keys drive (or a rebinding waits for its key): the
      // focus is kept for when they move between buttons again.
      // An outline just outside the button, over everything, taking no input.
      const Rect r = it->screenRect;
      constexpr float t = 5;
      const Rect bars[] = {{r.x - t, r.y - t, r.width + 2 * t, t},
                           {r.x - t, r.y + r.height, r.width + 2 * t, t},
                           {r.x - t, r.y, t, r.height},
                           {r.x + r.width, r.y, t, r.height}};
      for (const Rect& bar : bars) {
        UiElement e;
        e.kind = UiElement::Kind::Image;
        e.screenRect = bar;
        e.color = {1.0f, 0.85f, 0.2f, 1.0f};
        e.order = 1 << 30;
        m_elements.push_back(e);
      }
    }
  }
  return m_elements;
}

ObjectId UiFrame::FocusedObject() const {
  if (!m_focus) return {};
  for (const UiElement& e : m_elements)
    if (e.id == *m_focus) return e.object;
  return {};
}

bool UiFrame::Focusable(std::size_t index) const {
  const UiElement& e = m_elements[index];
  if (e.kind != UiElement::Kind::Button || !e.interactable || e.holdWhileUnder ||
      e.keyNavigation == KeyNavigation::Skip)
    return false;
  // Only what a click at its middle would reach: nothing in front takes it.
  const Vec2 middle{e.screenRect.x + e.screenRect.width / 2, e.screenRect.y + e.screenRect.height / 2};
  for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
    const UiElement& top = m_elements[*it];
    if ((top.kind == UiElement::Kind::Button || top.blocksInput) && top.screenRect.Contains(middle)) return *it == index;
  }
  return false;
}

std::optional<std::size_t> UiFrame::StartingFocus() const {
  // The screen's own first button if it names one, else the button nearest
  // the middle of the screen, where a menu's main choice sits.
  const Vec2 centre = m_canvas * 0.5f;
  std::optional<std::size_t> best;
  float bestScore = 0;
  bool bestFirst = false;
  for (std::size_t i = 0; i < m_elements.size(); ++i) {
    if (!Focusable(i) || m_elements[i].keyNavigation == KeyNavigation::NeverFirst) continue;
    const Rect& r = m_elements[i].screenRect;
    const Vec2 d = Vec2{r.x + r.width / 2, r.y + r.height / 2} - centre;
    const float score = d.x * d.x + d.y * d.y;
    const bool first = m_elements[i].keyNavigation == KeyNavigation::First;
    if (!best || (first && !bestFirst) || (first == bestFirst && score < bestScore)) {
      best = i;
      bestScore = score;
      bestFirst = first;
    }
  }
  return best;
}

std::optional<std::size_t> UiFrame::BackButton() const {
  // The topmost: a pop-up's way back before the screen's under it (which
  // the pop-up covers, so it is not focusable anyway).
  for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
    if (m_elements[*it].goesBack && Focusable(*it)) return *it;
  return std::nullopt;
}

void UiFrame::Navigate(const InputState& input) {
  const GamepadState& pad = input.gamepad;
  auto padPressed = [&](GamepadButton b) { return pad.connected && pad.WasPressed(b); };
  const int stickX = !pad.connected ? 0 : pad.Axis(GamepadAxis::LeftX) > 0.5f ? 1 : pad.Axis(GamepadAxis::LeftX) < -0.5f ? -1 : 0;
  const int stickY = !pad.connected ? 0 : pad.Axis(GamepadAxis::LeftY) > 0.5f ? 1 : pad.Axis(GamepadAxis::LeftY) < -0.5f ? -1 : 0;
  int dx = 0, dy = 0;
  if (padPressed(GamepadButton::DpadLeft) || input.WasPressed(Key::Left) || (stickX < 0 && m_stickX >= 0)) dx = -1;
  if (padPressed(GamepadButton::DpadRight) || input.WasPressed(Key::Right) || (stickX > 0 && m_stickX <= 0)) dx = 1;
  if (padPressed(GamepadButton::DpadUp) || input.WasPressed(Key::Up) || (stickY < 0 && m_stickY >= 0)) dy = -1;
  if (padPressed(GamepadButton::DpadDown) || input.WasPressed(Key::Down) || (stickY > 0 && m_stickY <= 0)) dy = 1;
  m_stickX = stickX;
  m_stickY = stickY;
  const bool activate = padPressed(GamepadButton::A) || input.WasPressed(Key::Enter);
  const bool back = padPressed(GamepadButton::B) || input.WasPressed(Key::Escape);
  // A pointer in use takes over from the focus.
  const bool mouseMoved = input.mouseSeen && (input.mousePositionPx.x != m_lastMousePx.x ||
                                               input.mousePositionPx.y != m_lastMousePx.y);
  m_lastMousePx = input.mousePositionPx;
  if (input.WasPressed(MouseButton::Left) || !input.fingers.empty() || mouseMoved) {
    m_focus.reset();
    m_focusObject = {};
    m_keys = false;
  }
  if (dx || dy || activate || back) m_keys = true;
  if (!m_keys) return;

  DrawOrder(m_elements, m_order);
  if (back) {
    if (std::optional<std::size_t> button = BackButton()) {
      m_last.clicked.push_back(m_elements[*button].id);
      m_backTaken = true;
      // The screen changes: its next one starts from its own first button.
      FocusOn(std::nullopt);
    }
    return;
  }
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < m_elements.size(); ++i)
    if (m_focus && m_elements[i].id == *m_focus && Focusable(i)) current = i;
  auto middle = [&](std::size_t i) {
    const Rect& r = m_elements[i].screenRect;
    return Vec2{r.x + r.width / 2, r.y + r.height / 2};
  };
  if (!current) {
    // A new screen, or the first press: the focus shows where it starts,
    // without moving or pressing yet.
    FocusOn(StartingFocus());
    return;
  }
  if (activate) {
    m_last.clicked.push_back(*m_focus);
    return;
  }
  if (!dx && !dy) return;
  // The nearest button that way, straight ahead counting more than off to the side.
  const Vec2 from = middle(*current);
  std::optional<std::size_t> best;
  float bestScore = 0;
  for (std::size_t i = 0; i < m_elements.size(); ++i) {
    if (i == *current || !Focusable(i)) continue;
    const Vec2 d = middle(i) - from;
    const float along = d.x * float(dx) + d.y * float(dy);
    if (along <= 1) continue;
    const float across = dx ? std::fabs(d.y) : std::fabs(d.x);
    const float score = along + 2 * across;
    if (!best || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  if (best) FocusOn(best);
}

void UiFrame::FocusOn(std::optional<std::size_t> index) {
  m_focus.reset();
  m_focusObject = {};
  if (!index) return;
  m_focus = m_elements[*index].id;
  m_focusObject = m_elements[*index].object;
}

void UiFrame::FrameStep(float, float) {
  // The buttons were collected when the clicked frame was drawn; a button
  // whose object has gone since is a dead handle and presses nothing.
  m_backTaken = false;
  if (m_navigation && m_input) {
    Navigate(*m_input);
  } else {
    m_stickX = m_stickY = 0;
  }
  ApplyUiClicks(m_ui, m_last);
  std::vector<std::string> presses;
  presses.swap(m_presses);
  for (const std::string& name : presses) {
    auto* button = m_engine.Find(name).GetComponent<Button>();
    if (!button || !button->Click()) std::fprintf(stderr, "farestage: --press: no shown button %s\n", name.c_str());
  }
  if (m_input) {
    const UiFrameInput frame{m_last, *m_input, m_windowPx, m_backTaken};
    for (UiOverlay* overlay : m_overlays) overlay->Input(m_engine, frame);
  }
  // Each click is pressed once, even if a frame passes without a draw.
  m_last.clicked.clear();
  m_input = nullptr;
}

}  // namespace fs
