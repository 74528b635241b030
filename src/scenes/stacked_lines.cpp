#include "scenes/stacked_lines.h"

#include "platform/engine/ui_components.h"

namespace scenes {

namespace {

// A line that takes its place in the stack.
fs::RectTransform* ShownLine(fs::SceneObject child) {
  return child.ActiveSelf() ? child.GetComponent<fs::RectTransform>() : nullptr;
}

}  // namespace

void StackedLines::OnEnable() {
  auto* box = Object().GetComponent<fs::RectTransform>();
  if (!box) return;
  // The box and its lines are centred on their pivots.
  if (!m_bottom) m_bottom = box->anchoredPosition.y - box->sizeDelta.y / 2;
  // Two passes over the children rather than a list of them: a panel coming
  // up takes nothing from the heap.
  float height = 2 * padding;
  for (size_t i = 0; i < Object().ChildCount(); ++i)
    if (fs::RectTransform* line = ShownLine(Object().Child(i))) height += line->sizeDelta.y;
  box->sizeDelta.y = height;
  box->anchoredPosition.y = *m_bottom + height / 2;
  // Line positions are from the box's centre.
  float y = height / 2 - padding;
  for (size_t i = 0; i < Object().ChildCount(); ++i) {
    fs::RectTransform* line = ShownLine(Object().Child(i));
    if (!line) continue;
    line->anchoredPosition.y = y - line->sizeDelta.y / 2;
    y -= line->sizeDelta.y;
  }
}

}  // namespace scenes
