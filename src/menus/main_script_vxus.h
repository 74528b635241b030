#pragma once
// MainScript_VXus: the controller of the menu scene ("MainScene").
//
// Owned by the menu scene; one per visit. Its Awake sets Instance and the
// horn setting (state/horn_setting.h), neither ever cleared, so the level
// scene can still read hornSound after the menu is gone (calls into a
// controller whose scene has unloaded reach dead handles and change nothing). Before its first frame it applies the three
// stored settings (control scheme, sound, graphics) through their own
// handlers, then runs the panel navigation of the menu and, in
// main_script_vxus_garage.cpp, the bus garage with its coin and unlock
// advertisements and pop-ups.
//
// Waits: the opening screen, the load into the level scene and the reward
// pop-ups count real time; the mode-panel and garage-back waits and the 2 s
// notices count game time, so they stand still behind the no-internet pop-up.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"
#include "state/horn_setting.h"

// The cross-promotion interstitial view as the menu sees it: can one be shown
// now, and show it. The cross-promotion module fills both; either left empty
// means no interstitial is available.
struct CrossPromoInterstitial {
  std::function<bool()> CanShowAd;
  std::function<void()> ShowAd;
};

class MainScript_VXus : public fs::Behaviour, public shared::HornSetting {
 public:
  std::string_view TypeName() const override { return "MainScript_VXus"; }

  // The menu controller of the last menu visit, or nullptr before the first.
  static MainScript_VXus* Instance();

  // ---- scene settings and state, in the order the scenes set them
  fs::SceneObject MainP_VX;
  fs::SceneObject RewardedP;
  fs::SceneObject NoAdPopUp;
  fs::SceneObject VehicleSelP_VX;
  fs::SceneObject QUITP_VX;
  fs::SceneObject CongratsPopUp;
  fs::SceneObject ModeSelP_VX;
  std::vector<fs::SceneObject> Vehicles_VX;
  std::vector<fs::SceneObject> SelBTn_VX;
  // Markers of the control schemes: 0 buttons, 1 tilt, 2 steering wheel.
  std::vector<fs::SceneObject> ControlHighlights;
  std::vector<int32_t> VehiclesPrices_VX;
  std::vector<float> SpeedFillBarValues_VX;
  std::vector<float> TorqueFillBarValues_VX;
  std::vector<float> BrakesFillBarValues_VX;
  fs::Ref<fs::Image> SpeedFillBar_VX;
  fs::Ref<fs::Image> TorqueFillBar_VX;
  fs::Ref<fs::Image> BrakesFillBar_VX;
  fs::Ref<fs::Text> VehiclePrice_VX;
  fs::Ref<fs::Text> Coins;
  fs::SceneObject BuyButton_VX;
  fs::SceneObject NextButton_VX;
  fs::SceneObject Unlockbtn;
  fs::SceneObject RewardP_VX;
  fs::SceneObject PopUpPanel_VX;
  fs::SceneObject LessCoinsNotification_VX;
  fs::SceneObject NewVehicleUnlockedMsg_VX;
  int32_t SelectedVehicleIndex_VX = 0;
  // Graphics markers 0 to 2: the chosen option's marker is the hidden one.
  std::vector<fs::Ref<fs::Image>> Highlights_VxGraphics;
  // Sound markers: 0 sound on, 1 sound off; the chosen one is shown.
  std::vector<fs::Ref<fs::Image>> Highlights_VXSound;
  fs::Ref<fs::Button> Arrow_VX;
  fs::Ref<fs::Button> Tilt_VX;
  fs::Ref<fs::Button> Steering_VX;
  fs::SceneObject SettingP;
  fs::SceneObject LoadingPanel;
  std::vector<fs::Ref<fs::Button>> VX_QualityButton;  // kept for the scenes; unused
  fs::Ref<fs::Button> SoundOn_VX;                     // kept for the scenes; unused
  fs::Ref<fs::Button> SoundOff_VX;                    // kept for the scenes; unused
  fs::SceneObject LEVELsP_VX;
  fs::SceneObject ParkingP;
  fs::SceneObject IMpossibleP;
  // True while sound is on; the level scene shows its horn button by it.
  bool hornSound = false;
  bool HornSoundOn() const override { return hornSound; }
  CrossPromoInterstitial cppopUpAd;
  // True until the cross-promotion interstitial has been shown from this menu.
  bool isShowPopUpAd = true;
  static inline bool isShowAd = false;  // kept for the scenes; unused

  // Addresses opened by the privacy-policy and rate-us buttons (build
  // settings; the scenes fill them from the game's settings file). The rate-us
  // page is StorePagePrefix followed by the application's identifier, so the
  // prefix ends with its "id=" query key.
  std::string PrivacyPolicyLink = "https://farestage.example/privacy";
  std::string StorePagePrefix = "https://farestage.example/store/apps/details?id=";

  // ---- lifecycle
  void Awake() override;
  void Start() override;

  // ---- main menu, settings and navigation (button handlers)
  void ClickPlay();
  void ClickBackM();
  void ClickBackV();
  void OnSelect();
  void onCLICKSSetting();
  void onCLICKSBack();
  void SetMobileController_VX(int32_t index);
  void SetSound_VX(int32_t index);
  void SetGraphics_VX(int32_t index);
  void OnExitBtn();
  void OnQuitYesOrNoClick_VX(int32_t p);
  void OnPrivacyPolicy();
  void OnRateUS();

  // ---- bus garage (main_script_vxus_garage.cpp)
  void SetDataVX();
  void ShowVehicle_VX();
  void HideVehicle_VX();
  void OnVXButtonClick(int32_t Selected_VX);
  void OnVX_BuyVehicleButtonClicked();
  void UpdateCoins();
  void ShowNotification(fs::SceneObject msg);
  void HideNotifications();
  void OnVX_WatchVIDEO();
  void OnVX_SkipVIDEO();
  void ShowRewardedAdPU();
  void OnVX_UNlockClicked();
  void onRewardBtn();
  void onRewardSkip();
  void ShowRewardedAdForCash();
  void AddCoins();
  void OnVX_CongratsPopUp();
  void OnVX_NoAdPopUp();

  // ---- timed sequences
  fs::Sequence Loading_VX();
  fs::Sequence ShowModeSelectionPannel();
  fs::Sequence ShowLevelSelection();
  fs::Sequence LoadNextScene();
  fs::Sequence CongratsPopUphide();
  fs::Sequence NoAdPopUphide();

  // The rate-us address: the prefix, then the identifier with every byte
  // outside the unreserved URL characters percent-encoded, so an identifier
  // can never add a query key or break out of the address.
  [[nodiscard]] static std::string StorePageUrl(std::string_view prefix, std::string_view identifier);

 private:
  // The level panel of a mode: 1 city, 2 parking, 3 impossible; none otherwise.
  fs::SceneObject LevelPanelOfMode(int32_t mode) const;
  // The garage's bus arrays cover position s (every per-bus list holds it).
  bool IsBusIndex(int32_t s) const;
  bool IsBusOwned(int32_t s);
  void SetSelectionBadges(int32_t s, bool owned);
  void ClearSelectionGlows();
};
