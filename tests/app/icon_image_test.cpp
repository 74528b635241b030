// The icon's pixel work: transparency recovered from a render over black and
// one over white, and the drawn part fitted into a square.

#include "app/icon_image.h"

#include <gtest/gtest.h>

namespace {

using fs::app::RgbaImage;

RgbaImage Filled(int w, int h, std::array<std::uint8_t, 4> rgba) {
  RgbaImage image{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = rgba[i % 4];
  return image;
}

std::array<int, 4> At(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[(std::size_t(y) * std::size_t(image.widthPx) + std::size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Put(RgbaImage& image, int x, int y, std::array<std::uint8_t, 4> rgba) {
  std::copy(rgba.begin(), rgba.end(), image.pixels.begin() + (std::ptrdiff_t(y) * image.widthPx + x) * 4);
}

TEST(IconImage, MatteRecoversCoverageAndColour) {
  struct Case {
    const char* what;
    std::array<std::uint8_t, 4> overBlack, overWhite;
    std::array<int, 4> expected;
  };
  for (const Case& c : {
           Case{"background only", {0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}},
           Case{"solid yellow", {240, 190, 25, 255}, {240, 190, 25, 255}, {240, 190, 25, 255}},
           // Half of a blue pixel: 0.5 * colour over black, plus 0.5 * 255 over white.
           Case{"half-covered edge", {25, 50, 115, 255}, {153, 178, 243, 255}, {50, 100, 230, 128}},
       }) {
    SCOPED_TRACE(c.what);
    const RgbaImage out = fs::app::MatteFromBlackAndWhite(Filled(1, 1, c.overBlack), Filled(1, 1, c.overWhite));
    const std::array<int, 4> got = At(out, 0, 0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 2) << "channel " << i;
  }
}

TEST(IconImage, FitCentresTheDrawnPartAndKeepsItsProportions) {
  // A 4x2 red block in the corner of a 10x10 transparent picture.
  RgbaImage image = Filled(10, 10, {0, 0, 0, 0});
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 5; ++x) Put(image, x, y, {255, 0, 0, 255});

  const RgbaImage icon = fs::app::FitIntoSquare(image, 16, 2);
  ASSERT_EQ(icon.widthPx, 16);
  ASSERT_EQ(icon.heightPx, 16);
  // 12 pixels across inside the margin, so 12x6, rows 5 to 10.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 2 && x < 14 && y >= 5 && y < 11;
      const std::array<int, 4> p = At(icon, x, y);
      EXPECT_EQ(p[3], inside ? 255 : 0) << x << "," << y;
      if (inside) {
        EXPECT_EQ(p[0], 255) << x << "," << y;
      }
    }
}

TEST(IconImage, DownscaledEdgesAreNotDarkenedByTransparentPixels) {
  // White on the left half, transparent black on the right but for one white
  // pixel in the far corner; halved, each output pixel covers four.
  RgbaImage image = Filled(4, 4, {0, 0, 0, 0});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) Put(image, x, y, {255, 255, 255, 255});
  Put(image, 3, 3, {255, 255, 255, 255});
  const RgbaImage icon = fs::app::FitIntoSquare(image, 2, 0);
  EXPECT_EQ(At(icon, 0, 0), (std::array<int, 4>{255, 255, 255, 255}));
  EXPECT_EQ(At(icon, 1, 0)[3], 0);
  // A quarter covered, and still white: the empty pixels add no black.
  EXPECT_EQ(At(icon, 1, 1), (std::array<int, 4>{255, 255, 255, 64}));
}

TEST(IconImage, NothingDrawnGivesATransparentSquare) {
  const RgbaImage icon = fs::app::FitIntoSquare(Filled(8, 8, {9, 9, 9, 0}), 16, 1);
  ASSERT_EQ(icon.pixels.size(), 16u * 16u * 4u);
  for (std::uint8_t v : icon.pixels) ASSERT_EQ(v, 0);
}

}  // namespace
