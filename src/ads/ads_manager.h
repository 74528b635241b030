#pragma once
// AdsManager: the one persistent controller of the advertising SDK (the
// engine's fs::ads::AdsSdk service). It owns the remove-ads flag, configures
// and initialises the SDK once the consent gate asks, keeps one interstitial,
// one rewarded ad and one rewarded interstitial loaded (retrying a failed
// load after 2, 4, 8, 16, 32 and then 64 s of game time), shows the
// interstitial behind a one-second notice and raises the move-on signal,
// shows rewarded ads and hands their outcome to the reward dispatch, holds
// the banner slots, freezes the game behind a pop-up while offline and opens
// the privacy policy.
//
// Persistent: the first manager created lives for the run and survives scene
// loads; a later copy destroys its own object when created. With no SDK in
// the engine every operation that would reach it does nothing, so a bare
// engine shows no ads and never crashes. SDK callbacks arrive from the SDK's
// per-frame update on the main thread; each one checks that the manager is
// still alive and that it answers the latest request.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/banner_ad.h"
#include "platform/ads_sdk/ad_types.h"
#include "platform/engine/component.h"

namespace fs::ads {
class AdsSdk;
class FullScreenAd;
}  // namespace fs::ads

class AdsManager : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "AdsManager"; }

  // The live manager, made on demand on a new persistent object named
  // "AdsManager"; such a manager has no scene settings (no slots, no ids).
  static AdsManager* Instance();

  // Scene settings.
  std::vector<BannerAd> bannerAd;
  std::string InterstitialAdId;
  std::string RewardedAdId;
  std::string RewardedInterstitialAdId;
  fs::SceneObject AdMayAppearPanel;
  std::string PrivacyPolicyLink;
  fs::SceneObject NoInternetPopup;

  // The loaded advertisements, empty when none has loaded.
  std::shared_ptr<fs::ads::FullScreenAd> interstitialAd;
  std::shared_ptr<fs::ads::FullScreenAd> rewardedAd;
  std::shared_ptr<fs::ads::FullScreenAd> rewardedInterstitialAd;

  // The reward kind of the rewarded ad being requested; written by each
  // requester just before ShowRewardedVideoAd, never cleared.
  std::string RewardedAdFor = "None";
  // The remove-ads flag as read at creation and changed by the two handlers;
  // banners and the interstitial follow it.
  bool IsAdRemoved = false;
  // Load failures of each format since its last successful load.
  int32_t ReloadInterstitialAdAttempts = 0;
  int32_t ReloadRewardedAdAttempts = 0;
  int32_t ReloadRewardedInterstitialAdAttempts = 0;
  // The move-on signal, read through MoveOnAfterAd.
  bool IsMoveOn = false;

  // Where a rewarded ad's outcome goes: true when the viewer earned the
  // reward, false at once when none could be shown. The reward dispatch,
  // which maps RewardedAdFor to the requesting screen's callback, is
  // installed here by the code that knows those screens; a manager without
  // it drops the outcome.
  std::function<void(bool result)> rewardResultHook;

  void Awake() override;
  void OnDestroy() override;

  // True when ads are removed: anything stored under "IsAdRemoved" but "No".
  // Reads the store on every call.
  [[nodiscard]] bool GetRemoveAdsStatus();
  void RemoveAdsFromGame();
  void ResetRemoveAds();

  // The no-internet gate, started on the manager by the menu and level
  // starts. While offline it holds the time scale at 0 behind NoInternetPopup
  // and ends when the connection returns (tested once per frame).
  fs::Sequence CheckInternetConnectionCo();

  // Configures the SDK and initialises it; once it completes the banners and
  // the interstitial load (unless removed) and both rewarded formats load.
  // Without consent every later request is marked non-personalised.
  void InitializeAdSdk(bool IsAdsPersonalizationAllowed);
  // The player withdrew consent: every later request, full-screen or banner,
  // is marked non-personalised, whatever the SDK was initialised with.
  void DisallowAdsPersonalization();
  void ShowPrivacyPolicy();

  // Banner slots by index. Each does nothing when ads are removed, when there
  // are no slots, or when the index is outside the slots.
  void ShowBanner(int BannerIndex);
  // Hides the slot's view if it has one; never makes one.
  void HideBanner(int BannerIndex);
  void DestroyBanner(int BannerIndex);

  void LoadInterstitialAd();
  // From this call on MoveOnAfterAd is false until the caller may go on: at
  // once when ads are removed or offline, after one real second when no
  // interstitial is ready, otherwise when the shown one closes or fails.
  void ShowInterstitial();
  [[nodiscard]] bool MoveOnAfterAd() const { return IsMoveOn; }
  // The live manager's move-on signal: the predicate every sequence that
  // waits behind an advertisement hands to WaitUntil.
  static bool MoveOn() { return Instance()->MoveOnAfterAd(); }

  void ShowRewardedVideoAd();
  void ShowRewardedInterstitialAd();
  [[nodiscard]] bool IsRewardedInterstitialAdNull() const { return rewardedInterstitialAd == nullptr; }

 private:
  enum class Format { Interstitial = 0, Rewarded = 1, RewardedInterstitial = 2 };
  // Per format: the delayed reload waiting to run, and the number of the
  // latest load request, so an answer to an older request is recognised.
  struct LoadState {
    fs::CallHandle reload;
    uint64_t latestRequest = 0;
  };

  fs::ads::AdsSdk* Sdk() const;
  [[nodiscard]] bool InternetReachable() const;
  [[nodiscard]] fs::ads::AdRequest NewAdRequest() const;
  [[nodiscard]] std::weak_ptr<AdsManager> WeakSelf();

  void LoadRewardedAd();
  void LoadRewardedInterstitialAd();
  void LoadFormat(Format format);
  void OnFormatLoaded(Format format, uint64_t request, std::shared_ptr<fs::ads::FullScreenAd> ad,
                      std::optional<fs::ads::LoadError> error);
  void RegisterInterstitialAdEventHandlers(fs::ads::FullScreenAd& ad);
  void RegisterRewardedAdEventHandlers(fs::ads::FullScreenAd& ad);
  void RegisterRewardedInterstititialAdEventHandlers(fs::ads::FullScreenAd& ad);
  void ShowRewardedFormat(Format format);

  void OnSdkInitialized();
  // The slot at BannerIndex, attached to the SDK, when the index operations
  // may act on it; null otherwise.
  BannerAd* UsableSlot(int BannerIndex);

  fs::Sequence InterstitialHandler();
  void AfterAd();
  void RewardedVideoAdResult(bool result);

  std::shared_ptr<fs::ads::FullScreenAd>& HandleOf(Format format);
  int32_t& AttemptsOf(Format format);
  const std::string& UnitIdOf(Format format) const;

  std::array<LoadState, 3> m_loads;
  bool m_isInstance = false;
  // Until the consent gate says otherwise, requests are non-personalised.
  bool m_personalizationAllowed = false;
  // The notice wait of the current interstitial request, and whether its ad
  // is on screen: while either lasts a new request joins the one under way.
  fs::SequenceHandle m_interstitialHandler;
  bool m_interstitialShowing = false;
  // A no-internet check holds the time scale at 0.
  bool m_internetCheckFreezing = false;
};
