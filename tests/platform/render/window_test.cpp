// Runs the demo program in a real window on a private Xvfb server and
// checks its screenshot and what the renderer really allocated per level.
// The server is started and killed here; the caller sets no environment.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "demo_scene.h"
#include "support/xvfb_session.h"
#include "platform/render/quality_settings.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

// Built with format rather than operator+: GCC 12 reports a false
// overlap (-Wrestrict) for "literal" + std::string at -O2.
std::string Format(const char* pattern, int n) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), pattern, n);
  return buffer;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string xvfb = testing::FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    ASSERT_TRUE(m_server.Start(xvfb)) << "no Xvfb display could be started";
    m_dir = stdfs::temp_directory_path() / Format("render_window_test_%d", static_cast<int>(getpid()));
    stdfs::create_directories(m_dir);
  }
  void TearDown() override {
    m_server.Stop();
    std::error_code ec;
    stdfs::remove_all(m_dir, ec);
  }

  testing::ChildResult RunDemo(std::vector<std::string> args) {
    args.insert(args.begin(), RENDER_DEMO_PATH);
    return m_server.Run(args);
  }

  testing::XvfbSession m_server;
  stdfs::path m_dir;
};

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  [[nodiscard]] const unsigned char* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)) * 4];
  }
};

Image LoadPng(const stdfs::path& path) {
  Image image;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
  if (data) {
    image.rgba.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 4);
    stbi_image_free(data);
  }
  return image;
}

bool Near(const unsigned char* px, Color c, int tolerance = 3) {
  auto close = [&](unsigned char v, float f) {
    return std::abs(static_cast<int>(v) - static_cast<int>(std::lround(f * 255))) <= tolerance;
  };
  return close(px[0], c.r) && close(px[1], c.g) && close(px[2], c.b);
}

TEST_F(WindowTest, DemoScreenshotShowsSceneSkyAndUiButton) {
  stdfs::path shot = m_dir / "shot.png";
  testing::ChildResult run = RunDemo({"--size", "320x180", "--frames", "3", "--screenshot", shot.string()});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  Image image = LoadPng(shot);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 180);

  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    colours.insert(image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2]);
  EXPECT_GT(colours.size(), 200u) << "the scene looks flat or blank";

  // The button's canvas rect at a quarter of the reference size; sample
  // inside its corners, away from the centred label.
  float s = 320.0f / 1280.0f;
  const Rect& b = demo::kButtonRect;
  for (auto [fx, fy] : {std::pair{0.08f, 0.15f}, {0.92f, 0.15f}, {0.08f, 0.85f}, {0.92f, 0.85f}}) {
    int x = static_cast<int>((b.x + b.width * fx) * s);
    int y = static_cast<int>((b.y + b.height * fy) * s);
    const unsigned char* px = image.At(x, y);
    EXPECT_TRUE(Near(px, demo::kButtonColor))
        << "button pixel (" << x << "," << y << ") is " << int(px[0]) << "," << int(px[1]) << ","
        << int(px[2]);
  }
  // The label is drawn on the button: its middle is not all button colour.
  int labelPixels = 0;
  for (int x = static_cast<int>((b.x + b.width * 0.3f) * s); x < (b.x + b.width * 0.7f) * s; ++x)
    labelPixels += !Near(image.At(x, static_cast<int>((b.y + b.height / 2) * s)), demo::kButtonColor);
  EXPECT_GT(labelPixels, 0);

  // Sky above the houses along the top edge: its gradient runs from the
  // frame's horizon colour to a deeper blue, with clouds here and there.
  auto isSky = [](const unsigned char* px) { return px[2] > 170 && px[2] > px[0] + 40 && px[2] >= px[1]; };
  int sky = 0;
  for (int x = 0; x < image.width; ++x) sky += isSky(image.At(x, 1));
  EXPECT_GT(sky, image.width / 5) << "too little sky along the top row";
  // Ground and road fill the bottom edge: no sky there.
  int bottomSky = 0;
  for (int x = 0; x < image.width; ++x) bottomSky += isSky(image.At(x, image.height - 2));
  EXPECT_EQ(bottomSky, 0);
}

TEST_F(WindowTest, QualityLevelsChangeWhatTheDriverAllocates) {
  for (int level = 1; level <= 3; ++level) {
    testing::ChildResult run = RunDemo({"--size", "320x180", "--frames", "2", "--quality",
                             std::to_string(level), "--report"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    int reported = 0, tw = 0, th = 0, samples = -1, shadow = -1, fxaa = -1;
    ASSERT_EQ(std::sscanf(run.out.c_str(), "level=%d window=%*dx%*d target=%dx%d samples=%d shadow=%d fxaa=%d",
                          &reported, &tw, &th, &samples, &shadow, &fxaa),
              6)
        << run.out;
    QualitySettings q = QualitySettings::ForLevel(level);
    EXPECT_EQ(reported, level);
    EXPECT_EQ(tw, q.ScaledSize(320)) << run.out;
    EXPECT_EQ(th, q.ScaledSize(180)) << run.out;
    EXPECT_EQ(shadow, q.shadowMapSize) << run.out;
    // Never more samples than asked: where a driver would round the count
    // up (llvmpipe gives 4 for 2), the level draws without and uses FXAA,
    // or the middle level would cost what the highest does. The highest
    // level's 4 are given.
    EXPECT_LE(samples, q.msaaSamples) << run.out;
    if (level == 3) {
      EXPECT_EQ(samples, q.msaaSamples) << run.out;
    }
    // Edges are smoothed one way or the other: FXAA exactly where there is
    // no multisampling.
    EXPECT_EQ(fxaa, samples == 0 ? 1 : 0) << run.out;
  }
}

}  // namespace
}  // namespace fs
