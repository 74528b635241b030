/*
 * Turns two renders of one picture into an image with transparency and resamples its visible part
 * into a square. MatteFromBlackAndWhite works pixel by pixel on two images of equal size;
 * FitIntoSquare takes an image such as it returns, finds the box of non-transparent pixels and
 * averages the source area behind each output pixel. Both return new images and share no state.
 */
#include "app/icon_image.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace fs::app {

RgbaImage MatteFromBlackAndWhite(const RgbaImage& overBlack, const RgbaImage& overWhite) {
  assert(overBlack.widthPx == overWhite.widthPx && overBlack.heightPx == overWhite.heightPx &&
         "render both images at the same size");
  RgbaImage out{overBlack.widthPx, overBlack.heightPx, std::vector<std::uint8_t>(overBlack.pixels.size())};
  for (std::size_t i = 0; i + 3 < overBlack.pixels.size(); i += 4) {
    // The mean over the channels evens out the rounding of each.
    int lighter = 0;
    // Black-render values of 100 and white-render values of 227 in each channel give lighter =
    // 381, alpha about 0.502 and a = 128; the colour then comes back as 100 / 0.502, or 199.
    for (int c = 0; c < 3; ++c) lighter += int(overWhite.pixels[i + c]) - int(overBlack.pixels[i + c]);
    const float alpha = std::clamp(1.0f - float(lighter) / (3.0f * 255.0f), 0.0f, 1.0f);
    const std::uint8_t a = std::uint8_t(std::lround(alpha * 255.0f));
    for (int c = 0; c < 3; ++c) {
      // Over black the pixel is colour * alpha.
      const float colour = a == 0 ? 0.0f : float(overBlack.pixels[i + c]) / alpha;
      out.pixels[i + c] = std::uint8_t(std::clamp(std::lround(colour), 0l, 255l));
    }
    out.pixels[i + 3] = a;
  }
  return out;
}

RgbaImage FitIntoSquare(const RgbaImage& image, int sizePx, int marginPx) {
  RgbaImage out{sizePx, sizePx, std::vector<std::uint8_t>(std::size_t(sizePx) * std::size_t(sizePx) * 4, 0)};
  // The box starts inside out, so the first visible pixel sets all four sides and right stays -1
  // when there is none.
  int left = image.widthPx, top = image.heightPx, right = -1, bottom = -1;
  for (int y = 0; y < image.heightPx; ++y)
    for (int x = 0; x < image.widthPx; ++x)
      if (image.pixels[(std::size_t(y) * std::size_t(image.widthPx) + std::size_t(x)) * 4 + 3] > 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return out;

  const int inner = std::max(1, sizePx - 2 * marginPx);
  const double boxW = right - left + 1, boxH = bottom - top + 1;
  // The tighter side decides: a 200 x 100 box with inner = 240 in a 256 square gives scale 1.2,
  // offsetX 8 and offsetY 68.
  const double scale = std::min(inner / boxW, inner / boxH);  // output pixels per source pixel
  const double offsetX = (sizePx - boxW * scale) / 2, offsetY = (sizePx - boxH * scale) / 2;

  // Each output pixel averages the source area it covers, weighted by overlap.
  for (int oy = 0; oy < sizePx; ++oy) {
    const double sy0 = top + (oy - offsetY) / scale, sy1 = top + (oy + 1 - offsetY) / scale;
    for (int ox = 0; ox < sizePx; ++ox) {
      const double sx0 = left + (ox - offsetX) / scale, sx1 = left + (ox + 1 - offsetX) / scale;
      double sum[4] = {0, 0, 0, 0}, area = 0;
      for (int sy = std::max(0, int(std::floor(sy0))); sy < std::min(image.heightPx, int(std::ceil(sy1))); ++sy) {
        const double wy = std::min(sy1, sy + 1.0) - std::max(sy0, double(sy));
        if (wy <= 0) continue;
        for (int sx = std::max(0, int(std::floor(sx0))); sx < std::min(image.widthPx, int(std::ceil(sx1))); ++sx) {
          const double wx = std::min(sx1, sx + 1.0) - std::max(sx0, double(sx));
          if (wx <= 0) continue;
          const std::uint8_t* p = &image.pixels[(std::size_t(sy) * std::size_t(image.widthPx) + std::size_t(sx)) * 4];
          const double w = wx * wy, a = p[3] / 255.0;
          // Colour is weighted by alpha so that the colour of transparent pixels does not bleed
          // into the edges; dividing by sum[3] below undoes the weight.
          for (int c = 0; c < 3; ++c) sum[c] += w * a * p[c];
          sum[3] += w * a;
          area += w;
        }
      }
      // Area outside the source image counts as transparent.
      const double full = (sx1 - sx0) * (sy1 - sy0);
      if (area <= 0 || sum[3] <= 0) continue;
      std::uint8_t* q = &out.pixels[(std::size_t(oy) * std::size_t(sizePx) + std::size_t(ox)) * 4];
      for (int c = 0; c < 3; ++c) q[c] = std::uint8_t(std::clamp(std::lround(sum[c] / sum[3]), 0l, 255l));
      q[3] = std::uint8_t(std::clamp(std::lround(sum[3] / full * 255.0), 0l, 255l));
    }
  }
  return out;
}

}  // namespace fs::app
