/*
 * Controls a level scene. Awake restores sound and time scale and publishes the instance; Start
 * reads level, bus and mode from the prefs store, checks them and sets up the instructions and
 * clock; Update counts the time down and ends the level as failed when it runs out. SetCheckPoints
 * uses the level and mode that Start read, and UpdateCheckPoints then moves along that list, with
 * CurrentCheckPointCount serving both as the number passed and as the index of the checkpoint on
 * show. Level numbers count from 1, so the per-level lists are read at SelectedLevel - 1.
 */
#include "level/player_handler_vx.h"

#include <cmath>
#include <cstdio>

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "audio_ui/sound_vx.h"
#include "level/bounded_index.h"
#include "level/check_point_handling.h"
#include "level/level_bus.h"
#include "level/vehicle_link.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "state/access_points.h"
#include "state/horn_setting.h"
#include "state/level_log.h"
#include "state/prefs_keys.h"

namespace {

constexpr float kWarnSeconds = 5.0f;
constexpr int kMenuScene = 1;

}  // namespace

PlayerHandler_VX* PlayerHandler_VX::Instance() { return shared::SceneInstance<PlayerHandler_VX>(); }

std::string FormatLevelClock(float seconds) {
  // Negative, NaN and absurdly large values (a bad scene setting) still give a
  // readable clock instead of an overflowing conversion.
  double value = std::isfinite(seconds) && seconds > 0 ? double(seconds) : 0.0;
  // The cap keeps the minutes to 11 digits, which fit both long long and the buffer.
  if (value > 1e12) value = 1e12;
  // 125.9 seconds gives 2 minutes and 5 seconds, "02:05". Fractions are dropped, so the last part
  // of a second already reads "00:00"; from 100 minutes on the first field grows wider, as in
  // "100:00" for 6000.
  long long minutes = static_cast<long long>(std::floor(value / 60.0));
  long long secs = static_cast<long long>(std::floor(std::fmod(value, 60.0)));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", minutes, secs);
  return buf;
}

void PlayerHandler_VX::Awake() {
  AdsManager::Instance()->HideBanner(1);
  RestorePlayerVolume();
  SOUND_VX* sound = SOUND_VX::Instance();
  sound->VX_backgroundLoop->SetEnabled(false);
  sound->VX_backgroundLoop1->SetEnabled(true);
  // The scale may still be 0 from a level that ran out of time (see Update), so it is set back
  // before play.
  GetEngine().SetTimeScale(1);
  shared::SetSceneInstance(*this);
}

bool PlayerHandler_VX::StoredLevelIsPlayable() const {
  int count = prefs::LevelCountForMode(CurrentMode_VX);
  if (count == 0) return false;
  if (SelectedLevel < 1 || SelectedLevel > count) return false;
  // Levels count from 1 but buses from 0: with 5 buses, 0 to 4 pass and 5 does not.
  return SelectedVehicle >= 0 && static_cast<size_t>(SelectedVehicle) < AllVehicle_VX.size();
}

void PlayerHandler_VX::Start() {
  GoS.SetActive(false);
  BUSCam.SetActive(true);
  CanvasCBTn.SetActive(false);

  fs::PrefsStore& store = GetEngine().Prefs();
  SelectedLevel = store.GetInt(prefs::kSelectedLevel);
  SelectedVehicle = store.GetInt(prefs::kSelectedVehicle);
  CurrentMode_VX = store.GetInt(prefs::kCurrentModeQZ);

  if (!StoredLevelIsPlayable()) {
    // A corrupted or hand-edited save names a level, mode or bus this scene
    // does not have: nothing here could be played, so go back to the menu
    // rather than rest on an empty level or read past a list.
    m_levelUsable = false;
    // Keeps Update from counting time or failing a level, should it still run before the menu
    // scene takes over.
    VX_Timer = false;
    GetEngine().Log("PlayerHandler_VX: no level for mode " + std::to_string(CurrentMode_VX) + " level " +
                    std::to_string(SelectedLevel) + " bus " + std::to_string(SelectedVehicle) +
                    "; back to the menu");
    GetEngine().LoadScene(kMenuScene);
    return;
  }

  AdsManager* ads = AdsManager::Instance();
  ads->ShowBanner(0);
  ads->ShowBanner(2);
  HornBtn.SetActive(shared::HornSoundOn());

  VXInstructionPanel.SetActive(false);
  VXLevelinstLength = 0;
  PauseAd = false;
  SkipLevel = false;
  VXLevelInstruction->text.clear();

  const int index = SelectedLevel - 1;
  switch (CurrentMode_VX) {
    case prefs::kModeCity:
      VXLevelInstStr = ElementOr(DescriptionLevels, index);
      ENV.SetActive(true);
      VXInstructionPanel.SetActive(true);
      StartSequence(VXShowInstruction());
      // This alone does not start the clock: Update also waits for VX_EngineStart.
      VX_Timer = true;
      // The last level of a mode has no following one, so the button is hidden.
      if (SelectedLevel == prefs::kCityLevelCount) Nextbtn.SetActive(false);
      break;
    case prefs::kModeParking:
      VXLevelInstStr = ElementOr(DescriptionParking, index);
      ENV.SetActive(true);
      VXInstructionPanel.SetActive(true);
      StartSequence(VXShowInstruction());
      VX_Timer = true;
      if (SelectedLevel == prefs::kParkingLevelCount) Nextbtn.SetActive(false);
      break;
    case prefs::kModeImpossible:
      VXLevelInstStr = ElementOr(ImPDescriptionLevels, index);
      VXInstructionPanel.SetActive(true);
      IMPENV.SetActive(true);
      StartSequence(VXShowInstruction());
      // This mode is not played against the clock: Update returns before it touches VX_time.
      VX_Timer = false;
      if (SelectedLevel == prefs::kImpossibleLevelCount) Nextbtn.SetActive(false);
      break;
    default:
      break;
  }

  ReadRaceFigures();

  // Started on the ad manager, so it belongs to it and outlives this scene.
  ads->StartSequence(ads->CheckInternetConnectionCo());
  AnalyticsManager::Instance()->StartLevel(CurrentMode_VX, SelectedLevel);
}

void PlayerHandler_VX::Update() {
  if (!VX_Timer || !VX_EngineStart) return;
  if (VX_time > 0) {
    // The last step may go below zero: 0.01 left minus a 0.02 frame gives -0.01, which the clock
    // shows as "00:00". The failure is then handled in the next Update.
    VX_time -= GetEngine().GetTime().DeltaTime();
    QZTimeDisplay(VX_time);
    WarnAlarmShip.SetActive(VX_time <= kWarnSeconds);
    return;
  }
  WarnAlarmShip.SetActive(false);
  if (isEnded) return;
  // Set before TryEndLevel, so running out of time is handled once even when that call refuses.
  isEnded = true;
  QZTimeDisplay(VX_time);
  // A level the bus has already ended (a failure that leaves time running)
  // gets no second failure from the clock.
  if (!TryEndLevel(LevelResult::Failed, FailReason::TimeUp)) return;
  SOUND_VX::Instance()->PlayFailure_VX();
  GetEngine().SetTimeScale(0);
  ShowResult(*this, LevelResult::Failed);
}

void PlayerHandler_VX::ReadRaceFigures() {
  fs::PrefsStore& store = GetEngine().Prefs();
  // Read ahead of the mode test, so the starting coins are recorded in every mode, while the ghost
  // time is looked up for city and parking only.
  m_coinsAtStart = store.GetInt(prefs::kCoins);
  const bool city = CurrentMode_VX == prefs::kModeCity;
  if (!city && CurrentMode_VX != prefs::kModeParking) return;
  fs::SceneObject root = ElementOr(city ? LevelThings : ParkingThings, SelectedLevel - 1);
  if (!root || store.GetInt(prefs::kGhostOff) == 1) return;
  // The key takes the root object's name, so renaming that object in the scene can part a level
  // from its stored time.
  const int32_t millis = store.GetInt(prefs::LevelGhostTimeKey(root.Name(), CurrentMode_VX));
  // Stored as whole milliseconds: 83500 becomes 83.5 seconds. Zero or less leaves m_ghostSeconds
  // as it was.
  if (millis > 0) m_ghostSeconds = float(millis) / 1000.0f;
}

void PlayerHandler_VX::QZTimeDisplay(float timeToDisplay) { VX_Timetext->text = FormatLevelClock(timeToDisplay); }

fs::SceneObject PlayerHandler_VX::Bus() const { return ElementOr(AllVehicle_VX, SelectedVehicle); }

// ---- checkpoints

void PlayerHandler_VX::SetCheckPoints() {
  fs::NoteLevelCommand(GetEngine(), fs::LevelCommand::SetCheckPoints);
  const int index = SelectedLevel - 1;
  fs::SceneObject root;
  if (CurrentMode_VX == prefs::kModeImpossible)
    root = ElementOr(ImpossibleThings, index);
  else if (CurrentMode_VX == prefs::kModeParking)
    root = ElementOr(ParkingThings, index);
  else
    root = ElementOr(LevelThings, index);

  // The vector is a copy, but its handles refer to the scene's own objects, so SetActive below
  // acts on the real checkpoints.
  CheckPoints = CheckPointsOf(root);
  TotalCheckPoints = static_cast<int>(CheckPoints.size());
  // Hides all of them first, whatever state the scene gave them, so that just the first is on show
  // afterwards.
  for (fs::SceneObject& checkPoint : CheckPoints) checkPoint.SetActive(false);
  // A level root without checkpoints has nothing to show first.
  if (!CheckPoints.empty()) CheckPoints.front().SetActive(true);
}

LevelBus* PlayerHandler_VX::BusInPlay() const {
  // The vehicle package's current player vehicle names the bus in play; in
  // scenes without the package that is the chosen bus.
  fs::SceneObject bus = CurrentPlayerBus(AllVehicle_VX);
  if (!bus) bus = Bus();
  // Null when the bus carries no LevelBus behaviour, so a caller has to test the result.
  return bus.GetComponent<LevelBus>();
}

void PlayerHandler_VX::UpdateCheckPoints() {
  // Further calls after the last checkpoint change nothing, so the count cannot pass the total
  // here.
  if (CurrentCheckPointCount >= TotalCheckPoints) return;
  ElementOr(CheckPoints, CurrentCheckPointCount).SetActive(false);
  // Raised after the hide above, which needs the old index. With 3 checkpoints, the first call
  // hides 0 and shows 1; the third hides 2, and as the count now equals the total, nothing more is
  // shown.
  ++CurrentCheckPointCount;
  if (LevelBus* bus = BusInPlay()) bus->CheckpointEffect().SetActive(false);
  if (CurrentCheckPointCount != TotalCheckPoints) ElementOr(CheckPoints, CurrentCheckPointCount).SetActive(true);
}
