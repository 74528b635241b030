#include "world/arrow_indicator_vx.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/render_components.h"
#include "platform/engine/ui_components.h"
#include "support/engine_fixture.h"

namespace {

using fs::testing::EngineFixture;

constexpr fs::Color kRed{1, 0, 0, 1};
constexpr fs::Color kWhite{1, 1, 1, 1};
// Not white and not red, so a reset to white is seen.
constexpr fs::Color kGrey{0.5f, 0.5f, 0.5f, 1};

struct Arrows {
  EngineFixture f;
  fs::SceneObject parent;
  std::vector<fs::Image*> images;

  explicit Arrows(int count) {
    parent = f.engine().CreateObject("Arrows");
    for (int i = 0; i < count; ++i) {
      fs::SceneObject child = f.engine().CreateObject("Arrow" + std::to_string(i), parent);
      auto* image = child.AddComponent<fs::Image>();
      image->color = kGrey;
      images.push_back(image);
    }
    parent.AddComponent<ArrowIndicator_VX>();
  }
  // Index of the one red arrow; -1 when none; -2 when more than one.
  int Red() const {
    int red = -1;
    for (size_t i = 0; i < images.size(); ++i)
      if (images[i]->color == kRed) red = red == -1 ? int(i) : -2;
    return red;
  }
};

TEST(ArrowIndicator, RedArrowRunsInOrderAndWrapsWithTheLastResetFirst) {
  Arrows a(4);
  // Frame of each change of the red arrow, and the arrow lit.
  std::vector<int> frames, order;
  int last = -1;
  for (int frame = 1; frame <= 60 * 6; ++frame) {
    a.f.Step();
    if (frame == 1) continue;
    int red = a.Red();
    ASSERT_NE(red, -2) << "two arrows red at frame " << frame;
    if (red != last) {
      if (order.empty()) {
        // The first change lights arrow 0 and resets the last arrow to white.
        EXPECT_EQ(a.images[3]->color, kWhite);
        EXPECT_EQ(a.images[1]->color, kGrey);
        EXPECT_EQ(a.images[2]->color, kGrey);
      }
      frames.push_back(frame);
      order.push_back(red);
      last = red;
    }
  }
  ASSERT_GE(order.size(), 6u);
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 6), (std::vector<int>{0, 1, 2, 3, 0, 1}));
  // First after 1.5 s (90 frames from Start in frame 1), then every 0.8 s (48 frames).
  EXPECT_NEAR(frames[0] - 1, 90, 1);
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_NEAR(frames[i] - frames[i - 1], 48, 1) << i;
}

TEST(ArrowIndicator, StandsStillWhileTheGameIsPaused) {
  Arrows a(3);
  a.f.Simulate(1.6);
  ASSERT_EQ(a.Red(), 0);
  a.f.engine().SetTimeScale(0);
  a.f.Simulate(5.0);
  EXPECT_EQ(a.Red(), 0);
  a.f.engine().SetTimeScale(1);
  a.f.Simulate(0.8);
  EXPECT_EQ(a.Red(), 1);
}

TEST(ArrowIndicator, ArrowsSharingOneMaterialAreStillLitOneAtATime) {
  EngineFixture f;
  fs::SceneObject parent = f.engine().CreateObject("Arrows");
  auto shared = std::make_shared<fs::Material>();
  shared->color = kGrey;
  std::vector<fs::MeshRenderer*> renderers;
  for (int i = 0; i < 3; ++i) {
    auto* r = f.engine().CreateObject("Arrow", parent).AddComponent<fs::MeshRenderer>();
    r->material = shared;
    renderers.push_back(r);
  }
  parent.AddComponent<ArrowIndicator_VX>();
  f.Simulate(1.6 + 0.8);
  EXPECT_EQ(renderers[0]->material->color, kWhite);
  EXPECT_EQ(renderers[1]->material->color, kRed);
  EXPECT_EQ(renderers[2]->material->color, kWhite);
  EXPECT_EQ(shared->color, kGrey);  // the scene's material itself is left alone
}

}  // namespace
