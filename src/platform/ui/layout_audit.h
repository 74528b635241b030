#pragma once
// Finds what a player would call a broken screen in one frame's UI: an
// advertisement lying over a button that can be clicked or over a text, two
// texts or buttons of the game drawn over each other, a text or button cut
// by an opaque panel drawn over part of it, and anything that sticks out of
// the window. Works on the elements the front end draws (scene UI plus its
// own controls), so headless checks see what the window shows.
//
// Texts are judged by their estimated ink (a DejaVu-like average glyph
// width, word-wrapped in the text's rect and placed by its alignment), not by
// their rect, which is usually much larger than the words. Something drawn
// over a region hides it only when it is opaque (alpha >= 0.9): a dimming
// backdrop leaves what is behind it readable, so it still counts.

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/ui_element.h"

namespace fs {

// A rect that something outside the UI draws over everything: a banner.
struct ReservedRect {
  std::string name;
  Rect rect;
};

// The estimated rect of a text element's words, in canvas units.
[[nodiscard]] Rect TextInkRect(const UiElement& text);

// One line per fault, each naming the objects involved; empty when the
// frame is clean. `engine` names the elements' objects and tells which one
// holds another (a button's own label is not an overlap).
[[nodiscard]] std::vector<std::string> AuditLayout(Engine& engine, const std::vector<UiElement>& elements,
                                                   const std::vector<ReservedRect>& banners, Vec2 canvasSize);

}  // namespace fs
