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
};

}  // namespace fs
