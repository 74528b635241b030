#include "platform/ui/ui_frame.h"

#include <cstdio>

#include "platform/engine/ui_components.h"

namespace fs {

UiFrame::UiFrame(Engine& engine) : m_engine(engine) { m_engine.AddFrameSystem(this, FramePhase::Poll); }

UiFrame::~UiFrame() { m_engine.RemoveFrameSystem(this); }

void UiFrame::SetInput(const InputState& input, Vec2 windowPx) {
  m_input = &input;
  m_windowPx = windowPx;
}

void UiFrame::Press(std::string objectName) { m_presses.push_back(std::move(objectName)); }

const std::vector<UiElement>& UiFrame::Compose(Vec2 canvas) {
  // Into last frame's lists, element by element, so texts keep their buffers.
  CollectSceneUi(m_engine, canvas, m_ui);
  m_elements.assign(m_ui.elements.begin(), m_ui.elements.end());
  for (UiOverlay* overlay : m_overlays) overlay->AddElements(m_engine, m_ui, m_elements, canvas);
  return m_elements;
}

void UiFrame::FrameStep(float, float) {
  // The buttons were collected when the clicked frame was drawn; a button
  // whose object has gone since is a dead handle and presses nothing.
  ApplyUiClicks(m_ui, m_last);
  std::vector<std::string> presses;
  presses.swap(m_presses);
  for (const std::string& name : presses) {
    auto* button = m_engine.Find(name).GetComponent<Button>();
    if (!button || !button->Click()) std::fprintf(stderr, "farestage: --press: no shown button %s\n", name.c_str());
  }
  if (m_input) {
    const UiFrameInput frame{m_last, *m_input, m_windowPx};
    for (UiOverlay* overlay : m_overlays) overlay->Input(m_engine, frame);
  }
  // Each click is pressed once, even if a frame passes without a draw.
  m_last.clicked.clear();
  m_input = nullptr;
}

}  // namespace fs
