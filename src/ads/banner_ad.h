#pragma once
// BannerAd: one banner placement of the ad manager, a plain record (not a
// behaviour): an ad unit id, a size and a screen position from the scene
// settings, and the SDK's banner view made for them. The ad manager owns the
// slots in its `bannerAd` array and is the only caller; screens reach a slot
// by index through AdsManager::ShowBanner and HideBanner.
//
// The slot does not own the SDK. Before each call the ad manager attaches the
// SDK it uses now and whether requests must be marked non-personalised; with
// no SDK attached every operation does nothing and no view is made.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads_sdk/ad_types.h"

namespace fs::ads {
class AdsSdk;
class BannerView;
}  // namespace fs::ads

class BannerAd {
 public:
  // Where the banner sits. Stored values outside the list place it top-right.
  enum class BannerPositions : int32_t {
    TopCentre = 0,
    TopRight = 1,
    TopLeft = 2,
    BottomCentre = 3,
    BottomRight = 4,
    BottomLeft = 5,
    ScreenCentre = 6,
  };
  // The banner's size. Stored values outside the list give the standard banner.
  enum class BannerSizes : int32_t {
    Standard_320x50 = 0,
    Large_320x100 = 1,
    MediumRectangle_300x250 = 2,
    Adaptive_AutoWidthHeight = 3,
  };

  // Scene settings.
  std::string BannerAdId;
  BannerPositions Banner_Position = BannerPositions::TopCentre;
  BannerSizes BannerSize = BannerSizes::Standard_320x50;

  // The view made for this slot; empty until first loaded or shown, and again
  // after DestroyBanner.
  std::shared_ptr<fs::ads::BannerView> BannerAdView;

  // The SDK later calls use (not owned; may be null) and the consent state of
  // the requests they make.
  void Attach(fs::ads::AdsSdk* sdk, bool nonPersonalized) {
    m_sdk = sdk;
    m_nonPersonalized = nonPersonalized;
  }

  // Makes the view if there is none, starts a load with a new request and
  // hides the view: a loaded slot stays hidden until it is shown, also one
  // that was on screen.
  void LoadBannerAd();
  // Loads first when there is no view, then shows it.
  void ShowBanner();
  // Hides the view if there is one; never makes one.
  void HideBanner();
  // Destroys the view if there is one and forgets it.
  void DestroyBanner();

  // Where this slot's banner sits on a screen of that size, shown or not:
  // the space every screen keeps free for it.
  [[nodiscard]] fs::ads::ScreenRect PlacementOn(fs::Vec2 screenSize) const {
    return fs::ads::PlaceBanner(GetBannerAdSize(), GetBannerPosition(), screenSize);
  }

 private:
  [[nodiscard]] fs::ads::AdSize GetBannerAdSize() const;
  [[nodiscard]] fs::ads::AdPosition GetBannerPosition() const;
  // Replaces any held view with a new one for the slot's id, size and position.
  void CreateBannerAdView();

  fs::ads::AdsSdk* m_sdk = nullptr;
  bool m_nonPersonalized = true;
};
