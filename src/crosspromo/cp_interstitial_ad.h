#pragma once
// CPInterstitialAd: the full-screen cross-promotion panel. Before its first
// frame it hides the panel and waits, testing once per frame, until the
// manager has an interstitial image; CanShowAd is then true. ShowAd puts the
// panel up; the close button works only after CountdownTime seconds of real
// time (so also while the game is paused), while a tap on the promotion
// opens its store page at any moment. Either way the panel goes back to
// hidden and the manager is asked for the next entry: one load serves one
// showing. With ads removed the view hides its object and never shows.

#include <optional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ui_components.h"

class CPInterstitialAd : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "CPInterstitialAd"; }

  // Settings.
  bool UseCountdownToCloseAd = true;
  float CountdownTime = 3.0f;
  // Scene settings.
  fs::Ref<fs::Image> BgImage;
  fs::SceneObject AdHolder;
  fs::Ref<fs::Image> AdImage;
  fs::Ref<fs::Button> AdBtn;
  fs::Ref<fs::Button> AdCloseBtn;
  fs::SceneObject CloseIcon;
  fs::SceneObject CountdownText;

  std::string AdStoreLink;
  bool IsAdCloseableNow = false;
  bool IsAdLoaded = false;
  // The running countdown, kept so that a tap can stop it.
  std::optional<fs::SequenceHandle> CountdownCoObj;

  void Start() override;

  [[nodiscard]] bool CanShowAd();
  void ShowAd();

 private:
  void OnAdClick();
  void OnAdClose();
  void BeforeAdLoadSetup();
  fs::Sequence CheckForInterstitialAdCo();
  fs::Sequence CountdownCo();
  void RestartCheck();
  void AddListener(fs::Button& button, void (CPInterstitialAd::*handler)());

  fs::SequenceHandle m_checkCo;
  // Between ShowAd and the close or tap that ends the showing.
  bool m_isShowing = false;
};

// Seconds left as the countdown shows them: "3", "2", "1", or "2.5".
std::string FormatCountdown(float seconds);
