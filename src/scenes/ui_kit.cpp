/*
 * Builds UI objects in code: each maker creates a scene object, lays it out through Place, then
 * adds the image, text or button it needs and returns the object. Compound widgets nest simpler
 * ones, so a button's label and a coin's discs are child objects. The remaining helpers take a
 * finished object, to set a button's key navigation or back flag or to find its text.
 */
#include "scenes/ui_kit.h"

namespace scenes {

fs::RectTransform* Place(fs::SceneObject object, const UiRect& rect) {
  auto* rt = object.GetComponent<fs::RectTransform>();
  // An existing transform is reused, so calling this again on an object moves it rather than
  // adding a second one.
  if (!rt) rt = object.AddComponent<fs::RectTransform>();
  if (!rt) return nullptr;
  rt->anchorMin = rect.anchorMin;
  rt->anchorMax = rect.anchorMax;
  rt->anchoredPosition = rect.position;
  rt->sizeDelta = rect.size;
  return rt;
}

fs::SceneObject MakeCanvas(fs::Engine& engine, std::string name) {
  fs::SceneObject canvas = engine.CreateObject(std::move(name));
  Place(canvas, UiRect::Full());
  return canvas;
}

fs::SceneObject MakePanel(fs::Engine& engine, fs::SceneObject parent, std::string name, const UiRect& rect,
                          fs::Color background, bool blocksInput) {
  fs::SceneObject panel = engine.CreateObject(std::move(name), parent);
  Place(panel, rect);
  auto* image = panel.AddComponent<fs::Image>();
  image->color = background;
  image->raycastTarget = blocksInput;
  return panel;
}

fs::SceneObject MakeImage(fs::Engine& engine, fs::SceneObject parent, std::string name, const UiRect& rect,
                          fs::Color color) {
  fs::SceneObject object = engine.CreateObject(std::move(name), parent);
  Place(object, rect);
  object.AddComponent<fs::Image>()->color = color;
  return object;
}

fs::SceneObject MakeText(fs::Engine& engine, fs::SceneObject parent, std::string name, const UiRect& rect,
                         std::string text, float fontSize, fs::Color color, fs::TextAlign align) {
  fs::SceneObject object = engine.CreateObject(std::move(name), parent);
  Place(object, rect);
  auto* t = object.AddComponent<fs::Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = align;
  return object;
}

fs::SceneObject MakeButton(fs::Engine& engine, fs::SceneObject parent, std::string name, const UiRect& rect,
                           std::string label, std::function<void()> onClick, fs::Color color, float fontSize) {
  // Built before name is moved into CreateObject, which may leave it empty.
  std::string labelName = name + "Text";
  fs::SceneObject object = engine.CreateObject(std::move(name), parent);
  Place(object, rect);
  object.AddComponent<fs::Image>()->color = color;
  auto* button = object.AddComponent<fs::Button>();
  // An empty std::function is not registered, since calling one throws std::bad_function_call.
  if (onClick) button->AddListener(std::move(onClick));
  // With an empty label no child is made, so LabelOf has no text from here to find.
  if (!label.empty())
    MakeText(engine, object, std::move(labelName), UiRect::Full(), std::move(label), fontSize, colors::kDarkText);
  return object;
}

fs::SceneObject MakeCoinIcon(fs::Engine& engine, fs::SceneObject parent, std::string name, const UiRect& rect) {
  const std::string base = name;
  auto round = [&](fs::SceneObject under, std::string n, const UiRect& r, fs::Color c) {
    fs::SceneObject o = MakeImage(engine, under, std::move(n), r, c);
    o.GetComponent<fs::Image>()->fillMethod = fs::FillMethod::Radial;
    return o;
  };
  fs::SceneObject coin = round(parent, std::move(name), rect, colors::kCoin);
  // Both inner discs scale from rect.size alone, not from the anchors. For a size of 100 the face
  // is 72 across and the shine 28, set 10 off centre on each axis; it reaches about 28 from the
  // centre, inside the face's radius of 36.
  const fs::Vec2 size = rect.size;
  fs::SceneObject face = round(coin, base + "Face", UiRect::Centre({0, 0}, size * 0.72f), colors::kCoinFace);
  round(face, base + "Shine", UiRect::Centre({-size.x * 0.1f, size.y * 0.1f}, size * 0.28f), {1, 0.95f, 0.7f, 1});
  return coin;
}

// Returns the object it was given, button or not, so the call can wrap a maker directly.
fs::SceneObject KeyRole(fs::SceneObject object, fs::KeyNavigation role) {
  if (auto* button = object.GetComponent<fs::Button>()) button->keyNavigation = role;
  return object;
}

fs::SceneObject GoesBack(fs::SceneObject object) {
  if (auto* button = object.GetComponent<fs::Button>()) button->goesBack = true;
  return object;
}

fs::Text* LabelOf(fs::SceneObject object) {
  if (auto* t = object.GetComponent<fs::Text>()) return t;
  // Inactive children count too, so a label can be changed while it is hidden.
  return object.GetComponentInChildren<fs::Text>(/*includeInactive=*/true);
}

}  // namespace scenes
