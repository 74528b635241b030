#include "platform/ui/screen_fade.h"

#include <algorithm>

namespace fs {

namespace {

// Drawn over the scene's UI and the driving controls, under the stand-in
// advertisements, the focus outline and the saves' notice.
constexpr int kFadeOrder = (1 << 19) + 1;

bool FillsCanvas(const UiElement& e, Vec2 canvas) {
  const Rect& r = e.screenRect;
  return e.kind == UiElement::Kind::Image && e.color.a >= 0.9f && e.fillAmount >= 1 && !e.fillRadial &&
         r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= canvas.x - 0.5f && r.y + r.height >= canvas.y - 0.5f;
}

}  // namespace

void ScreenFade::AddElements(Engine& engine, const SceneUi& ui, std::vector<UiElement>& out, Vec2 canvas) {
  Screen now;
  now.scene = engine.ActiveSceneIndex();
  // The scene's elements come in drawing order: the last full-screen panel
  // is the one seen.
  for (const UiElement& e : ui.elements)
    if (FillsCanvas(e, canvas)) now.panel = e.object;
  const double t = engine.GetTime().RealTime();
  if (!m_started || !(now == m_screen)) {
    m_started = true;
    m_screen = now;
    m_cutAt = t;
  }
  const float left = 1.0f - float(std::clamp((t - m_cutAt) / kSeconds, 0.0, 1.0));
  // Eased: most of the picture is back well before the end.
  m_opacity = left * left;
  if (m_opacity <= 0) return;
  UiElement veil;
  veil.kind = UiElement::Kind::Image;
  veil.screenRect = {0, 0, canvas.x, canvas.y};
  veil.color = {0, 0, 0, m_opacity};
  veil.order = kFadeOrder;
  out.push_back(veil);
}

}  // namespace fs
