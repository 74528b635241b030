#pragma once
// UiFrame: the window's UI as part of the engine's frame. The front end
// hands it each frame's input before Engine::Frame and the painter's
// interaction after drawing; in the frame's poll step (FramePhase::Poll) it
// presses the scene buttons clicked in the last drawn frame, then lets each
// overlay read the input. So every click handler runs inside Frame, at the
// place engine.h gives the platform's events, never between frames.
//
// Overlays are what the front end draws over the scene's own UI and that
// read the player's input directly: the stand-in ad network's placeholders,
// the driving pads. They are not owned and must outlive the UiFrame.
// Main thread; one per engine, made after it and ended before it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/input_state.h"
#include "platform/ui/scene_ui.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_input_router.h"

namespace fs {

// The input a frame's overlays read: the clicks and holds of the last drawn
// frame, this frame's polled input and the window's size in pixels.
struct UiFrameInput {
  const UiInteraction& last;
  const InputState& input;
  Vec2 windowPx;
  // This frame's Escape or pad B already went back on the screen (pressed
  // its back button): nothing else should act on that press.
  bool backTaken = false;
};

class UiOverlay {
 public:
  virtual ~UiOverlay() = default;
  // In the frame's poll step, after the scene's clicks.
  virtual void Input(Engine& engine, const UiFrameInput& frame) = 0;
  // After the frame: what to draw over `ui` (this frame's scene UI).
  virtual void AddElements(Engine& engine, const SceneUi& ui, std::vector<UiElement>& out, Vec2 canvas) = 0;
};

class UiFrame final : public FrameSystem {
 public:
  explicit UiFrame(Engine& engine);
  ~UiFrame() override;
  UiFrame(const UiFrame&) = delete;
  UiFrame& operator=(const UiFrame&) = delete;

  // Input and draw in the order added.
  void AddOverlay(UiOverlay* overlay) { m_overlays.push_back(overlay); }
  // Before Frame(): this frame's polled input (kept by reference until the
  // frame has run).
  void SetInput(const InputState& input, Vec2 windowPx);
  // Presses the button of the shown object of that name in the next poll
  // step, as a click on it would (the developer's --press). A missing,
  // hidden or refusing button is reported on standard error.
  void Press(std::string objectName);
  // After Frame(): the scene's UI and the overlays', to draw.
  const std::vector<UiElement>& Compose(Vec2 canvas);
  // What the painter made of the composed elements.
  void Drawn(UiInteraction interaction) { m_last = std::move(interaction); }
  // The same, for a painter that fills it in place (no allocation).
  UiInteraction& DrawnInteraction() { return m_last; }

  // Moving between the shown buttons with the pad's d-pad or left stick
  // (or the arrow keys), pressing the one in focus with A (or Enter) and
  // going back with B (or Escape: the screen's Button::goesBack button),
  // for playing without a pointer. The front end turns it off while those
  // inputs drive. The focused button is outlined only while the keys or the
  // pad move between buttons: not while they drive, and the mouse or a
  // finger hides it; once keys are in use each new screen starts with its
  // first button in focus.
  void SetNavigation(bool enabled) { m_navigation = enabled; }
  // The button in focus, if any (an element id of the last composed frame).
  [[nodiscard]] std::optional<std::uint64_t> Focused() const { return m_focus; }
  // The scene object of the focused button; null when none or not a scene's.
  [[nodiscard]] ObjectId FocusedObject() const;

  void FrameStep(float gameDelta, float realDelta) override;

 private:
  Engine& m_engine;
  std::vector<UiOverlay*> m_overlays;
  const InputState* m_input = nullptr;
  Vec2 m_windowPx;
  SceneUi m_ui;
  std::vector<UiElement> m_elements;
  UiInteraction m_last;
  std::vector<std::string> m_presses;

  void Navigate(const InputState& input);
  [[nodiscard]] bool Focusable(std::size_t index) const;
  [[nodiscard]] std::optional<std::size_t> StartingFocus() const;
  [[nodiscard]] std::optional<std::size_t> BackButton() const;
  void FocusOn(std::optional<std::size_t> index);
  bool m_navigation = false;
  // The player moves with keys or pad (not a pointer) now.
  bool m_keys = false;
  bool m_backTaken = false;
  Vec2 m_lastMousePx;
  std::optional<std::uint64_t> m_focus;
  ObjectId m_focusObject;  // null for the front end's own buttons
  // The left stick's direction last frame, so a push moves the focus once.
  int m_stickX = 0, m_stickY = 0;
  std::vector<std::size_t> m_order;
  Vec2 m_canvas{1280, 720};
};

}  // namespace fs
