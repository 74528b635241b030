// `farestage --render-icon` on a private Xvfb server: the icon is the size
// asked for, a yellow bus (the first bus's colour) on a transparent ground
// with the theme's margin, filling the square across; and the icons
// committed in dist/ are what the game draws now.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/xvfb_session.h"

namespace {

namespace stdfs = std::filesystem;

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const { return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4]; }
};

Image LoadPng(const stdfs::path& path) {
  Image image;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
  if (data) {
    image.rgba.assign(data, data + std::size_t(image.width) * std::size_t(image.height) * 4);
    stbi_image_free(data);
  }
  return image;
}

class IconWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string xvfb = fs::testing::FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    ASSERT_TRUE(m_server.Start(xvfb)) << "no Xvfb display could be started";
    m_dir = stdfs::temp_directory_path() / ("icon_window_test_" + std::to_string(getpid()));
    stdfs::create_directories(m_dir);
  }
  void TearDown() override {
    m_server.Stop();
    std::error_code ec;
    stdfs::remove_all(m_dir, ec);
  }

  Image Render(int size) {
    const stdfs::path png = m_dir / ("icon" + std::to_string(size) + ".png");
    fs::testing::ChildResult r = m_server.Run({FARESTAGE_PATH, "--render-icon", std::to_string(size), png});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return LoadPng(png);
  }

  fs::testing::XvfbSession m_server;
  stdfs::path m_dir;
};

TEST_F(IconWindowTest, AYellowBusOnATransparentSquareAtEverySize) {
  for (int size : {16, 48, 256}) {
    SCOPED_TRACE(size);
    const Image icon = Render(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    const int margin = int(std::lround(size / 32.0));
    int covered = 0, yellow = 0, left = size, right = -1;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const unsigned char* p = icon.At(x, y);
        const bool inMargin = x < margin || y < margin || x >= size - margin || y >= size - margin;
        if (inMargin) {
          EXPECT_EQ(p[3], 0) << "margin pixel " << x << "," << y;
        }
        if (p[3] < 128) continue;
        ++covered;
        left = std::min(left, x);
        right = std::max(right, x);
        // The body: strong red and green, little blue.
        if (p[0] > 150 && p[1] > 110 && p[2] < 90) ++yellow;
      }
    // The corners are the ground, the middle is the bus.
    EXPECT_EQ(icon.At(margin, margin)[3], 0);
    EXPECT_GT(icon.At(size / 2, size / 2)[3], 200);
    EXPECT_GT(covered, size * size / 4) << "the bus fills too little of the icon";
    EXPECT_LT(covered, size * size * 9 / 10) << "the icon has no transparent ground";
    // Windows, bumpers and wheels take much of the bus: its yellow is still
    // the largest part.
    EXPECT_GT(yellow, covered / 4) << "the bus is not the first bus's yellow";
    // Longer than high: it spans the square across, inside the margin.
    EXPECT_LE(left, margin + 1);
    EXPECT_GE(right, size - margin - 2);
  }
}

TEST_F(IconWindowTest, TheCommittedIconsAreWhatTheGameDrawsNow) {
  for (int size : {32, 128}) {
    SCOPED_TRACE(size);
    const std::string sizeDir = std::to_string(size) + "x" + std::to_string(size);
    const Image committed = LoadPng(stdfs::path(FS_SOURCE_DIR) / "dist/icons" / sizeDir / "farestage.png");
    const Image fresh = Render(size);
    ASSERT_EQ(committed.width, size) << "dist/icons/" << sizeDir << " is missing: run scripts/render-artwork";
    ASSERT_EQ(fresh.rgba.size(), committed.rgba.size());
    // Software GL may round differently on another processor: allow a small
    // mean difference, far below what a changed bus or camera gives.
    double difference = 0;
    for (std::size_t i = 0; i < fresh.rgba.size(); ++i) difference += std::abs(int(fresh.rgba[i]) - int(committed.rgba[i]));
    EXPECT_LT(difference / double(fresh.rgba.size()), 2.0) << "dist/icons is stale: run scripts/render-artwork";
  }
}

}  // namespace
