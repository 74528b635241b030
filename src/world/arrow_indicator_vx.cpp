#include "world/arrow_indicator_vx.h"

#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/render_components.h"
#include "platform/engine/ui_components.h"

namespace {

constexpr float kFirstChangeSeconds = 1.5f;
constexpr float kChangePeriodSeconds = 0.8f;
constexpr fs::Color kWhite{1, 1, 1, 1};
constexpr fs::Color kRed{1, 0, 0, 1};

}  // namespace

void ArrowIndicator_VX::Start() {
  Invoke([this] { ArrowColorChange(); }, kFirstChangeSeconds, kChangePeriodSeconds);
  LastChild = int32_t(Object().ChildCount());
}

void ArrowIndicator_VX::ArrowColorChange() {
  // The arrow lit last time goes back to white; at the start of a round that
  // is the last child, counted when the arrows were first seen.
  if (Counter == 0)
    Paint(LastChild - 1, kWhite);
  else if (Counter > 0)
    Paint(Counter - 1, kWhite);
  Paint(Counter, kRed);
  ++Counter;
  if (Counter >= int32_t(Object().ChildCount())) Counter = 0;
}

void ArrowIndicator_VX::Paint(int32_t childIndex, fs::Color color) {
  if (childIndex < 0) return;
  fs::SceneObject arrow = Object().Child(size_t(childIndex));
  if (auto* image = arrow.GetComponent<fs::Image>()) {
    image->color = color;
    return;
  }
  if (auto* renderer = arrow.GetComponent<fs::MeshRenderer>()) {
    // Arrows built from one material would all turn red together; give
    // this one its own copy first.
    if (!renderer->material || renderer->material.use_count() > 1)
      renderer->material = std::make_shared<fs::Material>(renderer->material ? *renderer->material : fs::Material{});
    renderer->material->color = color;
  }
}
