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
