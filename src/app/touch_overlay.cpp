#include "app/touch_overlay.h"

#include "platform/engine/engine.h"
#include "platform/ui/ui_input_router.h"

namespace app {

namespace {

// Where a later element takes every click over the pad, the pad cannot be
// pressed and gets no control.
bool Covered(const std::vector<fs::UiElement>& elements, const std::vector<std::size_t>& order, std::size_t rank) {
  const fs::Rect& pad = elements[order[rank]].screenRect;
  for (std::size_t k = rank + 1; k < order.size(); ++k) {
    const fs::UiElement& e = elements[order[k]];
    if (!(e.blocksInput || e.kind == fs::UiElement::Kind::Button)) continue;
    const fs::Rect& r = e.screenRect;
    if (r.x <= pad.x && r.y <= pad.y && r.x + r.width >= pad.x + pad.width && r.y + r.height >= pad.y + pad.height)
      return true;
  }
  return false;
}

}  // namespace

void AddTouchControls(fs::Engine& engine, const fs::SceneUi& ui, std::vector<fs::UiElement>& out) {
  const std::vector<std::size_t> order = fs::DrawOrder(ui.elements);
  // Above the scene's UI, below the advertisement placeholders.
  const int controlOrder = 1 << 19;
  const struct {
    uint64_t id;
    const char* pad;
  } controls[] = {{kIdAccelerate, "Accelerate"}, {kIdBrake, "Brake"},          {kIdLeft, "SteerLeft"},
                  {kIdRight, "SteerRight"},      {kIdWheel, "SteeringWheel"}};
  for (const auto& control : controls) {
    fs::SceneObject pad = engine.Find(control.pad);
    if (!pad.IsAlive()) continue;
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
      const fs::UiElement& e = ui.elements[order[rank]];
      if (!(e.object == pad.Id()) || e.kind == fs::UiElement::Kind::Text) continue;
      if (Covered(ui.elements, order, rank)) break;
      fs::UiElement area;
      area.kind = fs::UiElement::Kind::Button;
      area.id = control.id;
      // Named after its pad, so checks read it as the pad the player sees.
      area.object = pad.Id();
      area.screenRect = e.screenRect;
      area.color = {0, 0, 0, 0};
      area.order = controlOrder;
      out.push_back(area);
      break;
    }
  }
}

}  // namespace app
