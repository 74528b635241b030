/*
 * Walks the scene hierarchy depth first, turning anchored rects into top-left canvas rects and
 * emitting painter elements as it goes. One running counter supplies the orders, so whatever is
 * visited later is drawn on top. Clicks return as ids that index the button list built by the same
 * walk, so they must be applied to the SceneUi whose elements were drawn.
 */
#include "platform/ui/scene_ui.h"

namespace fs {

namespace {

// A rect in y-up canvas units: (x, y) is the lower-left corner.
struct UpRect {
  float x, y, w, h;
};

// The size is the anchor span plus sizeDelta, so equal anchors give a fixed size and spread ones
// stretch with the parent. In a parent 1280 wide at x 0, anchors 0 and 1 with sizeDelta -40, pivot
// 0.5 and no offset give w = 1240, px = 640 and x = 20.
UpRect Resolve(const RectTransform& rt, UpRect parent) {
  float ax0 = parent.x + parent.w * rt.anchorMin.x, ay0 = parent.y + parent.h * rt.anchorMin.y;
  float ax1 = parent.x + parent.w * rt.anchorMax.x, ay1 = parent.y + parent.h * rt.anchorMax.y;
  float w = (ax1 - ax0) + rt.sizeDelta.x, h = (ay1 - ay0) + rt.sizeDelta.y;
  float px = ax0 + (ax1 - ax0) * rt.pivot.x + rt.anchoredPosition.x;
  float py = ay0 + (ay1 - ay0) * rt.pivot.y + rt.anchoredPosition.y;
  return {px - w * rt.pivot.x, py - h * rt.pivot.y, w, h};
}

Rect ToScreen(UpRect r, Vec2 canvas) { return Rect{r.x, canvas.y - (r.y + r.h), r.w, r.h}; }

// The next element slot of `out`, at its defaults; a slot reused from an
// earlier frame keeps its text's buffer.
UiElement& Next(SceneUi& out, size_t& used) {
  // Growing the list can move its elements, so the returned reference holds only until the next
  // call.
  if (used == out.elements.size()) out.elements.emplace_back();
  UiElement& e = out.elements[used++];
  std::string text = std::move(e.text);
  e = UiElement{};
  text.clear();
  e.text = std::move(text);
  return e;
}

// An inactive or undrawn object drops its whole subtree; one without a RectTransform draws nothing
// itself and hands its parent's rect on to its children.
void Walk(SceneObject o, UpRect parent, Vec2 canvas, int& order, SceneUi& out, size_t& used) {
  if (!o.ActiveInHierarchy()) return;
  UpRect rect = parent;
  if (auto* rt = o.GetComponent<RectTransform>()) {
    if (!rt->drawn) return;
    rect = Resolve(*rt, parent);
    // Scale pulses and shakes work on the local scale: grow or shrink the
    // rect about its pivot (children then lay out in the scaled rect).
    Vec3 scale = o.LocalScale();
    // With x 100, width 200, pivot 0.5 and scale 1.5, the pivot stays at 200 while the width
    // becomes 300 and x 50.
    if (scale.x != 1 || scale.y != 1) {
      float px = rect.x + rect.w * rt->pivot.x, py = rect.y + rect.h * rt->pivot.y;
      rect.w *= scale.x;
      rect.h *= scale.y;
      rect.x = px - rect.w * rt->pivot.x;
      rect.y = py - rect.h * rt->pivot.y;
    }
    Rect screen = ToScreen(rect, canvas);
    auto* button = o.GetComponent<Button>();
    auto* image = o.GetComponent<Image>();
    auto* text = o.GetComponent<Text>();
    // An enabled button absorbs its image into one element, taking only the colour; with the
    // button disabled, the image is emitted on its own.
    if (button && button->IsActiveAndEnabled()) {
      UiElement& e = Next(out, used);
      e.kind = UiElement::Kind::Button;
      e.object = o.Id();
      e.screenRect = screen;
      e.color = image && image->IsActiveAndEnabled() ? image->color : Color{0.9f, 0.9f, 0.9f, 1};
      e.interactable = button->interactable;
      e.keyNavigation = button->keyNavigation;
      e.goesBack = button->goesBack;
      e.order = order++;
      out.buttons.emplace_back(button);
      // Taken after the append, so ids start at 1 and 0 is left to mean no button.
      e.id = out.buttons.size();
    } else if (image && image->IsActiveAndEnabled()) {
      UiElement& e = Next(out, used);
      e.kind = UiElement::Kind::Image;
      e.object = o.Id();
      e.screenRect = screen;
      e.color = image->color;
      e.fillAmount = image->fillMethod == FillMethod::None ? 1.0f : image->fillAmount;
      e.fillRadial = image->fillMethod == FillMethod::Radial;
      e.blocksInput = image->raycastTarget;
      e.order = order++;
    }
    // A separate element with a later order, so a label lies over its own button or image.
    if (text && text->IsActiveAndEnabled() && !text->text.empty()) {
      UiElement& e = Next(out, used);
      e.kind = UiElement::Kind::Text;
      e.object = o.Id();
      e.screenRect = screen;
      // The painter draws a text element in its colour.
      e.color = text->color;
      e.text.assign(text->text);
      e.textColor = text->color;
      e.fontSizePx = text->fontSize;
      e.textAlign = text->alignment;
      e.order = order++;
    }
  }
  for (size_t i = 0, n = o.ChildCount(); i < n; ++i) Walk(o.Child(i), rect, canvas, order, out, used);
}

}  // namespace

SceneUi CollectSceneUi(Engine& engine, Vec2 canvasSize) {
  SceneUi out;
  CollectSceneUi(engine, canvasSize, out);
  return out;
}

void CollectSceneUi(Engine& engine, Vec2 canvasSize, SceneUi& out) {
  // The elements are left in place for Next to reuse; the buttons restart because ids are numbered
  // afresh.
  out.buttons.clear();
  size_t used = 0;
  int order = 0;
  UpRect canvas{0, 0, canvasSize.x, canvasSize.y};
  // The persistent managers' pop-ups (no-internet, the advertisement notice)
  // lie over whatever scene is loaded: draw them last.
  for (bool persistent : {false, true})
    for (size_t i = 0, n = engine.RootCount(); i < n; ++i) {
      SceneObject root = engine.Root(i);
      if (root.IsPersistent() == persistent) Walk(root, canvas, canvasSize, order, out, used);
    }
  // Drops slots left over from an earlier, longer frame.
  out.elements.resize(used);
}

int ApplyUiClicks(const SceneUi& ui, const UiInteraction& interaction) {
  int pressed = 0;
  for (uint64_t id : interaction.clicked) {
    if (id == 0 || id > ui.buttons.size()) continue;
    if (Button* b = ui.buttons[id - 1].Get())
      if (b->Click()) ++pressed;
  }
  return pressed;
}

// The chain is gathered from the object up and resolved from the root down, since each rect needs
// its parent's. Local scale and visibility play no part, and a dead object yields the whole
// canvas.
Rect CanvasRectOf(SceneObject object, Vec2 canvasSize) {
  std::vector<SceneObject> chain;
  for (SceneObject o = object; o.IsAlive(); o = o.Parent()) chain.push_back(o);
  UpRect rect{0, 0, canvasSize.x, canvasSize.y};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (auto* rt = it->GetComponent<RectTransform>()) rect = Resolve(*rt, rect);
  return ToScreen(rect, canvasSize);
}

}  // namespace fs
