#pragma once
// Icons of the game's UI. An icon is a text element whose whole text is one
// of these characters: the painter draws it as a shape in the text's colour
// and size instead of a glyph, so it looks the same in every font, and
// whatever reads the UI as text (scripts, traces, the layout audit) still
// sees a meaningful character.

#include <string_view>

namespace fs::icons {

inline constexpr std::string_view kLeft = "\u25C0";   // a triangle pointing left
inline constexpr std::string_view kRight = "\u25B6";  // a triangle pointing right
inline constexpr std::string_view kPause = "\u23F8";  // two upright bars

}  // namespace fs::icons
