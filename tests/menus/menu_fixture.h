/*
 * Builds the menu scene in code and gives tests handles to drive and inspect it. Constructing a
 * MenuScene only wires the services into the engine and registers the scenes; the menu objects
 * come into being when scene 1 is loaded and Build runs. A test that starts at the menu fills
 * prefs first, calls Open, then calls handlers through menu and modes and moves the clock through
 * f. Results are read from the objects' active flags, the prefs store and the recordings.
 */
#pragma once
// A small menu scene for the menu tests: the menu controller and the mode
// selection over shared panels, three buses in the garage, the three modes'
// level buttons, the settings markers, a sound manager with a click clip,
// the stand-in ad and analytics SDKs and an in-memory prefs store, on a
// manual clock.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "audio_ui/sound_vx.h"
#include "menus/main_script_vxus.h"
#include "menus/mode_selection_vx.h"
#include "platform/ads_sdk/ads_sdk.h"
#include "platform/ads_sdk/banner_view.h"
#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/ui_components.h"
#include "platform/net/url_opener.h"
#include "platform/prefs/memory_prefs_store.h"
#include "rewards/reward_dispatch.h"
#include "state/prefs_keys.h"
#include "support/analytics_support.h"
#include "support/engine_fixture.h"

namespace menutest {

inline fs::analytics::AnalyticsSettings QuickAnalytics() {
  fs::analytics::AnalyticsSettings s;
  s.dependencyDelay = std::chrono::milliseconds(0);
  // From the frame loop, as in headless runs: the check is done one frame
  // after it starts, on every run.
  s.completionDelivery = fs::analytics::CompletionDelivery::OnUpdate;
  return s;
}

inline fs::ads::AdsSdkSettings QuietAds() {
  fs::ads::AdsSdkSettings s;
  s.playback.autoPlay = false;  // tests act as the viewer
  return s;
}

// Services and their recordings outlive the engine: declared first.
struct Services {
  fs::MemoryPrefsStore prefs;
  fs::analytics::AnalyticsSdk analytics{QuickAnalytics()};
  fs::ads::AdsSdk ads{QuietAds()};
  fs::RecordingUrlOpener opener;
};

// The Services base is constructed before f and destroyed after it, so the raw pointers the engine
// receives stay valid for its whole life. The engine's callbacks capture this, so a scene must
// keep its address.
struct MenuScene : Services {
  fs::testing::EngineFixture f;
  fs::RecordingAudioOutput* audio = nullptr;
  // This and modes stay null until Build has run, so only tests that have loaded scene 1 may use
  // them.
  MainScript_VXus* menu = nullptr;
  ModeSelection_VX* modes = nullptr;
  // Faked cross-promotion interstitial.
  bool crossPromoLoaded = false;
  int crossPromoShown = 0;

  static constexpr int kBuses = 3;
  // Raising kBuses alone still compiles: the missing entry becomes 0, which makes the added bus
  // free.
  static constexpr int32_t kPrices[kBuses] = {0, 1000, 2500};

  // By default a player who has passed the consent gate, so analytics collects.
  explicit MenuScene(bool privacyAccepted = true) {
    // When false, the key is not written at all, so the store is that of a first start, not of a
    // player who declined.
    if (privacyAccepted) prefs.SetString(prefs::kIsPrivacyAccepted, prefs::kYes);
    auto out = std::make_unique<fs::RecordingAudioOutput>();
    audio = out.get();
    fs::Engine& e = f.engine();
    e.SetAudioOutput(std::move(out));
    e.SetPrefs(&prefs);
    e.SetService(&analytics);
    e.SetService(&ads);
    // Both SDKs are driven by real time, so they go on while a test holds the time scale at 0.
    e.AddPoller([this] {
      ads.Update(f.engine().GetTime().RealTime());
      analytics.Update(f.engine().GetTime().RealTime());
    });
    e.GetApplication().forcedReachability = 1;
    e.GetApplication().urlOpener = [this](std::string_view url) { return opener.Open(url); };
    e.RegisterScene(1, "MainScene", [this](fs::Engine& eng) { Build(eng); });
    e.RegisterScene(2, "PlayScene", [](fs::Engine& eng) { eng.CreateObject("PlaySceneRoot"); });
  }

  // Loads the menu and runs its first frame (Start). The ad manager that the
  // menu's creation made gets three banner slots first.
  void Open() {
    f.engine().LoadSceneNow(1);
    AdsManager* manager = AdsManager::Instance();
    // An ad manager can live on from an earlier scene, so only an empty list is filled; without
    // the check a second Open could leave six slots instead of three.
    if (manager->bannerAd.empty()) {
      for (int i = 0; i < 3; ++i) {
        BannerAd slot;
        slot.BannerAdId = "banner-" + std::to_string(i);
        manager->bannerAd.push_back(slot);
      }
    }
    f.Step();
  }

  bool BannerVisible(size_t slot) {
    const auto& view = AdsManager::Instance()->bannerAd.at(slot).BannerAdView;
    return view && view->IsVisible();
  }

  // Screen and button events need the analytics dependency check done.
  void WaitForAnalytics() { fs::testing::WaitForAnalyticsReady(f, AnalyticsManager::Instance()); }

  std::vector<std::string> Events() const { return fs::testing::EventNames(analytics); }

  // Every key and its value as text, to compare whole stores.
  std::map<std::string, std::string> Store() const {
    std::map<std::string, std::string> out;
    // The type is lost here: the int 1 and the text "1" both come out as "1", so comparing stores
    // does not show which of the two was written.
    for (const auto& [key, value] : prefs.Values())
      out[key] = std::holds_alternative<int32_t>(value) ? std::to_string(std::get<int32_t>(value))
                                                        : std::get<std::string>(value);
    return out;
  }

  fs::SceneObject Obj(std::string_view name) { return f.engine().FindIncludingHidden(name); }
  // Reads the object's own flag alone, so a child can count as shown while its parent panel is
  // hidden.
  bool Shown(std::string_view name) { return Obj(name).ActiveSelf(); }

  std::vector<fs::SceneObject>& LevelsOf(int mode) {
    return mode == 1 ? modes->AllLEVELsP_VX : mode == 2 ? modes->AllParkingLvls : modes->AllImpossibleLvls;
  }
  // Levels count from 1 and the vector from 0, so Level(2, 26) reads index 25. The index is not
  // checked: number must lie in 1 to 15, 26 or 10 for modes 1, 2 and 3.
  fs::SceneObject Level(int mode, int number) { return LevelsOf(mode)[number - 1]; }
  bool Interactable(fs::SceneObject o) { return o.GetComponent<fs::Button>()->interactable; }

 private:
  fs::SceneObject Panel(fs::Engine& e, fs::SceneObject parent, const char* name, bool shown = false) {
    fs::SceneObject o = e.CreateObject(name, parent);
    o.SetActive(shown);
    return o;
  }

  // Each level starts with Lock shown and its other badges hidden, as an untouched locked level.
  // The names L1, L2 and so on repeat in all three panels, so reach a button through Level; its
  // name alone does not tell the mode.
  std::vector<fs::SceneObject> LevelButtons(fs::Engine& e, fs::SceneObject panel, int count) {
    std::vector<fs::SceneObject> out;
    for (int n = 1; n <= count; ++n) {
      fs::SceneObject b = e.CreateObject("L" + std::to_string(n), panel);
      b.AddComponent<fs::Button>();
      Panel(e, b, "Lock", true);
      Panel(e, b, "Completed");
      Panel(e, b, "Glow");
      out.push_back(b);
    }
    return out;
  }

  fs::Ref<fs::Image> Marker(fs::Engine& e, fs::SceneObject parent, std::string name) {
    fs::SceneObject o = e.CreateObject(std::move(name), parent);
    return o.AddComponent<fs::Image>();
  }

  void Build(fs::Engine& e) {
    fs::SceneObject sound = e.CreateObject("SOUND_VX");
    sound.AddComponent<fs::AudioSource>();
    sound.AddComponent<SOUND_VX>()->VX_buttonClick =
        std::make_shared<fs::AudioClipAsset>(fs::AudioClipAsset{"click", "click", 0.1f});

    fs::SceneObject canvas = e.CreateObject("Canvas");
    // Tests find these panels by name, and both controllers below get the same objects, so a panel
    // that one of them hides is hidden for the other as well.
    fs::SceneObject mainP = Panel(e, canvas, "MainP_VX");
    fs::SceneObject modeP = Panel(e, canvas, "ModeSelP_VX");
    fs::SceneObject cityP = Panel(e, canvas, "LEVELsP_VX");
    fs::SceneObject parkP = Panel(e, canvas, "ParkingP");
    fs::SceneObject impP = Panel(e, canvas, "IMpossibleP");
    fs::SceneObject garage = Panel(e, canvas, "VehicleSelP_VX");
    fs::SceneObject loading = Panel(e, canvas, "LoadingPanel");
    fs::SceneObject settings = Panel(e, canvas, "SettingP");

    fs::SceneObject menuObj = e.CreateObject("MainScript_VXus");
    // The fields are filled after the component has been added. That is early enough for Start,
    // which runs with the first frame, once Build has returned.
    MainScript_VXus* m = menuObj.AddComponent<MainScript_VXus>();
    // As the menu scene does: the garage's rewards come through the dispatch.
    menuObj.AddComponent<rewards::RewardDispatch>();
    m->MainP_VX = mainP;
    m->ModeSelP_VX = modeP;
    m->LEVELsP_VX = cityP;
    m->ParkingP = parkP;
    m->IMpossibleP = impP;
    m->VehicleSelP_VX = garage;
    m->LoadingPanel = loading;
    m->SettingP = settings;
    m->QUITP_VX = Panel(e, canvas, "QUITP_VX");
    m->RewardedP = Panel(e, garage, "RewardedP");
    m->RewardP_VX = Panel(e, garage, "RewardP_VX");
    m->NoAdPopUp = Panel(e, canvas, "NoAdPopUp");
    m->CongratsPopUp = Panel(e, canvas, "CongratsPopUp");
    m->PopUpPanel_VX = Panel(e, garage, "PopUpPanel_VX");
    m->LessCoinsNotification_VX = Panel(e, m->PopUpPanel_VX, "LessCoinsNotification_VX");
    m->NewVehicleUnlockedMsg_VX = Panel(e, m->PopUpPanel_VX, "NewVehicleUnlockedMsg_VX");
    m->BuyButton_VX = Panel(e, garage, "BuyButton_VX", true);
    m->NextButton_VX = Panel(e, garage, "NextButton_VX", true);
    m->Unlockbtn = Panel(e, garage, "Unlockbtn", true);
    m->Coins = e.CreateObject("Coins", canvas).AddComponent<fs::Text>();
    m->VehiclePrice_VX = e.CreateObject("VehiclePrice_VX", garage).AddComponent<fs::Text>();
    m->SpeedFillBar_VX = Marker(e, garage, "SpeedFillBar_VX");
    m->TorqueFillBar_VX = Marker(e, garage, "TorqueFillBar_VX");
    m->BrakesFillBar_VX = Marker(e, garage, "BrakesFillBar_VX");
    // The vectors run in parallel, so every bus needs one entry in each. For b = 1 that is Bus2
    // and SelBtn2 with price 1000 and bar values 0.2, 0.4 and 0.6.
    for (int b = 0; b < kBuses; ++b) {
      const std::string n = std::to_string(b + 1);
      m->Vehicles_VX.push_back(Panel(e, garage, ("Bus" + n).c_str(), true));
      fs::SceneObject sel = Panel(e, garage, ("SelBtn" + n).c_str(), true);
      Panel(e, sel, "Glow");
      Panel(e, sel, "LOCKED", true);
      m->SelBTn_VX.push_back(sel);
      m->VehiclesPrices_VX.push_back(kPrices[b]);
      m->SpeedFillBarValues_VX.push_back(0.1f * float(b + 1));
      m->TorqueFillBarValues_VX.push_back(0.2f * float(b + 1));
      m->BrakesFillBarValues_VX.push_back(0.3f * float(b + 1));
    }
    for (int c = 0; c < 3; ++c)
      m->ControlHighlights.push_back(Panel(e, settings, ("ControlHighlight" + std::to_string(c)).c_str(), true));
    for (int g = 0; g < 3; ++g) m->Highlights_VxGraphics.push_back(Marker(e, settings, "GraphicsHighlight" + std::to_string(g)));
    for (int s = 0; s < 2; ++s) m->Highlights_VXSound.push_back(Marker(e, settings, "SoundHighlight" + std::to_string(s)));
    m->Arrow_VX = e.CreateObject("Arrow_VX", settings).AddComponent<fs::Button>();
    m->Tilt_VX = e.CreateObject("Tilt_VX", settings).AddComponent<fs::Button>();
    m->Steering_VX = e.CreateObject("Steering_VX", settings).AddComponent<fs::Button>();
    // The flag is read at each call, so a test can change crossPromoLoaded at any point after the
    // build.
    m->cppopUpAd.CanShowAd = [this] { return crossPromoLoaded; };
    m->cppopUpAd.ShowAd = [this] { ++crossPromoShown; };
    menu = m;

    fs::SceneObject modesObj = e.CreateObject("ModeSelection_VX");
    ModeSelection_VX* ms = modesObj.AddComponent<ModeSelection_VX>();
    ms->ModeSelectionP_VX = modeP;
    ms->LEVELsP_VX = cityP;
    ms->ParkingP = parkP;
    ms->IMpossibleP = impP;
    ms->VehicleSelectionPanel = garage;
    // Its own loading panel, so the menu's opening screen does not mask it.
    ms->LoadingP = Panel(e, canvas, "LoadingP");
    // The tests rely on these counts: 26 is the TotalLevels they expect of mode 2, and 11 is the
    // first number past mode 3's end.
    ms->AllLEVELsP_VX = LevelButtons(e, cityP, 15);
    ms->AllParkingLvls = LevelButtons(e, parkP, 26);
    ms->AllImpossibleLvls = LevelButtons(e, impP, 10);
    modes = ms;
  }
};

}  // namespace menutest
