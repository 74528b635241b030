/*
 * Tests a single BannerAd slot with no manager or engine around it. Attach must come first: it
 * gives the slot its SDK and the flag that marks its requests as non-personalised. From there the
 * tests follow the held view and the request log: showing creates and loads a view when none is
 * held, loading reuses a held view but hides it, and destroying releases it.
 */
#include "ads/banner_ad.h"

#include <gtest/gtest.h>

#include "ads_scene.h"
#include "platform/ads_sdk/banner_view.h"

namespace ads_test {
namespace {

using Anchor = fs::ads::AdPosition::Anchor;
using fs::ads::AdPosition;
using fs::ads::AdSize;
using Position = BannerAd::BannerPositions;
using Size = BannerAd::BannerSizes;

// A slot on its own, driven by a bare SDK on a manual clock.
struct SlotRig {
  SlotRig() : sdk(QuietSdk()) { slot.BannerAdId = "banner-unit"; }
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame instead of truncating, so 0.6 s gives 36 updates. The
    // clock carries on from the previous run and never goes back.
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) sdk.Update(now += 1.0 / 60.0);
  }
  // Declared before the slot, so the slot and any view it holds are destroyed while the SDK still
  // exists.
  fs::ads::AdsSdk sdk;
  BannerAd slot;
  double now = 10.0;
};

TEST(BannerSlot, SizeAndPositionTablesIncludingUnknownValues) {
  struct Case {
    int32_t position;
    int32_t size;
    AdPosition wantPosition;
    AdSize wantSize;
  } cases[] = {
      {0, 0, AdPosition::At(Anchor::Top), AdSize{320, 50, false}},
      {1, 1, AdPosition::At(Anchor::TopRight), AdSize{320, 100, false}},
      {2, 2, AdPosition::At(Anchor::TopLeft), AdSize{300, 250, false}},
      {3, 3, AdPosition::At(Anchor::Bottom), AdSize::AnchoredAdaptive(AdSize::kFullWidth)},
      {4, 0, AdPosition::At(Anchor::BottomRight), AdSize::Banner()},
      {5, 0, AdPosition::At(Anchor::BottomLeft), AdSize::Banner()},
      {6, 0, AdPosition::At(Anchor::Center), AdSize::Banner()},
      // Values outside the lists: top-right corner, standard banner.
      {7, 4, AdPosition::At(Anchor::TopRight), AdSize::Banner()},
      {-1, -1, AdPosition::At(Anchor::TopRight), AdSize::Banner()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " size " << c.size);
    // A slot keeps the view it already holds when loaded again, so each case starts with a fresh
    // one to have its own size and position applied.
    SlotRig rig;
    rig.slot.Banner_Position = static_cast<Position>(c.position);
    rig.slot.BannerSize = static_cast<Size>(c.size);
    rig.slot.Attach(&rig.sdk, true);
    rig.slot.LoadBannerAd();
    ASSERT_TRUE(rig.slot.BannerAdView);
    EXPECT_EQ(rig.slot.BannerAdView->Position(), c.wantPosition);
    EXPECT_EQ(rig.slot.BannerAdView->Size(), c.wantSize);
    EXPECT_EQ(rig.slot.BannerAdView->UnitId(), "banner-unit");
  }
}

TEST(BannerSlot, ShowingANeverLoadedSlotCreatesLoadsAndShowsIt) {
  SlotRig rig;
  rig.slot.Attach(&rig.sdk, false);
  rig.slot.ShowBanner();
  ASSERT_TRUE(rig.slot.BannerAdView);
  ASSERT_EQ(rig.sdk.Requests().size(), 1u);
  EXPECT_EQ(rig.sdk.Requests()[0].format, AdFormat::Banner);
  EXPECT_FALSE(rig.sdk.Requests()[0].request.nonPersonalized);
  // Visible means the slot was asked to show, which is true at once; being on screen also needs
  // the load to finish, hence the 0.6 s run against a 0.5 s latency.
  EXPECT_TRUE(rig.slot.BannerAdView->IsVisible());
  rig.Run(0.6);
  EXPECT_TRUE(rig.slot.BannerAdView->IsOnScreen());
}

TEST(BannerSlot, LoadingKeepsTheViewAndHidesItEvenWhenShown) {
  SlotRig rig;
  rig.slot.Attach(&rig.sdk, true);
  rig.slot.ShowBanner();
  rig.Run(0.6);
  std::shared_ptr<fs::ads::BannerView> view = rig.slot.BannerAdView;
  ASSERT_TRUE(view->IsOnScreen());

  rig.slot.LoadBannerAd();
  EXPECT_EQ(rig.slot.BannerAdView, view) << "a held view is loaded again, not replaced";
  EXPECT_FALSE(view->IsVisible());
  EXPECT_EQ(rig.sdk.Requests().size(), 2u);
  EXPECT_TRUE(rig.sdk.Requests()[1].request.nonPersonalized);
  // Runs past the end of the reload: a finished load must not reveal a view that was hidden.
  rig.Run(0.6);
  EXPECT_FALSE(view->IsOnScreen());
  rig.slot.ShowBanner();
  EXPECT_TRUE(view->IsOnScreen());
  EXPECT_EQ(rig.sdk.Requests().size(), 2u) << "showing a held view starts no load";
}

TEST(BannerSlot, HideAndDestroyNeverMakeAView) {
  SlotRig rig;
  rig.slot.Attach(&rig.sdk, true);
  // Both calls come before any view exists and must leave the slot empty without sending a
  // request.
  rig.slot.HideBanner();
  rig.slot.DestroyBanner();
  EXPECT_FALSE(rig.slot.BannerAdView);
  EXPECT_TRUE(rig.sdk.Requests().empty());

  rig.slot.ShowBanner();
  std::shared_ptr<fs::ads::BannerView> view = rig.slot.BannerAdView;
  rig.slot.DestroyBanner();
  EXPECT_FALSE(rig.slot.BannerAdView);
  EXPECT_TRUE(view->IsDestroyed());
}

TEST(BannerSlot, WithoutAnSdkNothingHappens) {
  // This slot is never attached, so it has no SDK to create a view with; each call must return
  // quietly.
  BannerAd slot;
  slot.ShowBanner();
  slot.LoadBannerAd();
  slot.HideBanner();
  EXPECT_FALSE(slot.BannerAdView);
}

}  // namespace
}  // namespace ads_test
