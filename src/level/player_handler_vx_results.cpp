// PlayerHandler_VX: the two sequences that end a level with its result
// panel. Both wait in real time, so they run while the time scale is 0; the
// callers decide the time scale.

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"

namespace {

constexpr int kLoadingBannerSlot = 1;
constexpr float kLoadingPanelSeconds = 0.5f;
constexpr float kLoadingBannerSeconds = 5.0f;

bool MoveOn() { return AdsManager::Instance()->MoveOnAfterAd(); }

}  // namespace

fs::Sequence PlayerHandler_VX::Loading() {
  AdsManager::Instance()->ShowInterstitial();
  co_await fs::WaitUntil(MoveOn);
  LoadingPannel.SetActive(true);
  co_await fs::WaitReal(kLoadingPanelSeconds);
  AdsManager::Instance()->ShowBanner(kLoadingBannerSlot);
  co_await fs::WaitReal(kLoadingBannerSeconds);
  AdsManager::Instance()->HideBanner(kLoadingBannerSlot);
  LoadingPannel.SetActive(false);
  Levelcomplete = false;
  levelfailed = true;
  failedP.SetActive(true);
  AnalyticsManager::Instance()->FailLevel(CurrentMode_VX, SelectedLevel);
}

fs::Sequence PlayerHandler_VX::LoadingC() {
  levelfailed = false;
  AdsManager::Instance()->ShowInterstitial();
  co_await fs::WaitUntil(MoveOn);
  LoadingPannel.SetActive(true);
  co_await fs::WaitReal(kLoadingPanelSeconds);
  AdsManager::Instance()->ShowBanner(kLoadingBannerSlot);
  co_await fs::WaitReal(kLoadingBannerSeconds);
  AdsManager::Instance()->HideBanner(kLoadingBannerSlot);
  LoadingPannel.SetActive(false);
  CompleteP.SetActive(true);
  AnalyticsManager::Instance()->CompleteLevel(CurrentMode_VX, SelectedLevel);
}
