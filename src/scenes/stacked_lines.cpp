#include "scenes/stacked_lines.h"

#include <vector>

#include "platform/engine/ui_components.h"

namespace scenes {

void StackedLines::OnEnable() {
  auto* box = Object().GetComponent<fs::RectTransform>();
  if (!box) return;
  // The box and its lines are centred on their pivots.
  if (!m_bottom) m_bottom = box->anchoredPosition.y - box->sizeDelta.y / 2;
  float used = padding;
  std::vector<fs::RectTransform*> shown;
  for (size_t i = 0; i < Object().ChildCount(); ++i) {
    fs::SceneObject child = Object().Child(i);
    auto* line = child.GetComponent<fs::RectTransform>();
    if (line && child.ActiveSelf()) {
      shown.push_back(line);
      used += line->sizeDelta.y;
    }
  }
  used += padding;
  box->sizeDelta.y = used;
  box->anchoredPosition.y = *m_bottom + used / 2;
  // Line positions are from the box's centre.
  float y = used / 2 - padding;
  for (fs::RectTransform* line : shown) {
    line->anchoredPosition.y = y - line->sizeDelta.y / 2;
    y -= line->sizeDelta.y;
  }
}

}  // namespace scenes
