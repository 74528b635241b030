/*
 * Runs an advert as a loop: hide the panel, wait for the manager's picture, let a caller show it,
 * then on a close or a tap hide it again, request another entry and go back to waiting.
 * IsAdLoaded, IsAdCloseableNow and m_isShowing carry the state between the sequences and the
 * button handlers, and BeforeAdLoadSetup clears all three. LoadInterstitialAd has to come before
 * RestartCheck: it clears the manager's ready flag, and without that the new wait could accept the
 * picture just shown.
 */
#include "crosspromo/cp_interstitial_ad.h"

#include <cstdio>
#include <memory>

#include "crosspromo/cp_manager.h"
#include "crosspromo/promo_support.h"
#include "platform/engine/engine.h"

std::string FormatCountdown(float seconds) {
  char buf[32];
  // %g drops trailing zeros, so whole seconds print without a decimal point.
  std::snprintf(buf, sizeof buf, "%g", double(seconds));
  return buf;
}

void CPInterstitialAd::AddListener(fs::Button& button, void (CPInterstitialAd::*handler)()) {
  // The buttons may outlive the view: a press then reaches nobody.
  std::weak_ptr<fs::Component> weak = weak_from_this();
  button.AddListener([weak, handler] {
    auto self = weak.lock();
    // The weak pointer was made from this very object, so the cast back to CPInterstitialAd is
    // valid.
    if (self && self->IsAlive()) (static_cast<CPInterstitialAd*>(self.get())->*handler)();
  });
}

void CPInterstitialAd::Start() {
  if (crosspromo::AdsRemoved()) {
    Object().SetActive(false);
    return;
  }
  if (fs::Button* close = AdCloseBtn.Get()) AddListener(*close, &CPInterstitialAd::OnAdClose);
  if (fs::Button* ad = AdBtn.Get()) AddListener(*ad, &CPInterstitialAd::OnAdClick);
  BeforeAdLoadSetup();
  RestartCheck();
}

void CPInterstitialAd::BeforeAdLoadSetup() {
  BgImage->SetEnabled(false);
  AdHolder.SetActive(false);
  CloseIcon.SetActive(false);
  CountdownText.SetActive(false);
  IsAdCloseableNow = false;
  IsAdLoaded = false;
  m_isShowing = false;
}

void CPInterstitialAd::RestartCheck() {
  m_checkCo.Stop();
  m_checkCo = StartSequence(CheckForInterstitialAdCo());
}

fs::Sequence CPInterstitialAd::CheckForInterstitialAdCo() {
  // Asking now makes the manager, whose fetch then starts 3 s later.
  CPManager::Instance();
  co_await fs::WaitUntil([] { return CPManager::Instance()->IsInterstitialAdReady(); });
  CPManager* manager = CPManager::Instance();
  AdStoreLink = manager->InterstitialAdStoreLink;
  // Without a picture the wait simply ends: IsAdLoaded stays false, and so does CanShowAd.
  if (!manager->InterstitialAdTexture) co_return;
  AdImage->sprite = manager->InterstitialAdTexture;
  IsAdLoaded = true;
}

bool CPInterstitialAd::CanShowAd() { return !crosspromo::AdsRemoved() && IsAdLoaded; }

void CPInterstitialAd::ShowAd() {
  if (crosspromo::AdsRemoved()) return;
  if (UseCountdownToCloseAd) {
    CountdownCoObj = StartSequence(CountdownCo());
  } else {
    IsAdCloseableNow = true;
    CloseIcon.SetActive(true);
  }
  BgImage->SetEnabled(true);
  AdHolder.SetActive(true);
  IsAdLoaded = false;
  m_isShowing = true;
}

fs::Sequence CPInterstitialAd::CountdownCo() {
  CountdownText.SetActive(true);
  float t = CountdownTime;
  while (t > 0) {
    if (fs::Text* text = CountdownText.GetComponent<fs::Text>()) text->text = FormatCountdown(t);
    // A fraction costs a full wait: 2.5 shows 2.5, 1.5 and 0.5, so closing unlocks after three
    // one-second waits. Zero or less unlocks at once.
    t -= 1;
    co_await fs::WaitReal(1.0f);
  }
  IsAdCloseableNow = true;
  CloseIcon.SetActive(true);
  CountdownText.SetActive(false);
  CountdownCoObj.reset();
}

void CPInterstitialAd::OnAdClose() {
  if (!IsAdCloseableNow) return;
  BeforeAdLoadSetup();
  CPManager::Instance()->LoadInterstitialAd();
  RestartCheck();
}

void CPInterstitialAd::OnAdClick() {
  // The promotion button may sit outside AdHolder in a scene; a press while
  // nothing shows must not open a link from an earlier showing.
  if (!m_isShowing) return;
  // A tap may come in mid-countdown. Left running, the sequence would later set IsAdCloseableNow
  // and show CloseIcon on a hidden panel.
  if (CountdownCoObj) {
    CountdownCoObj->Stop();
    CountdownCoObj.reset();
  }
  BeforeAdLoadSetup();
  CPManager* manager = CPManager::Instance();
  // AdStoreLink was copied together with the picture, so it still matches the advert on show if
  // the manager has chosen another entry since.
  crosspromo::OpenStoreLink(GetEngine(), AdStoreLink, manager->settings.storeLinkSchemes);
  manager->LoadInterstitialAd();
  RestartCheck();
}
