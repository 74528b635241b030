/*
 * Runs the menu scene's settings and panel navigation. Start feeds the stored settings through the
 * same handlers the buttons use, so applying and saving a choice follow one path. Simple
 * navigation swaps panels within the handler, while slower steps hide the old panel and start a
 * sequence that works behind LoadingPanel. The way into play leads from the main panel to mode
 * selection, and from the garage's select button to LoadNextScene. The chosen mode and bus pass
 * between these steps through the preferences store, not as arguments.
 */
#include "menus/main_script_vxus.h"

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "audio_ui/sound_vx.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle/vehicle_controls.h"
#include "state/access_points.h"
#include "state/prefs_keys.h"

namespace {

void ClickSound() { SOUND_VX::Instance()->PlayButtonClickSound_VX(); }
void LogButton(std::string_view text) { AnalyticsManager::Instance()->ButtonClicked(text); }
void LogScreen(std::string_view text) { AnalyticsManager::Instance()->CurrentScreen(text); }

// Switches the whole object that carries the image, so its children follow; an unset reference is
// skipped.
void SetShown(const fs::Ref<fs::Image>& marker, bool shown) {
  if (fs::Image* image = marker.Get()) image->Object().SetActive(shown);
}
void SetInteractable(const fs::Ref<fs::Button>& button, bool interactable) {
  if (fs::Button* b = button.Get()) b->interactable = interactable;
}

}  // namespace

MainScript_VXus* MainScript_VXus::Instance() { return shared::SceneInstance<MainScript_VXus>(); }

void MainScript_VXus::Awake() {
  shared::SetSceneInstance(*this);
  // Provisional full volume: SetSound_VX replaces it in Start once the stored setting is read,
  // unless that value is neither on nor off.
  GetEngine().Audio().SetListenerVolume(1.0f);
  shared::ProvideHornSetting(*this);
  isShowPopUpAd = true;
}

void MainScript_VXus::Start() {
  AdsManager* ads = AdsManager::Instance();
  ads->ShowBanner(0);
  ads->ShowBanner(2);
  // The mode-panel and garage-back sequences wait in game time, so they would never finish if a
  // time scale of 0 were carried in from an earlier scene.
  GetEngine().SetTimeScale(1);
  fs::PrefsStore& store = GetEngine().Prefs();
  if (fs::Text* coins = Coins.Get()) coins->text = std::to_string(store.GetInt(prefs::kCoins));
  StartSequence(Loading_VX());
  // Each of the three handlers returns early on a value outside its range, leaving both the
  // scene's markers and the stored value untouched.
  SetMobileController_VX(store.GetInt(prefs::kControl));
  SetSound_VX(store.GetInt(prefs::kSoundOnOrOff));
  SetGraphics_VX(store.GetInt(prefs::kQualitySetting));
  ads->StartSequence(ads->CheckInternetConnectionCo());
  SetDataVX();
}

// ---- settings

void MainScript_VXus::SetMobileController_VX(int32_t index) {
  // The scheme number doubles as an index into ControlHighlights, so the constants and the marker
  // order must change together.
  if (index < prefs::kControlButtons || index > prefs::kControlWheel) return;
  // The scheme lives in the vehicle package, which outlives this scene, so
  // the level scene drives with what was chosen here.
  if (auto* controls = GetEngine().Service<fs::VehicleControls>()) controls->SetScheme(index);
  // The chosen scheme's own button is disabled and the other two enabled. With index 1, Tilt_VX
  // cannot be pressed, Arrow_VX and Steering_VX can, and only ControlHighlights[1] is shown.
  SetInteractable(Arrow_VX, index != prefs::kControlButtons);
  SetInteractable(Tilt_VX, index != prefs::kControlTilt);
  SetInteractable(Steering_VX, index != prefs::kControlWheel);
  for (size_t i = 0; i < ControlHighlights.size(); ++i)
    ControlHighlights[i].SetActive(static_cast<int32_t>(i) == index);
  GetEngine().Prefs().SetInt(prefs::kControl, index);
}

void MainScript_VXus::SetSound_VX(int32_t index) {
  if (index != prefs::kSoundOn && index != prefs::kSoundOff) return;
  const bool on = index == prefs::kSoundOn;
  GetEngine().Prefs().SetInt(prefs::kSoundOnOrOff, index);
  GetEngine().Audio().SetListenerVolume(on ? 1.0f : 0.0f);
  // Kept in step with the listener volume, because the level scene reads this field to decide on
  // its horn button.
  hornSound = on;
  // Each marker has its own size test, so a scene that supplies one marker or none still gets the
  // sound change.
  if (Highlights_VXSound.size() > 0) SetShown(Highlights_VXSound[0], on);
  if (Highlights_VXSound.size() > 1) SetShown(Highlights_VXSound[1], !on);
}

void MainScript_VXus::SetGraphics_VX(int32_t index) {
  if (index < 0 || index > 2) return;
  // Engine quality levels sit one above the stored option: options 0, 1 and 2 select levels 1, 2
  // and 3. The preference keeps the option, so reading it back through this method does not shift
  // it again.
  GetEngine().GetScreen().SetQualityLevel(index + 1);
  GetEngine().Prefs().SetInt(prefs::kQualitySetting, index);
  // Unlike the other settings, the chosen option's marker is the hidden one.
  for (size_t i = 0; i < Highlights_VxGraphics.size(); ++i)
    SetShown(Highlights_VxGraphics[i], static_cast<int32_t>(i) != index);
}

// ---- navigation

void MainScript_VXus::onCLICKSSetting() {
  ClickSound();
  SettingP.SetActive(true);
  MainP_VX.SetActive(false);
  // Banner 1 is shared with the quit panel and the loading sequences, so whichever step shows it
  // has to be matched by a hide; here that is onCLICKSBack.
  AdsManager::Instance()->ShowBanner(1);
  LogButton("SettingPanel");
}

void MainScript_VXus::onCLICKSBack() {
  ClickSound();
  AdsManager::Instance()->HideBanner(1);
  SettingP.SetActive(false);
  MainP_VX.SetActive(true);
  LogButton("settingback");
}

void MainScript_VXus::OnExitBtn() {
  ClickSound();
  QUITP_VX.SetActive(true);
  MainP_VX.SetActive(false);
  AdsManager::Instance()->ShowBanner(1);
  LogButton("Quitgamepannel");
}

// Takes 1 for yes and 0 for no; other values do nothing, not even the click sound.
void MainScript_VXus::OnQuitYesOrNoClick_VX(int32_t p) {
  if (p == 1) {
    ClickSound();
    GetEngine().GetApplication().Quit();
  } else if (p == 0) {
    ClickSound();
    QUITP_VX.SetActive(false);
    MainP_VX.SetActive(true);
    AdsManager::Instance()->HideBanner(1);
  }
}

void MainScript_VXus::ClickBackM() {
  ClickSound();
  ModeSelP_VX.SetActive(false);
  MainP_VX.SetActive(true);
  LogButton("modeselectionback");
}

void MainScript_VXus::OnPrivacyPolicy() {
  ClickSound();
  // The opener behind the application refuses anything but allowed schemes.
  GetEngine().GetApplication().OpenURL(PrivacyPolicyLink);
  LogButton("privacypolicy");
}

void MainScript_VXus::OnRateUS() {
  ClickSound();
  fs::Application& app = GetEngine().GetApplication();
  app.OpenURL(StorePageUrl(StorePagePrefix, app.identifier));
  LogButton("rateus");
}

std::string MainScript_VXus::StorePageUrl(std::string_view prefix, std::string_view identifier) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url(prefix);
  // The loop variable is unsigned so that bytes of 0x80 and above stay positive; as negative
  // values they would make the shift below index outside kHex.
  for (unsigned char c : identifier) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      // High four bits first, then the low four: a space, 0x20, becomes %20, and an ampersand,
      // 0x26, becomes %26.
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

void MainScript_VXus::ClickPlay() {
  ClickSound();
  MainP_VX.SetActive(false);
  // The main panel is already hidden, and the mode panel appears only when this sequence ends, 1.5
  // s of game time later.
  StartSequence(ShowModeSelectionPannel());
}

void MainScript_VXus::ClickBackV() {
  ClickSound();
  VehicleSelP_VX.SetActive(false);
  StartSequence(ShowLevelSelection());
}

void MainScript_VXus::OnSelect() {
  ClickSound();
  VehicleSelP_VX.SetActive(false);
  // No bus index is passed on: ShowVehicle_VX has already stored the selection when it displayed
  // an owned bus.
  StartSequence(LoadNextScene());
}

fs::SceneObject MainScript_VXus::LevelPanelOfMode(int32_t mode) const {
  switch (mode) {
    case prefs::kModeCity: return LEVELsP_VX;
    case prefs::kModeParking: return ParkingP;
    case prefs::kModeImpossible: return IMpossibleP;
    // An unknown stored mode yields an empty handle, so ShowLevelSelection then brings up no level
    // panel.
    default: return {};
  }
}

// ---- timed sequences

fs::Sequence MainScript_VXus::Loading_VX() {
  LoadingPanel.SetActive(true);
  AdsManager::Instance()->ShowBanner(1);
  co_await fs::WaitReal(4.0f);
  AdsManager::Instance()->HideBanner(1);
  LoadingPanel.SetActive(false);
  MainP_VX.SetActive(true);
  LogScreen("laoding_after_splash");
}

fs::Sequence MainScript_VXus::ShowModeSelectionPannel() {
  LoadingPanel.SetActive(true);
  co_await fs::WaitGame(1.0f);
  // Offered once per menu visit, at the first press at which one is loaded.
  if (cppopUpAd.CanShowAd && cppopUpAd.CanShowAd() && isShowPopUpAd) {
    isShowPopUpAd = false;
    // Tested apart from CanShowAd because calling an empty std::function throws.
    if (cppopUpAd.ShowAd) cppopUpAd.ShowAd();
  }
  co_await fs::WaitGame(0.5f);
  LoadingPanel.SetActive(false);
  ModeSelP_VX.SetActive(true);
  LogButton("playbutton");
  LogScreen("mode_sel_after_main_menu");
}

fs::Sequence MainScript_VXus::ShowLevelSelection() {
  LoadingPanel.SetActive(true);
  co_await fs::WaitGame(0.1f);
  LoadingPanel.SetActive(false);
  // Shown as the mode selection last left it; its state is not recomputed.
  LevelPanelOfMode(GetEngine().Prefs().GetInt(prefs::kCurrentModeQZ)).SetActive(true);
  LogButton("vehicleback");
  LogScreen("vehicle_sel_back");
}

fs::Sequence MainScript_VXus::LoadNextScene() {
  AdsManager::Instance()->ShowInterstitial();
  // Nothing further happens until the ads manager lets the flow move on, so MoveOnAfterAd must
  // also become true when no advertisement was shown.
  co_await fs::WaitUntil([] { return AdsManager::Instance()->MoveOnAfterAd(); });
  LoadingPanel.SetActive(true);
  // With the 5 s wait below, the loading panel stays up for 5.5 s of real time before the load,
  // the banner covering all but the first half second.
  co_await fs::WaitReal(0.5f);
  AdsManager::Instance()->ShowBanner(1);
  co_await fs::WaitReal(5.0f);
  AdsManager::Instance()->HideBanner(1);
  GetEngine().LoadScene("PlayScene");
  LogButton("vehicleselected");
  LogScreen("load_playscene");
}
