#include "ads/ads_manager.h"

#include <algorithm>
#include <climits>

#include "platform/ads_sdk/ads_sdk.h"
#include "platform/ads_sdk/full_screen_ad.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "state/access_points.h"
#include "state/prefs_keys.h"

using fs::ads::AdFormat;
using fs::ads::FullScreenAd;

namespace {

AdFormat SdkFormat(int format) {
  switch (format) {
    case 0:
      return AdFormat::Interstitial;
    case 1:
      return AdFormat::Rewarded;
    default:
      return AdFormat::RewardedInterstitial;
  }
}

// Keeps a flag set for as long as the sequence that set it runs, however it
// ends (finished, stopped, or its owner destroyed).
struct FlagWhileAlive {
  explicit FlagWhileAlive(bool& flag) : m_flag(flag) { m_flag = true; }
  ~FlagWhileAlive() { m_flag = false; }
  FlagWhileAlive(const FlagWhileAlive&) = delete;
  FlagWhileAlive& operator=(const FlagWhileAlive&) = delete;

 private:
  bool& m_flag;
};

}  // namespace

AdsManager* AdsManager::Instance() { return shared::PersistentInstance<AdsManager>("AdsManager"); }

void AdsManager::Awake() {
  m_isInstance = shared::ClaimPersistent(*this);
  if (!m_isInstance) return;
  fs::PrefsStore& store = GetEngine().Prefs();
  if (!store.HasKey(prefs::kIsAdRemoved)) store.SetString(prefs::kIsAdRemoved, prefs::kNo);
  IsAdRemoved = GetRemoveAdsStatus();
  GetEngine().GetScreen().sleepTimeout = -1;
  if (fs::ads::AdsSdk* sdk = Sdk()) sdk->SetRaiseAdEventsOnMainThread(true);
}

void AdsManager::OnDestroy() {
  if (!m_isInstance) return;
  // Nothing would hide or close them once the manager is gone.
  for (auto* ad : {&interstitialAd, &rewardedAd, &rewardedInterstitialAd}) {
    if (*ad) (*ad)->Destroy();
    ad->reset();
  }
  for (BannerAd& slot : bannerAd) slot.DestroyBanner();
}

fs::ads::AdsSdk* AdsManager::Sdk() const {
  return m_isInstance && IsAlive() ? GetEngine().Service<fs::ads::AdsSdk>() : nullptr;
}

bool AdsManager::InternetReachable() const {
  return IsAlive() &&
         GetEngine().GetApplication().InternetReachability() != fs::Reachability::NotReachable;
}

fs::ads::AdRequest AdsManager::NewAdRequest() const {
  fs::ads::AdRequest request;
  request.nonPersonalized = !m_personalizationAllowed;
  return request;
}

std::weak_ptr<AdsManager> AdsManager::WeakSelf() {
  return std::static_pointer_cast<AdsManager>(shared_from_this());
}

// ---------------------------------------------------------------- remove-ads flag

bool AdsManager::GetRemoveAdsStatus() {
  if (!IsAlive()) return IsAdRemoved;
  return GetEngine().Prefs().GetString(prefs::kIsAdRemoved) != prefs::kNo;
}

void AdsManager::RemoveAdsFromGame() {
  if (IsAlive()) GetEngine().Prefs().SetString(prefs::kIsAdRemoved, prefs::kYes);
  IsAdRemoved = true;
  // The banner operations ignore a removed game, so a banner left up now
  // could never be hidden again.
  for (BannerAd& slot : bannerAd) slot.DestroyBanner();
}

void AdsManager::ResetRemoveAds() {
  if (IsAlive()) GetEngine().Prefs().SetString(prefs::kIsAdRemoved, prefs::kNo);
  IsAdRemoved = false;
}

// ---------------------------------------------------------------- SDK set-up

void AdsManager::InitializeAdSdk(bool IsAdsPersonalizationAllowed) {
  // Every later request, full-screen or banner, says whether the player
  // allowed personalised ads.
  m_personalizationAllowed = IsAdsPersonalizationAllowed;
  fs::ads::AdsSdk* sdk = Sdk();
  if (!sdk) return;
  fs::ads::RequestConfiguration configuration;
  configuration.maxAdContentRating = fs::ads::MaxAdContentRating::MA;
  configuration.tagForChildDirectedTreatment = fs::ads::TagForChildDirectedTreatment::False;
  configuration.tagForUnderAgeOfConsent = fs::ads::TagForUnderAgeOfConsent::False;
  sdk->SetRequestConfiguration(configuration);
  // The status is not examined: the loads below retry on their own.
  sdk->Initialize([weak = WeakSelf()](fs::ads::InitStatus) {
    if (auto self = weak.lock(); self && self->IsAlive()) self->OnSdkInitialized();
  });
}

void AdsManager::DisallowAdsPersonalization() {
  m_personalizationAllowed = false;
  // Banner requests read the flag from their slot when they load.
  for (BannerAd& slot : bannerAd) slot.Attach(Sdk(), /*nonPersonalized=*/true);
}

void AdsManager::OnSdkInitialized() {
  if (!IsAdRemoved) {
    for (BannerAd& slot : bannerAd) {
      slot.Attach(Sdk(), !m_personalizationAllowed);
      slot.LoadBannerAd();
    }
    LoadInterstitialAd();
  }
  // Rewarded ads are what the player asks for, so they stay with ads removed.
  LoadRewardedAd();
  LoadRewardedInterstitialAd();
}

void AdsManager::ShowPrivacyPolicy() {
  if (IsAlive()) GetEngine().GetApplication().OpenURL(PrivacyPolicyLink);
}

// ---------------------------------------------------------------- banner slots

BannerAd* AdsManager::UsableSlot(int BannerIndex) {
  if (IsAdRemoved) return nullptr;
  if (bannerAd.empty()) return nullptr;
  if (BannerIndex < 0 || static_cast<size_t>(BannerIndex) >= bannerAd.size()) return nullptr;
  BannerAd& slot = bannerAd[static_cast<size_t>(BannerIndex)];
  slot.Attach(Sdk(), !m_personalizationAllowed);
  return &slot;
}

void AdsManager::ShowBanner(int BannerIndex) {
  if (BannerAd* slot = UsableSlot(BannerIndex)) slot->ShowBanner();
}

void AdsManager::HideBanner(int BannerIndex) {
  if (BannerAd* slot = UsableSlot(BannerIndex)) slot->HideBanner();
}

void AdsManager::DestroyBanner(int BannerIndex) {
  if (BannerAd* slot = UsableSlot(BannerIndex)) slot->DestroyBanner();
}

// ---------------------------------------------------------------- full-screen formats

std::shared_ptr<FullScreenAd>& AdsManager::HandleOf(Format format) {
  switch (format) {
    case Format::Interstitial:
      return interstitialAd;
    case Format::Rewarded:
      return rewardedAd;
    case Format::RewardedInterstitial:
      break;
  }
  return rewardedInterstitialAd;
}

int32_t& AdsManager::AttemptsOf(Format format) {
  switch (format) {
    case Format::Interstitial:
      return ReloadInterstitialAdAttempts;
    case Format::Rewarded:
      return ReloadRewardedAdAttempts;
    case Format::RewardedInterstitial:
      break;
  }
  return ReloadRewardedInterstitialAdAttempts;
}

const std::string& AdsManager::UnitIdOf(Format format) const {
  switch (format) {
    case Format::Interstitial:
      return InterstitialAdId;
    case Format::Rewarded:
      return RewardedAdId;
    case Format::RewardedInterstitial:
      break;
  }
  return RewardedInterstitialAdId;
}

void AdsManager::LoadInterstitialAd() { LoadFormat(Format::Interstitial); }
void AdsManager::LoadRewardedAd() { LoadFormat(Format::Rewarded); }
void AdsManager::LoadRewardedInterstitialAd() { LoadFormat(Format::RewardedInterstitial); }

void AdsManager::LoadFormat(Format format) {
  if (format == Format::Interstitial && IsAdRemoved) return;
  std::shared_ptr<FullScreenAd>& handle = HandleOf(format);
  if (handle) {
    const bool wasOnScreen = format == Format::Interstitial && m_interstitialShowing;
    handle->Destroy();
    handle.reset();
    // A destroyed ad sends no closed event, and its caller is still waiting.
    if (wasOnScreen) AfterAd();
  }
  fs::ads::AdsSdk* sdk = Sdk();
  if (!sdk) return;
  const size_t index = static_cast<size_t>(format);
  const uint64_t request = ++m_loads[index].latestRequest;
  sdk->Load(SdkFormat(static_cast<int>(format)), UnitIdOf(format), NewAdRequest(),
            [weak = WeakSelf(), format, request](std::shared_ptr<FullScreenAd> ad,
                                                 std::optional<fs::ads::LoadError> error) {
              auto self = weak.lock();
              if (self && self->IsAlive()) {
                self->OnFormatLoaded(format, request, std::move(ad), std::move(error));
              } else if (ad) {
                ad->Destroy();
              }
            });
}

void AdsManager::OnFormatLoaded(Format format, uint64_t request, std::shared_ptr<FullScreenAd> ad,
                                std::optional<fs::ads::LoadError> error) {
  LoadState& state = m_loads[static_cast<size_t>(format)];
  // A newer request is on its way: this answer would replace or reschedule
  // what that one brings, so it is dropped.
  if (request != state.latestRequest) {
    if (ad) ad->Destroy();
    return;
  }
  state.reload.Cancel();
  if (!ad || error) {
    if (ad) ad->Destroy();
    int32_t& attempts = AttemptsOf(format);
    if (attempts < INT32_MAX) ++attempts;
    // 2, 4, 8, 16, 32, then 64 seconds of game time; retries never stop.
    const float delaySeconds = static_cast<float>(1 << std::min(6, attempts));
    state.reload = Invoke([this, format] { LoadFormat(format); }, delaySeconds);
    return;
  }
  AttemptsOf(format) = 0;
  HandleOf(format) = ad;
  switch (format) {
    case Format::Interstitial:
      RegisterInterstitialAdEventHandlers(*ad);
      break;
    case Format::Rewarded:
      RegisterRewardedAdEventHandlers(*ad);
      break;
    case Format::RewardedInterstitial:
      RegisterRewardedInterstititialAdEventHandlers(*ad);
      break;
  }
}

// The handlers run from the SDK's update; the ad releases them when it is
// destroyed, and they check the manager is alive before acting.
void AdsManager::RegisterInterstitialAdEventHandlers(FullScreenAd& ad) {
  auto finished = [weak = WeakSelf()] {
    if (auto self = weak.lock(); self && self->IsAlive()) {
      self->AfterAd();
      self->LoadInterstitialAd();
    }
  };
  ad.OnAdFullScreenContentClosed = finished;
  ad.OnAdFullScreenContentFailed = [finished](const fs::ads::AdError&) { finished(); };
}

void AdsManager::RegisterRewardedAdEventHandlers(FullScreenAd& ad) {
  auto reload = [weak = WeakSelf()] {
    if (auto self = weak.lock(); self && self->IsAlive()) self->LoadRewardedAd();
  };
  ad.OnAdFullScreenContentClosed = reload;
  ad.OnAdFullScreenContentFailed = [reload](const fs::ads::AdError&) { reload(); };
}

void AdsManager::RegisterRewardedInterstititialAdEventHandlers(FullScreenAd& ad) {
  auto reload = [weak = WeakSelf()] {
    if (auto self = weak.lock(); self && self->IsAlive()) self->LoadRewardedInterstitialAd();
  };
  ad.OnAdFullScreenContentClosed = reload;
  ad.OnAdFullScreenContentFailed = [reload](const fs::ads::AdError&) { reload(); };
}

// ---------------------------------------------------------------- interstitial

void AdsManager::ShowInterstitial() {
  if (IsAdRemoved || !InternetReachable()) {
    AfterAd();
    return;
  }
  // A second request while one is under way joins it: starting another
  // would find the shown ad unusable and destroy it mid-show.
  if (m_interstitialHandler.IsRunning() || m_interstitialShowing) return;
  m_interstitialHandler = StartSequence(InterstitialHandler());
  // A hidden manager runs no sequence; its caller must still go on.
  if (!m_interstitialHandler.IsRunning() && !m_interstitialShowing) AfterAd();
}

fs::Sequence AdsManager::InterstitialHandler() {
  IsMoveOn = false;
  AdMayAppearPanel.SetActive(true);
  // Real time, so the notice also ends while the game is paused.
  co_await fs::WaitReal(1.0f);
  if (interstitialAd && interstitialAd->CanShow()) {
    // The move-on signal waits for the ad's closed or failed event.
    m_interstitialShowing = true;
    interstitialAd->Show();
    co_return;
  }
  AfterAd();
  LoadInterstitialAd();
}

void AdsManager::AfterAd() {
  m_interstitialShowing = false;
  AdMayAppearPanel.SetActive(false);
  IsMoveOn = true;
}

// ---------------------------------------------------------------- rewarded formats

void AdsManager::ShowRewardedVideoAd() { ShowRewardedFormat(Format::Rewarded); }
void AdsManager::ShowRewardedInterstitialAd() { ShowRewardedFormat(Format::RewardedInterstitial); }

void AdsManager::ShowRewardedFormat(Format format) {
  std::shared_ptr<FullScreenAd>& ad = HandleOf(format);
  if (ad && ad->CanShow() && InternetReachable()) {
    // Closing before the reward only reloads (the handlers above): no outcome.
    ad->Show([weak = WeakSelf()](const fs::ads::Reward&) {
      if (auto self = weak.lock(); self && self->IsAlive()) self->RewardedVideoAdResult(true);
    });
    return;
  }
  RewardedVideoAdResult(false);
  LoadFormat(format);
}

void AdsManager::RewardedVideoAdResult(bool result) {
  // A copy, so a hook that replaces itself finishes safely.
  std::function<void(bool)> hook = rewardResultHook;
  if (hook) hook(result);
}

// ---------------------------------------------------------------- no-internet gate

fs::Sequence AdsManager::CheckInternetConnectionCo() {
  if (InternetReachable()) co_return;
  if (m_internetCheckFreezing) {
    // Another check already saved the game's own time scale and will put it
    // back; saving the 0 it set would leave the game frozen once the
    // connection returns. This one only waits with it.
    co_await fs::WaitUntil([this] { return InternetReachable() || !m_internetCheckFreezing; });
    co_return;
  }
  FlagWhileAlive freezing(m_internetCheckFreezing);
  const double savedTimeScale = GetEngine().TimeScale();
  GetEngine().SetTimeScale(0.0);
  NoInternetPopup.SetActive(true);
  co_await fs::WaitUntil([this] { return InternetReachable(); });
  NoInternetPopup.SetActive(false);
  GetEngine().SetTimeScale(savedTimeScale);
}
