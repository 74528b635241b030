/*
 * Checks the banner half of the ads SDK: when a loaded banner counts as drawn, and where it lands
 * on a 1280 by 720 screen. The view tests build a banner through Make, let the simulated network
 * answer by running fixture time, then compare the handler calls, the logged steps and
 * VisibleBanners. Being visible, being loaded and being drawn are separate states, and the tests
 * pull them apart. The placement table at the end calls PlaceBanner directly and needs no SDK.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads_fixture.h"

namespace fs::ads::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Anchor = AdPosition::Anchor;

// The expected rectangles follow from this size: a 320x50 banner at the bottom starts at x = (1280
// - 320) / 2 = 480 and y = 720 - 50 = 670.
constexpr Vec2 kScreen{1280, 720};

class BannerViewTest : public AdsSdkTest {
 protected:
  // The handlers write into the fixture's calls and lastError, so a test sees an answer as an
  // entry there. Keep the returned pointer: dropping the last handle removes the banner.
  std::shared_ptr<BannerView> Make(const std::string& unitId = "banner-1",
                                   AdPosition position = AdPosition::At(Anchor::Bottom)) {
    auto banner = sdk.CreateBannerView(unitId, AdSize::Banner(), position);
    banner->OnBannerAdLoaded = [this] { calls.push_back("loaded"); };
    banner->OnBannerAdLoadFailed = [this](const AdError& error) {
      calls.push_back("failed");
      lastError = error;
    };
    return banner;
  }
};

TEST_F(BannerViewTest, LoadedBannerIsDrawnOnlyWhileShown) {
  auto banner = Make();
  EXPECT_TRUE(banner->IsVisible()) << "a new view is visible, as with the real SDK";
  banner->LoadAd();
  // The slot's habit: load, then hide at once until a screen wants it.
  banner->Hide();
  EXPECT_FALSE(banner->IsVisible());
  // The load answers between 0.4 and 0.6 seconds, so the first run must stay silent and the second
  // must bring the answer.
  Run(0.4);
  EXPECT_THAT(calls, IsEmpty());
  Run(0.2);
  EXPECT_THAT(calls, ElementsAre("loaded"));
  EXPECT_TRUE(banner->IsLoaded());
  EXPECT_THAT(sdk.VisibleBanners(kScreen), IsEmpty());

  banner->Show();
  const auto drawn = sdk.VisibleBanners(kScreen);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].unitId, "banner-1");
  EXPECT_EQ(drawn[0].rect, (ScreenRect{{480, 670}, {320, 50}}));

  banner->Hide();
  EXPECT_THAT(sdk.VisibleBanners(kScreen), IsEmpty());
  EXPECT_THAT(steps, ElementsAre("banner.load", "banner.hide", "banner.loaded", "banner.show",
                                 "banner.hide"));
}

TEST_F(BannerViewTest, ShownBannerWithoutFillDrawsNothing) {
  sdk.SetNetworkBehaviour(WithMode(sdk.GetNetworkBehaviour(), NetworkMode::NoFill));
  auto banner = Make();
  banner->LoadAd();
  banner->Show();
  Run(1.0);
  EXPECT_THAT(calls, ElementsAre("failed"));
  EXPECT_EQ(lastError->code, ErrorCode::NoFill);
  // IsVisible reports what the caller asked for, while IsOnScreen also needs an ad to draw, so
  // after a failed load the two differ.
  EXPECT_TRUE(banner->IsVisible());
  EXPECT_FALSE(banner->IsOnScreen());
  EXPECT_THAT(sdk.VisibleBanners(kScreen), IsEmpty());
}

TEST_F(BannerViewTest, DestroyedBannerIsInertAndItsLoadNeverAnswers) {
  auto banner = Make();
  banner->LoadAd();
  banner->Destroy();
  banner->Show();
  banner->LoadAd();
  Run(1.0);
  EXPECT_THAT(calls, IsEmpty());
  EXPECT_FALSE(banner->IsVisible());
  EXPECT_THAT(sdk.VisibleBanners(kScreen), IsEmpty());
  // The Show and LoadAd after Destroy leave no step, which shows they were dropped at once and not
  // merely left unanswered.
  EXPECT_THAT(steps, ElementsAre("banner.load", "banner.destroy"));
}

TEST_F(BannerViewTest, SeveralBannersAreDrawnIndependently) {
  auto top = Make("top", AdPosition::At(Anchor::Top));
  auto bottom = Make("bottom", AdPosition::At(Anchor::BottomLeft));
  top->LoadAd();
  bottom->LoadAd();
  Run(0.6);
  bottom->Hide();
  auto drawn = sdk.VisibleBanners(kScreen);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].unitId, "top");
  // Dropping the last handle takes a banner off the screen too.
  top.reset();
  EXPECT_THAT(sdk.VisibleBanners(kScreen), IsEmpty());
}

TEST(BannerPlacement, EachAnchorAndSizeLandsWhereExpected) {
  struct Case {
    AdSize size;
    AdPosition position;
    ScreenRect expected;
  };
  // The centred case works out as (1280 - 300) / 2 = 490 and (720 - 250) / 2 = 235; the capped
  // adaptive banner starts at 720 - 90 = 630.
  const Case cases[] = {
      {AdSize::Banner(), AdPosition::At(Anchor::Top), {{480, 0}, {320, 50}}},
      {AdSize::Banner(), AdPosition::At(Anchor::TopLeft), {{0, 0}, {320, 50}}},
      {AdSize::Banner(), AdPosition::At(Anchor::TopRight), {{960, 0}, {320, 50}}},
      {AdSize::Banner(), AdPosition::At(Anchor::BottomRight), {{960, 670}, {320, 50}}},
      {AdSize::Banner(), AdPosition::At(Anchor::BottomLeft), {{0, 670}, {320, 50}}},
      {AdSize::MediumRectangle(), AdPosition::At(Anchor::Center), {{490, 235}, {300, 250}}},
      {AdSize{320, 100}, AdPosition::Custom(10, 20), {{10, 20}, {320, 100}}},
      // Full-width adaptive: the screen's width, height capped at 90.
      {AdSize::AnchoredAdaptive(AdSize::kFullWidth), AdPosition::At(Anchor::Bottom),
       {{0, 630}, {1280, 90}}},
      // A narrow adaptive banner never drops below the standard height.
      {AdSize::AnchoredAdaptive(200), AdPosition::At(Anchor::TopLeft), {{0, 0}, {200, 50}}},
  };
  for (const Case& c : cases) {
    const ScreenRect rect = PlaceBanner(c.size, c.position, kScreen);
    EXPECT_EQ(rect, c.expected) << "anchor " << static_cast<int>(c.position.anchor) << " got "
                                << rect.origin.x << "," << rect.origin.y << " " << rect.size.x
                                << "x" << rect.size.y;
  }
}

}  // namespace
}  // namespace fs::ads::testing
