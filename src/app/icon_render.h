#pragma once
// `farestage --render-icon SIZE FILE`: the game's icon, drawn by the game's
// own renderer from its own first bus as the level scene builds it, seen
// from the front corner against a transparent background, fitted into a
// SIZE x SIZE square and saved as a PNG. Needs a display (a hidden window
// holds the GL context; under Xvfb is enough). scripts/render-artwork runs it
// for every size the desktop's icon theme uses.

#include <string>

namespace fs::app {

inline constexpr int kMinIconPx = 16;
inline constexpr int kMaxIconPx = 1024;

// Returns the exit code: 0 written, 1 no display or GL, 2 no data or the
// file could not be written.
[[nodiscard]] int RenderIcon(int sizePx, const std::string& path);

}  // namespace fs::app
