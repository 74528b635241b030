#pragma once
// A consent-gate scene holding one AdsManager with three banner slots, a
// notice panel and a no-internet pop-up, on a manual-clock engine whose
// stand-in ads SDK is updated once per frame, as the runner does.

#include <memory>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "platform/ads_sdk/ads_sdk.h"
#include "platform/engine/engine.h"
#include "platform/prefs/memory_prefs_store.h"
#include "support/engine_fixture.h"

namespace ads_test {

using fs::ads::AdFormat;

// Records every show and hide of one object, to tell "never shown" from
// "shown and hidden again".
struct ActiveLog : fs::EngineObserver {
  explicit ActiveLog(std::string name) : watched(std::move(name)) {}
  std::string watched;
  std::vector<bool> changes;
  void OnActiveChanged(fs::SceneObject object, bool active) override {
    if (object.Name() == watched) changes.push_back(active);
  }
};

inline fs::ads::AdsSdkSettings QuietSdk() {
  fs::ads::AdsSdkSettings settings;
  settings.network.loadLatencySeconds = 0.5;
  settings.network.initLatencySeconds = 0.25;
  // The viewer acts only when a test tells it to.
  settings.playback.autoPlay = false;
  return settings;
}

struct AdsScene {
  explicit AdsScene(fs::ads::AdsSdkSettings settings = QuietSdk(), double frameSeconds = 1.0 / 60.0)
      : sdk(settings), f(frameSeconds) {
    fs::Engine& e = f.engine();
    e.SetService(&sdk);
    e.SetPrefs(&prefs);
    e.AddObserver(&panelLog);
    e.AddPoller([this] { sdk.Update(f.engine().GetTime().RealTime()); });
    e.GetApplication().forcedReachability = 1;
  }

  // Builds the scene and returns its manager; prefs written before this are
  // what the manager finds at creation.
  AdsManager* Build() {
    f.engine().RegisterScene(0, "ConsentScene", [this](fs::Engine& e) {
      fs::SceneObject canvas = e.CreateObject("Canvas");
      fs::SceneObject panel = e.CreateObject("AdMayAppearPanel", canvas);
      fs::SceneObject popup = e.CreateObject("NoInternetPopup", canvas);
      panel.SetActive(false);
      popup.SetActive(false);
      AdsManager* m = e.CreateObject("AdsManager").AddComponent<AdsManager>();
      m->InterstitialAdId = "int-unit";
      m->RewardedAdId = "rew-unit";
      m->RewardedInterstitialAdId = "rewint-unit";
      m->PrivacyPolicyLink = "https://example.org/privacy";
      m->AdMayAppearPanel = panel;
      m->NoInternetPopup = popup;
      for (int i = 0; i < 3; ++i) {
        BannerAd slot;
        slot.BannerAdId = "banner-" + std::to_string(i);
        m->bannerAd.push_back(slot);
      }
      m->rewardResultHook = [this](bool result) { outcomes.push_back(result); };
    });
    f.engine().LoadSceneNow(0);
    panelLog.changes.clear();  // the builder's own hide is not the manager's
    ads = AdsManager::Instance();
    return ads;
  }

  // Initialises the SDK and runs until every first load has answered.
  void InitializeAndLoad(bool personalizationAllowed = false) {
    ads->InitializeAdSdk(personalizationAllowed);
    f.Simulate(1.0);
  }

  void SetOnline(bool online) { f.engine().GetApplication().forcedReachability = online ? 1 : 0; }
  void SetFill(bool fill) {
    auto behaviour = sdk.GetNetworkBehaviour();
    behaviour.fillRate = fill ? 1.0 : 0.0;
    sdk.SetNetworkBehaviour(behaviour);
  }
  void SetLatency(double seconds) {
    auto behaviour = sdk.GetNetworkBehaviour();
    behaviour.loadLatencySeconds = seconds;
    sdk.SetNetworkBehaviour(behaviour);
  }

  std::vector<fs::ads::RecordedRequest> RequestsOf(AdFormat format) const {
    std::vector<fs::ads::RecordedRequest> out;
    for (const auto& r : sdk.Requests())
      if (r.format == format) out.push_back(r);
    return out;
  }
  size_t CountOf(AdFormat format) const { return RequestsOf(format).size(); }
  fs::SceneObject Panel() { return ads->AdMayAppearPanel; }
  fs::SceneObject Popup() { return ads->NoInternetPopup; }

  // Declared before the engine, so they outlive it.
  fs::ads::AdsSdk sdk;
  fs::MemoryPrefsStore prefs;
  std::vector<bool> outcomes;
  ActiveLog panelLog{"AdMayAppearPanel"};
  fs::testing::EngineFixture f;
  AdsManager* ads = nullptr;
};

}  // namespace ads_test
