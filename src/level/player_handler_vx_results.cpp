// PlayerHandler_VX: the two sequences that end a level with its result
// panel. Both wait in real time, so they run while the time scale is 0; the
// callers decide the time scale. A level shows one result panel and sends one
// result event, however many of its rules ask for one.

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

bool PlayerHandler_VX::ClaimResultSequence(LevelResult result) {
  if (m_resultSequenceStarted) return false;
  // Started directly (a script, a rule that skipped TryEndLevel): the level
  // ends here.
  if (m_result == LevelResult::Playing) m_result = result;
  if (m_result != result) return false;
  m_resultSequenceStarted = true;
  return true;
}

fs::Sequence PlayerHandler_VX::Loading() {
  if (!ClaimResultSequence(LevelResult::Failed)) {
    GetEngine().Log("PlayerHandler_VX: the level already has its result; no failed panel");
    co_return;
  }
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
  if (!ClaimResultSequence(LevelResult::Won)) {
    GetEngine().Log("PlayerHandler_VX: the level already has its result; no complete panel");
    co_return;
  }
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
