/*
 * Turns a slot's stored settings into calls on the SDK's banner view. The two getters translate
 * size and position into the SDK's types, and CreateBannerAdView hands them to the attached SDK
 * with the unit id. Showing an empty slot runs down a chain, from ShowBanner through LoadBannerAd
 * to CreateBannerAdView. The view pointer is tested again after each step, because it stays null
 * while no SDK is attached.
 */
#include "ads/banner_ad.h"

#include "platform/ads_sdk/ads_sdk.h"
#include "platform/ads_sdk/banner_view.h"

using fs::ads::AdPosition;
using fs::ads::AdSize;
using Anchor = fs::ads::AdPosition::Anchor;

AdSize BannerAd::GetBannerAdSize() const {
  switch (BannerSize) {
    case BannerSizes::Standard_320x50:
      return AdSize::Banner();
    case BannerSizes::Large_320x100:
      return AdSize{320, 100, false};
    case BannerSizes::MediumRectangle_300x250:
      return AdSize::MediumRectangle();
    case BannerSizes::Adaptive_AutoWidthHeight:
      // Full screen width; the SDK picks the height for the orientation.
      return AdSize::AnchoredAdaptive(AdSize::kFullWidth);
  }
  return AdSize::Banner();
}

AdPosition BannerAd::GetBannerPosition() const {
  switch (Banner_Position) {
    case BannerPositions::TopCentre:
      return AdPosition::At(Anchor::Top);
    case BannerPositions::TopRight:
      return AdPosition::At(Anchor::TopRight);
    case BannerPositions::TopLeft:
      return AdPosition::At(Anchor::TopLeft);
    case BannerPositions::BottomCentre:
      return AdPosition::At(Anchor::Bottom);
    case BannerPositions::BottomRight:
      return AdPosition::At(Anchor::BottomRight);
    case BannerPositions::BottomLeft:
      return AdPosition::At(Anchor::BottomLeft);
    case BannerPositions::ScreenCentre:
      return AdPosition::At(Anchor::Center);
  }
  return AdPosition::At(Anchor::TopRight);
}

void BannerAd::CreateBannerAdView() {
  // The old view goes before the SDK is tested, so a call with no SDK attached leaves the slot
  // empty.
  if (BannerAdView) {
    BannerAdView->Destroy();
    BannerAdView.reset();
  }
  if (!m_sdk) return;
  BannerAdView = m_sdk->CreateBannerView(BannerAdId, GetBannerAdSize(), GetBannerPosition());
}

void BannerAd::LoadBannerAd() {
  if (!BannerAdView) CreateBannerAdView();
  if (!BannerAdView) return;
  fs::ads::AdRequest request;
  request.nonPersonalized = m_nonPersonalized;
  BannerAdView->LoadAd(std::move(request));
  BannerAdView->Hide();
}

void BannerAd::ShowBanner() {
  // LoadBannerAd leaves its view hidden, so the Show below is needed for a new view too. A view
  // already held is shown without a new request.
  if (!BannerAdView) LoadBannerAd();
  if (BannerAdView) BannerAdView->Show();
}

void BannerAd::HideBanner() {
  if (BannerAdView) BannerAdView->Hide();
}

void BannerAd::DestroyBanner() {
  if (!BannerAdView) return;
  BannerAdView->Destroy();
  BannerAdView.reset();
}
