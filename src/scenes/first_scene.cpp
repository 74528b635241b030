#include "scenes/first_scene.h"

#include <memory>
#include <string>

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "audio_ui/sound_vx.h"
#include "audio_ui/ui_action_manager_vx.h"
#include "audio_ui/ui_slide_in_vx.h"
#include "menus/privacy_check.h"
#include "menus/privacy_handler.h"
#include "rewards/reward_dispatch.h"
#include "scenes/scene_binding.h"
#include "scenes/ui_kit.h"

namespace scenes {
namespace {

fs::AudioClipPtr Clip(std::string field, std::string sound, float lengthSeconds) {
  return std::make_shared<fs::AudioClipAsset>(fs::AudioClipAsset{std::move(field), std::move(sound), lengthSeconds});
}

// A music source on its own child of the sound manager: it starts whenever it
// is enabled, so the level start switches tunes by enabling the other one.
fs::Ref<fs::AudioSource> MusicSource(fs::Engine& engine, fs::SceneObject manager, const std::string& field,
                                     std::string sound, bool enabled) {
  fs::SceneObject object = engine.CreateObject(field, manager);
  auto* source = object.AddComponent<fs::AudioSource>();
  source->clip = Clip(field, std::move(sound), 60.0f);
  source->loop = true;
  source->playOnAwake = true;
  source->volume = 0.6f;
  source->SetEnabled(enabled);
  return source;
}

void BuildSoundManager(fs::Engine& engine) {
  fs::SceneObject object = engine.CreateObject("SOUND_VX");
  object.AddComponent<fs::AudioSource>();
  auto* sound = object.AddComponent<SOUND_VX>();
  sound->VX_backgroundLoop = MusicSource(engine, object, "VX_backgroundLoop", "music_menu", true);
  sound->VX_backgroundLoop1 = MusicSource(engine, object, "VX_backgroundLoop1", "music_level", false);
  sound->VX_buttonClick = Clip("VX_buttonClick", "click", 0.1f);
  sound->VX_Horn = Clip("VX_Horn", "horn", 0.8f);
  sound->VX_failure = Clip("VX_failure", "failure", 1.5f);
  sound->cpsound = Clip("cpsound", "checkpoint", 0.5f);
  sound->VX_sensorBeep = Clip("VX_sensorBeep", "sensor", 0.06f);
  sound->VX_success = Clip("VX_success", "success", 2.0f);
}

BannerAd Slot(const BannerSlot& slot) {
  BannerAd banner;
  banner.BannerAdId = slot.unitId;
  // Both enumerations number their values alike.
  banner.Banner_Position = static_cast<BannerAd::BannerPositions>(static_cast<int>(slot.position));
  banner.BannerSize = static_cast<BannerAd::BannerSizes>(static_cast<int>(slot.size));
  return banner;
}

void BuildAdsManager(fs::Engine& engine, const GameSettings& settings) {
  fs::SceneObject object = engine.CreateObject("AdsManager");
  auto* ads = object.AddComponent<AdsManager>();
  ads->InterstitialAdId = settings.interstitialAdId;
  ads->RewardedAdId = settings.rewardedAdId;
  ads->RewardedInterstitialAdId = settings.rewardedInterstitialAdId;
  ads->PrivacyPolicyLink = settings.privacyPolicyLink;
  for (const BannerSlot& slot : settings.bannerSlots) ads->bannerAd.push_back(Slot(slot));

  // The panels ride on the manager's persistent object, above every screen.
  // Both notices can come up over any screen: a near-solid backdrop keeps
  // the screen behind from showing through their words.
  const fs::Color backdrop{0.03f, 0.04f, 0.07f, 0.93f};
  fs::SceneObject notice = MakePanel(engine, object, "AdMayAppearPanel", UiRect::Full(), backdrop);
  MakeText(engine, notice, "AdMayAppearText", UiRect::Centre({0, 0}, {900, 120}), "An advertisement may appear",
           40);
  notice.SetActive(false);
  ads->AdMayAppearPanel = notice;

  fs::SceneObject popup = MakePanel(engine, object, "NoInternetPopup", UiRect::Full(), backdrop);
  fs::SceneObject box = MakePanel(engine, popup, "NoInternetBox", UiRect::Centre({0, 0}, {760, 320}), colors::kPopup);
  MakeText(engine, box, "NoInternetTitle", UiRect::Centre({0, 60}, {700, 80}), "No internet connection", 40);
  MakeText(engine, box, "NoInternetText", UiRect::Centre({0, -50}, {700, 100}),
           "Please connect to the internet to continue.", 26);
  popup.SetActive(false);
  ads->NoInternetPopup = popup;
}

void BuildStage(fs::Engine& engine) {
  fs::SceneObject camera = engine.CreateObject("FirstSceneCamera");
  camera.SetPosition({0, 3, -10});
  camera.SetEulerAngles({10, 0, 0});
  camera.AddComponent<fs::Camera>();
  fs::SceneObject sun = engine.CreateObject("Sun");
  sun.SetEulerAngles({50, -30, 0});
  sun.AddComponent<fs::Light>()->intensity = 1.1f;
}

// The game's logo, the yellow bus of its icon seen from the side, made of
// the UI's own shapes under one root centred at `centre` (canvas units).
void BuildLogo(fs::Engine& engine, fs::SceneObject canvas, fs::Vec2 centre) {
  fs::SceneObject logo = engine.CreateObject("Logo", canvas);
  Place(logo, UiRect::Centre(centre, {420, 200}));
  auto part = [&](const char* name, fs::Vec2 at, fs::Vec2 size, fs::Color color, bool round = false) {
    fs::SceneObject o = MakeImage(engine, logo, name, UiRect::Centre(at, size), color);
    if (round) o.GetComponent<fs::Image>()->fillMethod = fs::FillMethod::Radial;
    return o;
  };
  const fs::Color yellow{1.0f, 0.8f, 0.1f, 1}, glass{0.1f, 0.14f, 0.22f, 1}, tyre{0.08f, 0.08f, 0.09f, 1};
  part("LogoShadow", {0, -92}, {400, 26}, {0, 0, 0, 0.35f}, true);
  part("LogoBody", {0, -10}, {380, 130}, yellow);
  part("LogoRoof", {-6, 50}, {356, 12}, {1, 1, 1, 1});
  for (int i = 0; i < 6; ++i) part("LogoWindow", {-160.0f + 46.0f * float(i), 14}, {36, 40}, glass);
  part("LogoWindscreen", {168, 8}, {30, 56}, glass);
  part("LogoDoor", {124, -12}, {34, 76}, glass);
  part("LogoStripe", {-20, -34}, {330, 8}, {0.15f, 0.13f, 0.1f, 1});
  part("LogoHeadlamp", {180, -48}, {14, 14}, {1, 1, 0.85f, 1}, true);
  part("LogoRearLamp", {-184, -48}, {10, 16}, {0.9f, 0.15f, 0.1f, 1});
  for (float x : {-110.0f, 100.0f}) {
    part("LogoWheel", {x, -72}, {62, 62}, tyre, true);
    part("LogoHub", {x, -72}, {24, 24}, {0.72f, 0.74f, 0.78f, 1}, true);
  }
}

void BuildGate(fs::Engine& engine) {
  fs::SceneObject canvas = MakeCanvas(engine, "Canvas");
  // Sky over a road with its lane markings: the splash behind the logo.
  MakeImage(engine, canvas, "Backdrop", UiRect::Full(), {0.1f, 0.2f, 0.35f, 1});
  MakeImage(engine, canvas, "BackdropRoad", UiRect{{0, 0}, {1, 0}, {0, 110}, {0, 220}}, {0.2f, 0.22f, 0.26f, 1});
  for (int i = 0; i < 7; ++i)
    MakeImage(engine, canvas, "BackdropLane", UiRect::At({0.5f, 0}, {-540.0f + 180.0f * float(i), 110}, {90, 10}),
              {0.95f, 0.95f, 0.9f, 1});
  BuildLogo(engine, canvas, {0, -10});
  MakeText(engine, canvas, "Title", UiRect::At({0.5f, 1}, {0, -140}, {1000, 120}), "FARESTAGE", 84);
  MakeText(engine, canvas, "Subtitle", UiRect::At({0.5f, 1}, {0, -222}, {1000, 50}), "Bus Driving", 32,
           {0.8f, 0.88f, 1, 1});

  auto* gate = engine.CreateObject("PrivacyCheck").AddComponent<PrivacyCheck>();
  // After the ad manager: the dispatch plugs into the one this scene placed.
  gate->Object().AddComponent<rewards::RewardDispatch>();

  fs::SceneObject privacy = MakePanel(engine, canvas, "PrivacyPanel", UiRect::Full(), colors::kDim);
  // Below the title and clear of the banner slots' corners.
  fs::SceneObject box = MakePanel(engine, privacy, "PrivacyBox", UiRect::At({0.5f, 0}, {0, 260}, {860, 380}),
                                  colors::kPopup);
  MakeText(engine, box, "PrivacyTitle", UiRect::At({0.5f, 1}, {0, -45}, {800, 60}), "Privacy terms", 40);
  MakeText(engine, box, "PrivacyText", UiRect::Centre({0, 30}, {800, 110}),
           "We use advertising to keep this game free. By accepting you agree to our privacy policy.", 26);
  fs::SceneObject policy = MakeButton(engine, box, "PrivacyPolicyBtn", UiRect::At({0.5f, 0}, {-200, 70}, {340, 86}),
                                      "Privacy policy", {}, colors::kButtonAlt);
  // The policy link is a PrivacyHandler: it binds its own button on start.
  policy.AddComponent<PrivacyHandler>();
  fs::SceneObject accept = MakeButton(engine, box, "AcceptBtn", UiRect::At({0.5f, 0}, {200, 70}, {340, 86}), "Accept",
                                      Handler(gate, &PrivacyCheck::AcceptPrivacyAndProceed), colors::kGood);
  auto* pulse = accept.Find("AcceptBtnText").AddComponent<UIActionManager_VX>();
  pulse->actionType = ActionType::ShakeScale;
  pulse->Strength = 0.05f;
  box.AddComponent<UI_SlideIn_VX>()->slideType = SlideType::FromBottom;
  privacy.SetActive(false);

  // Solid: nothing of the consent panel shows through while it loads.
  fs::SceneObject loading = MakePanel(engine, canvas, "LoadingPanel", UiRect::Full(), {0.06f, 0.08f, 0.14f, 1});
  MakeText(engine, loading, "LoadingText", UiRect::Centre({0, 0}, {800, 100}), "Loading...", 48);
  loading.SetActive(false);

  gate->PrivacyPanel = privacy;
  gate->LoadingPanel = loading;
}

}  // namespace

void BuildFirstScene(fs::Engine& engine, const GameData& data) {
  // The managers first: the gate reaches the ad manager's pop-up before
  // anything else, and the sound and analytics managers are found, not made.
  BuildAdsManager(engine, data.settings);
  BuildSoundManager(engine);
  engine.CreateObject("AnalyticsManager").AddComponent<AnalyticsManager>();
  BuildStage(engine);
  BuildGate(engine);
}

}  // namespace scenes
