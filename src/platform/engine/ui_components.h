#pragma once
// User-interface data on scene objects: rectangle transforms anchored to the
// screen, images, texts and buttons. The UI layer draws them over the 3D view
// (nothing is drawn headless) and calls Button::Click when one is pressed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/text_align.h"

namespace fs {

// Positions in reference pixels of a 1280x720 screen; the UI layer scales.
class RectTransform : public Component {
 public:
  std::string_view TypeName() const override { return "RectTransform"; }
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  // False: the object and everything under it stay shown (the game's state
  // sees no change) but are left out of the picture and out of reach of
  // pointers and keys, as a view's own choice.
  bool drawn = true;
};

// A picture, drawn as a coloured rectangle when it has no pixels.
struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, may be empty
  uint64_t serial = 0;        // lets the renderer cache its texture
};
using SpritePtr = std::shared_ptr<const Sprite>;

enum class FillMethod { None, Horizontal, Radial };

class Image : public Component {
 public:
  std::string_view TypeName() const override { return "Image"; }
  Color color;
  SpritePtr sprite;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f;
  // Catches clicks so that what lies behind it gets none (pop-up backgrounds).
  bool raycastTarget = false;
};


class Text : public Component {
 public:
  std::string_view TypeName() const override { return "Text"; }
  std::string text;
  Color color{0, 0, 0, 1};
  float fontSize = 24;
  TextAlign alignment = TextAlign::MiddleCenter;
};

// How the keys and the pad treat a button when they move between a
// screen's buttons instead of a pointer.
enum class KeyNavigation : uint8_t {
  Normal,
  // Where the focus starts on the screen (else the button nearest its middle).
  First,
  // Never takes the focus: the driving screen's own buttons, which keys and
  // pad reach through their bindings.
  Skip,
  // Reached by moving the focus, never where it starts, even while the
  // screen's main choice is still on its way in (a side action such as
  // Watch replay beside a sliding offer).
  NeverFirst,
};

class Button : public Component {
 public:
  std::string_view TypeName() const override { return "Button"; }
  bool interactable = true;
  KeyNavigation keyNavigation = KeyNavigation::Normal;
  // The screen's way back: Escape and the pad's B press it.
  bool goesBack = false;
  void AddListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
  void RemoveAllListeners() { m_listeners.clear(); }
  size_t ListenerCount() const { return m_listeners.size(); }
  // A press: runs the listeners when the button is shown and interactable.
  // Returns whether it was pressed.
  bool Click();

 private:
  std::vector<std::function<void()>> m_listeners;
};

}  // namespace fs
