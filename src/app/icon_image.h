#pragma once
// The pixel work behind the game's icons, apart from any GL so it can be
// tested: recovering transparency from two renders of one scene over black
// and over white, and fitting the drawn part into a square icon.
// Images are RGBA, 8 bits a channel, top row first.

#include <cstdint>
#include <vector>

namespace fs::app {

struct RgbaImage {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<std::uint8_t> pixels;  // widthPx * heightPx * 4
};

// Where a pixel of the scene covers the background fully, both renders agree;
// where it does not, the white render is lighter by exactly the background's
// share (1 - alpha). Returns straight (not premultiplied) RGBA. The two
// images must have the same size.
[[nodiscard]] RgbaImage MatteFromBlackAndWhite(const RgbaImage& overBlack, const RgbaImage& overWhite);

// Scales the image's visible part (alpha above zero) to fill a sizePx square
// less `marginPx` on every side, keeping its proportions and centring it,
// with an area-weighted filter in premultiplied alpha so edges stay clean.
// An image with nothing visible gives a fully transparent square.
[[nodiscard]] RgbaImage FitIntoSquare(const RgbaImage& image, int sizePx, int marginPx);

}  // namespace fs::app
