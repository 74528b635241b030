// The bus garage of the menu controller: the bus shown with its bars and
// price, buying with coins, unlocking and coins by rewarded advertisement,
// the short notices and the reward pop-ups.
//
// Every per-bus list is indexed by bus position. A stored or passed position
// that one of the lists does not cover is not used: a stored
// "SelectedVehicle" outside the garage shows the first bus instead, and a
// selection button passing such a position does nothing.

#include <string>

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "audio_ui/sound_vx.h"
#include "menus/main_script_vxus.h"
#include "platform/prefs/prefs_store.h"
#include "state/prefs_keys.h"

namespace {

void ClickSound() { SOUND_VX::Instance()->PlayButtonClickSound_VX(); }

void SetFill(const fs::Ref<fs::Image>& bar, const std::vector<float>& values, int32_t s) {
  fs::Image* image = bar.Get();
  if (image && s >= 0 && static_cast<size_t>(s) < values.size()) image->fillAmount = values[s];
}

}  // namespace

bool MainScript_VXus::IsBusIndex(int32_t s) const {
  if (s < 0) return false;
  const auto n = static_cast<size_t>(s);
  return n < Vehicles_VX.size() && n < SelBTn_VX.size() && n < VehiclesPrices_VX.size();
}

bool MainScript_VXus::IsBusOwned(int32_t s) {
  if (s < 0 || static_cast<size_t>(s) >= Vehicles_VX.size()) return false;
  return GetEngine().Prefs().GetInt(prefs::BusUnlockKey(Vehicles_VX[s].Name())) != 0;
}

void MainScript_VXus::SetSelectionBadges(int32_t s, bool owned) {
  if (s < 0 || static_cast<size_t>(s) >= SelBTn_VX.size()) return;
  SelBTn_VX[s].Find("LOCKED").SetActive(!owned);
  SelBTn_VX[s].Find("Glow").SetActive(owned);
}

void MainScript_VXus::ClearSelectionGlows() {
  for (fs::SceneObject& button : SelBTn_VX) button.Find("Glow").SetActive(false);
}

void MainScript_VXus::SetDataVX() {
  for (fs::SceneObject& bus : Vehicles_VX) bus.SetActive(false);
  if (!Vehicles_VX.empty())
    GetEngine().Prefs().SetInt(prefs::BusUnlockKey(Vehicles_VX[0].Name()), prefs::kFlagSet);
  SelectedVehicleIndex_VX = GetEngine().Prefs().GetInt(prefs::kSelectedVehicle);
  if (!IsBusIndex(SelectedVehicleIndex_VX)) SelectedVehicleIndex_VX = 0;
  ShowVehicle_VX();
}

void MainScript_VXus::ShowVehicle_VX() {
  const int32_t s = SelectedVehicleIndex_VX;
  if (!IsBusIndex(s)) return;
  Vehicles_VX[s].SetActive(true);
  SetFill(SpeedFillBar_VX, SpeedFillBarValues_VX, s);
  SetFill(TorqueFillBar_VX, TorqueFillBarValues_VX, s);
  SetFill(BrakesFillBar_VX, BrakesFillBarValues_VX, s);
  if (IsBusOwned(s)) {
    NextButton_VX.SetActive(true);
    BuyButton_VX.SetActive(false);
    Unlockbtn.SetActive(false);
    SetSelectionBadges(s, /*owned=*/true);
    GetEngine().Prefs().SetInt(prefs::kSelectedVehicle, s);
  } else {
    Unlockbtn.SetActive(true);
    NextButton_VX.SetActive(false);
    BuyButton_VX.SetActive(true);
    if (fs::Text* price = VehiclePrice_VX.Get()) price->text = std::to_string(VehiclesPrices_VX[s]);
    SetSelectionBadges(s, /*owned=*/false);
  }
}

void MainScript_VXus::HideVehicle_VX() {
  const int32_t s = SelectedVehicleIndex_VX;
  if (s >= 0 && static_cast<size_t>(s) < Vehicles_VX.size()) Vehicles_VX[s].SetActive(false);
}

void MainScript_VXus::OnVXButtonClick(int32_t Selected_VX) {
  ClickSound();
  if (!IsBusIndex(Selected_VX)) return;
  HideVehicle_VX();
  SelectedVehicleIndex_VX = Selected_VX;
  Vehicles_VX[Selected_VX].SetActive(true);
  BuyButton_VX.SetActive(false);
  Unlockbtn.SetActive(false);
  NextButton_VX.SetActive(true);
  ClearSelectionGlows();
  SelBTn_VX[Selected_VX].Find("Glow").SetActive(true);
  // Sets the buttons and badges right for a bus that is not owned.
  ShowVehicle_VX();
}

void MainScript_VXus::OnVX_BuyVehicleButtonClicked() {
  ClickSound();
  const int32_t s = SelectedVehicleIndex_VX;
  if (!IsBusIndex(s) || IsBusOwned(s)) return;
  fs::PrefsStore& store = GetEngine().Prefs();
  const int32_t price = VehiclesPrices_VX[s];
  const int32_t balance = store.GetInt(prefs::kCoins);
  // A negative price in the scene would pay the player for buying; treat the
  // bus as free instead.
  const int32_t cost = price > 0 ? price : 0;
  if (balance < cost) {
    ShowNotification(LessCoinsNotification_VX);
    return;
  }
  store.SetInt(prefs::kSelectedVehicle, s);
  store.SetInt(prefs::BusUnlockKey(Vehicles_VX[s].Name()), prefs::kFlagSet);
  store.SetInt(prefs::kCoins, balance - cost);
  ClearSelectionGlows();
  SetSelectionBadges(s, /*owned=*/true);
  UpdateCoins();
  ShowNotification(NewVehicleUnlockedMsg_VX);
  ShowVehicle_VX();
}

void MainScript_VXus::UpdateCoins() {
  if (fs::Text* coins = Coins.Get()) coins->text = std::to_string(GetEngine().Prefs().GetInt(prefs::kCoins));
}

void MainScript_VXus::ShowNotification(fs::SceneObject msg) {
  PopUpPanel_VX.SetActive(true);
  msg.SetActive(true);
  // Each notice arranges its own hide; an earlier pending one is kept.
  Invoke([this] { HideNotifications(); }, 2.0f);
}

void MainScript_VXus::HideNotifications() {
  PopUpPanel_VX.SetActive(false);
  NewVehicleUnlockedMsg_VX.SetActive(false);
  LessCoinsNotification_VX.SetActive(false);
}

// ---- unlock by advertisement

void MainScript_VXus::OnVX_WatchVIDEO() {
  ClickSound();
  RewardedP.SetActive(true);
  AnalyticsManager::Instance()->ButtonClicked("rewardpannel");
}

void MainScript_VXus::OnVX_SkipVIDEO() {
  ClickSound();
  RewardedP.SetActive(false);
  AnalyticsManager::Instance()->ButtonClicked("skipreward");
}

void MainScript_VXus::ShowRewardedAdPU() {
  AdsManager* ads = AdsManager::Instance();
  ads->RewardedAdFor = "unlockVX";
  ads->ShowRewardedVideoAd();
  ClickSound();
}

void MainScript_VXus::OnVX_UNlockClicked() {
  ClickSound();
  // The bus shown when the reward arrives is the one unlocked.
  const int32_t s = SelectedVehicleIndex_VX;
  if (IsBusIndex(s) && !IsBusOwned(s)) {
    fs::PrefsStore& store = GetEngine().Prefs();
    store.SetInt(prefs::kSelectedVehicle, s);
    AnalyticsManager::Instance()->RewardedAdWatchedFor("unlockbus" + FormatTwoDigits(s));
    store.SetInt(prefs::BusUnlockKey(Vehicles_VX[s].Name()), prefs::kFlagSet);
    ClearSelectionGlows();
    SetSelectionBadges(s, /*owned=*/true);
    ShowVehicle_VX();
  }
  RewardedP.SetActive(false);
  OnVX_CongratsPopUp();
}

// ---- coins by advertisement

void MainScript_VXus::onRewardBtn() {
  ClickSound();
  AdsManager::Instance()->ShowBanner(1);
  RewardP_VX.SetActive(true);
  AnalyticsManager::Instance()->ButtonClicked("rewardedbutton");
}

void MainScript_VXus::onRewardSkip() {
  ClickSound();
  AdsManager::Instance()->HideBanner(1);
  RewardP_VX.SetActive(false);
  AnalyticsManager::Instance()->ButtonClicked("skiprewardedbutton");
}

void MainScript_VXus::ShowRewardedAdForCash() {
  AdsManager* ads = AdsManager::Instance();
  ads->RewardedAdFor = "Coins";
  ads->ShowRewardedVideoAd();
  ClickSound();
}

void MainScript_VXus::AddCoins() {
  const int32_t balance = prefs::AddCoins(GetEngine().Prefs(), 500);
  if (fs::Text* coins = Coins.Get()) coins->text = std::to_string(balance);
  RewardP_VX.SetActive(false);
  OnVX_CongratsPopUp();
}

// ---- pop-ups

void MainScript_VXus::OnVX_CongratsPopUp() {
  CongratsPopUp.SetActive(true);
  StartSequence(CongratsPopUphide());
}

void MainScript_VXus::OnVX_NoAdPopUp() {
  NoAdPopUp.SetActive(true);
  StartSequence(NoAdPopUphide());
}

fs::Sequence MainScript_VXus::CongratsPopUphide() {
  co_await fs::WaitReal(3.0f);
  CongratsPopUp.SetActive(false);
  GetEngine().SetTimeScale(1);
}

fs::Sequence MainScript_VXus::NoAdPopUphide() {
  co_await fs::WaitReal(3.0f);
  NoAdPopUp.SetActive(false);
  GetEngine().SetTimeScale(1);
}
