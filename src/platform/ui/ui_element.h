#pragma once
// One thing the UI draws this frame, as plain data filled by the engine from
// its image, text and button components. Rects are in canvas units: the
// 1280 x 720 reference layout, scaled to the window by UiScale.

#include <cstdint>
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/object_id.h"
#include "platform/engine/text_align.h"
#include "platform/engine/ui_components.h"

namespace fs {

struct Rect {
  float x = 0, y = 0;  // top-left corner
  float width = 0, height = 0;
  [[nodiscard]] bool Contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  constexpr bool operator==(const Rect&) const = default;
};


struct UiElement {
  enum class Kind : std::uint8_t { Image, Text, Button };

  Kind kind = Kind::Image;
  Rect screenRect;
  Color color;
  // Share of the image drawn: from the left edge, or (radial) clockwise
  // from twelve o'clock as a pie inside the rect.
  float fillAmount = 1;
  bool fillRadial = false;
  // Drawn on top of the fill (Text) or centred on the button (Button).
  std::string text;
  Color textColor{0, 0, 0, 1};
  float fontSizePx = 24;  // canvas units, scaled like the rects
  TextAlign textAlign = TextAlign::MiddleCenter;
  // A button that is not interactable is drawn dimmed and never clicks.
  bool interactable = true;
  std::uint64_t id = 0;
  // The scene object the element was collected from; null for the front
  // end's own elements (advertisement placeholders, touch controls).
  ObjectId object;
  // Higher orders are drawn later and are hit first; equal orders keep
  // their list order.
  int order = 0;
  // Pop-up backgrounds: absorb clicks so nothing behind them is hit.
  bool blocksInput = false;
  // A pad (a pedal, a steering button): a button held while any pointer is
  // down over it, pressed by a finger sliding onto it and let go when the
  // finger slides off; it never clicks.
  bool holdWhileUnder = false;
  // A button's part in moving with keys and pad (Button::keyNavigation).
  KeyNavigation keyNavigation = KeyNavigation::Normal;
  bool goesBack = false;
};

}  // namespace fs
