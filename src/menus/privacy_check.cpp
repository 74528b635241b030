#include "menus/privacy_check.h"

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "platform/prefs/prefs_store.h"
#include "state/prefs_keys.h"

namespace {

bool Reachable(fs::Engine& engine) {
  return engine.GetApplication().InternetReachability() != fs::Reachability::NotReachable;
}

}  // namespace

void PrivacyCheck::Start() {
  StartSequence(StartUp());
}

fs::Sequence PrivacyCheck::StartUp() {
  fs::PrefsStore& store = GetEngine().Prefs();
  if (!store.HasKey(prefs::kIsPrivacyAccepted)) store.SetString(prefs::kIsPrivacyAccepted, prefs::kNo);
  co_await fs::WaitReal(1.0f);
  if (CheckForInternet && !Reachable(GetEngine())) {
    fs::SceneObject popup = AdsManager::Instance()->NoInternetPopup;
    popup.SetActive(true);
    co_await fs::WaitUntil([this] { return Reachable(GetEngine()); });
    popup.SetActive(false);
  }
  StartGame();
}

void PrivacyCheck::StartGame() {
  if (GetEngine().Prefs().GetString(prefs::kIsPrivacyAccepted) == prefs::kYes) {
    StartSequence(LoadNextSceneCo());
  } else {
    PrivacyPanel.SetActive(true);
  }
}

void PrivacyCheck::AcceptPrivacyAndProceed() {
  GetEngine().Prefs().SetString(prefs::kIsPrivacyAccepted, prefs::kYes);
  // Analytics waits for this answer: nothing was collected before it.
  AnalyticsManager::Instance()->SetPrivacyConsent(true);
  StartSequence(LoadNextSceneCo());
}

fs::Sequence PrivacyCheck::LoadNextSceneCo() {
  // A second accept (a double press, a script) must not initialise the SDK
  // twice or queue a second load.
  if (m_loading) co_return;
  m_loading = true;
  PrivacyPanel.SetActive(false);
  LoadingPanel.SetActive(true);
  AdsManager::Instance()->InitializeAdSdk(/*IsAdsPersonalizationAllowed=*/false);
  co_await fs::WaitReal(TimeToLoadNextScene);
  GetEngine().LoadScene(m_nextScene);
}

void PrivacyCheck::StartAtScene(int buildIndex) {
  m_nextScene = buildIndex;
  if (GetEngine().Prefs().GetString(prefs::kIsPrivacyAccepted) != prefs::kYes) return;
  // What LoadNextSceneCo does, at once: the SDK is still initialised here,
  // and only here, before any scene asks it for an advertisement.
  m_loading = true;
  AdsManager::Instance()->InitializeAdSdk(/*IsAdsPersonalizationAllowed=*/false);
  GetEngine().LoadScene(m_nextScene);
}

void PrivacyCheck::ShowPrivacyPolicy() { AdsManager::Instance()->ShowPrivacyPolicy(); }
