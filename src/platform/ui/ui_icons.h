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
// Steering: a thick arrow curving over the top, anticlockwise or clockwise,
// as a wheel turns.
inline constexpr std::string_view kSteerLeft = "\u21B6";
inline constexpr std::string_view kSteerRight = "\u21B7";
// A blinker's arrow: a head on a short shaft, as on a dashboard.
inline constexpr std::string_view kBlinkLeft = "\u21E6";
inline constexpr std::string_view kBlinkRight = "\u21E8";
inline constexpr std::string_view kCheck = "\u2713";      // a tick: the chosen option
inline constexpr std::string_view kLock = "\U0001F512";   // a padlock: not yet owned

}  // namespace fs::icons
