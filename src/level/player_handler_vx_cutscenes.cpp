// PlayerHandler_VX: the story-line button, the intro cutscenes of the three
// modes, skipping them (at once or through a rewarded advertisement), and the
// driver choice that completes city level 1.
//
// Cutscene and driver-scene waits are in game time, so a pause holds them.
// A skip sets isSkipPress and does the cutscene's closing work itself; the
// cutscene, when its wait ends, then finds the flag and ends quietly, so one
// countdown runs.

#include "ads/ads_manager.h"
#include "audio_ui/sound_vx.h"
#include "level/bounded_index.h"
#include "level/level_bus.h"
#include "level/player_handler_vx.h"
#include "platform/engine/animator.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "platform/engine/render_components.h"
#include "platform/prefs/prefs_store.h"
#include "state/level_log.h"
#include "state/prefs_keys.h"

namespace {

constexpr float kParkingBusScale = 0.76f;
constexpr float kImpossibleFarClip = 1500.0f;
constexpr float kImpossibleCutsceneSeconds = 33.0f;
constexpr float kSkipPauseRealSeconds = 0.01f;
constexpr float kDriverSceneSeconds = 35.0f;
constexpr int32_t kDriverSceneBonusCoins = 500;
constexpr int kDriverCount = 3;

void ClickSound() { SOUND_VX::Instance()->PlayButtonClickSound_VX(); }

bool HasNoIntroCutscene(int cityLevel) {
  return cityLevel == 4 || cityLevel == 6 || cityLevel == 9 || cityLevel == 12 || cityLevel == 15;
}

}  // namespace

void PlayerHandler_VX::OnclickStoryLine() {
  fs::NoteLevelCommand(GetEngine(), fs::LevelCommand::StoryLine);
  ClickSound();
  switch (CurrentMode_VX) {
    case prefs::kModeCity:
      BUSCam.SetActive(false);
      CanvasCBTn1.SetActive(false);
      VXInstructionPanel.SetActive(false);
      if (SelectedLevel == 2) {
        ElementOr(SCENEV, SelectedVehicle).SetActive(true);
        CanvasCBTn1.SetActive(true);
        StartSequence(Cutscene_VX());
        Cutscenebtn.SetActive(true);
      } else if (SelectedLevel == 1) {
        CanvasCBTn.SetActive(false);
        StartSequence(Cutscene_VX());
        Cutscenebtn.SetActive(true);
      } else if (HasNoIntroCutscene(SelectedLevel)) {
        StartSequence(StartPanel());
      } else {
        StartSequence(Cutscene_VX());
        Cutscenebtn.SetActive(true);
      }
      return;
    case prefs::kModeParking:
      BUSCam.SetActive(false);
      VXInstructionPanel.SetActive(false);
      StartSequence(CutsceneParking());
      Cutscenebtn.SetActive(true);
      return;
    case prefs::kModeImpossible:
      BUSCam.SetActive(false);
      VXInstructionPanel.SetActive(false);
      StartSequence(CutsceneImpossible());
      Cutscenebtn.SetActive(true);
      return;
    default:
      return;
  }
}

fs::Sequence PlayerHandler_VX::Cutscene_VX() {
  const int index = SelectedLevel - 1;
  ElementOr(CUTSCENECAMLevels, index).SetActive(true);
  co_await fs::WaitGame(ElementOr(CutSceneVX_T, index));
  if (isSkipPress) co_return;
  Cutscenebtn.SetActive(false);
  if (SelectedLevel == 1) {
    // No countdown: the level-1 clock runs from here while the player picks
    // a driver.
    ElementOr(CUTSCENECAMLevels, 0).SetActive(false);
    driverbtn.SetActive(true);
    VX_time = ElementOr(timeLevels, 0);
    BUSCam.SetActive(true);
    CurrentLevel = ElementOr(LevelThings, 0);
    CurrentLevel.SetActive(true);
    CanvasCBTn.SetActive(false);
    CanvasCBTn1.SetActive(false);
    VXInstructionPanel.SetActive(false);
    VX_EngineStart = true;
    co_return;
  }
  ElementOr(CUTSCENECAMLevels, index).SetActive(false);
  BUSCam.SetActive(true);
  VX_time = ElementOr(timeLevels, index);
  SimulateBus();
  VXInstructionPanel.SetActive(false);
  fs::SceneObject bus = Bus();
  bus.SetPosition(ElementOr(LevelPOS, index).Position());
  bus.SetActive(true);
  StartSequence(StartPanel());
}

fs::Sequence PlayerHandler_VX::CutsceneParking() {
  const int index = SelectedLevel - 1;
  ElementOr(CUTSCENECAMParking, index).SetActive(true);
  CurrentLevel = ElementOr(ParkingThings, index);
  CurrentLevel.SetActive(true);
  co_await fs::WaitGame(ElementOr(CutSceneVX_TP, index));
  if (isSkipPress) co_return;
  Cutscenebtn.SetActive(false);
  ElementOr(CUTSCENECAMParking, index).SetActive(false);
  VX_time = ElementOr(timeLevelsP, index);
  fs::SceneObject bus = Bus();
  bus.SetLocalScale({kParkingBusScale, kParkingBusScale, kParkingBusScale});
  BUSCam.SetActive(true);
  PutBusOnPose(ElementOr(ParkingPOS, index));
  bus.SetActive(true);
  StartSequence(StartPanel());
  // The countdown has just cleared this: on this path the parking clock
  // already runs during the countdown.
  VX_EngineStart = true;
}

fs::Sequence PlayerHandler_VX::CutsceneImpossible() {
  const int index = SelectedLevel - 1;
  ElementOr(SCENEVIMP, SelectedVehicle).SetActive(true);
  CUTSCENECAMImpossible.SetActive(true);
  CurrentLevel = ElementOr(ImpossibleThings, index);
  CurrentLevel.SetActive(true);
  co_await fs::WaitGame(kImpossibleCutsceneSeconds);
  if (isSkipPress) co_return;
  ElementOr(SCENEVIMP, SelectedVehicle).SetActive(false);
  Cutscenebtn.SetActive(false);
  CUTSCENECAMImpossible.SetActive(false);
  // No clock runs in this mode; the value is only kept.
  VX_time = ElementOr(timeLevelsP, index);
  BUSCam.SetActive(true);
  if (auto* camera = BUSCam.GetComponentInChildren<fs::Camera>(/*includeInactive=*/true))
    camera->farClipPlane = kImpossibleFarClip;
  PutBusOnPose(ImpossiblePOS);
  Bus().SetActive(true);
  StartSequence(StartPanel());
}

// ---- skipping

void PlayerHandler_VX::AdCutscene() {
  AdsManager* ads = AdsManager::Instance();
  ads->RewardedAdFor = "CutsceneCut";
  ads->ShowRewardedVideoAd();
  ClickSound();
}

void PlayerHandler_VX::OnCutSceneClick() {
  // A reward that arrives after the level scene has gone skips nothing.
  if (!IsAlive()) return;
  fs::NoteLevelCommand(GetEngine(), fs::LevelCommand::SkipCutscene);
  ClickSound();
  StartSequence(OnCutScene());
}

fs::Sequence PlayerHandler_VX::OnCutScene() {
  Cutscenebtn.SetActive(false);
  co_await fs::WaitReal(kSkipPauseRealSeconds);
  StartP.SetActive(true);
  StartSequence(StartPanel());
  isSkipPress = true;
  switch (CurrentMode_VX) {
    case prefs::kModeImpossible:
      ElementOr(SCENEVIMP, SelectedVehicle).SetActive(false);
      DIALOUGEBOX.SetActive(false);
      CUTSCENECAMImpossible.SetActive(false);
      BUSCam.SetActive(true);
      break;
    case prefs::kModeParking:
      ElementOr(CUTSCENECAMParking, SelectedLevel - 1).SetActive(false);
      BUSCam.SetActive(true);
      break;
    case prefs::kModeCity:
      if (SelectedLevel == 1) {
        ElementOr(CUTSCENECAMLevels, 0).SetActive(false);
        CanvasCBTn.SetActive(false);
        CanvasCBTn1.SetActive(false);
        BUSCam.SetActive(true);
        VX_time = ElementOr(timeLevels, 0);
        CurrentLevel = ElementOr(LevelThings, 0);
        CurrentLevel.SetActive(true);
        driverbtn.SetActive(true);
        VX_EngineStart = true;
      } else {
        ElementOr(CUTSCENECAMLevels, SelectedLevel - 1).SetActive(false);
        BUSCam.SetActive(true);
      }
      break;
    default:
      break;
  }
}

// ---- the driver choice of city level 1

void PlayerHandler_VX::ClickDriver1() {
  fs::NoteLevelCommand(GetEngine(), fs::LevelCommand::Driver1);
  ClickDriver(0);
}
void PlayerHandler_VX::ClickDriver2() {
  fs::NoteLevelCommand(GetEngine(), fs::LevelCommand::Driver2);
  ClickDriver(1);
}
void PlayerHandler_VX::ClickDriver3() {
  fs::NoteLevelCommand(GetEngine(), fs::LevelCommand::Driver3);
  ClickDriver(2);
}

void PlayerHandler_VX::ClickDriver(int driver) {
  ClickSound();
  const int index = SelectedLevel - 1;
  CanvasCBTn.SetActive(false);
  driverbtn.SetActive(false);
  ElementOr(CUTSCENECAMLevels, index).SetActive(false);
  ElementOr(LevelThings, index).SetActive(false);
  ElementOr(CutsceneLvl1, driver).SetActive(true);
  fs::SceneObject busCopy = ElementOr(CSCENEV, SelectedVehicle);
  busCopy.SetActive(true);
  busCopy.SetPosition(ElementOr(CutscenePosV, 0).Position());
  if (auto* animator = ElementOr(Drivers, driver).GetComponent<fs::Animator>()) animator->SetEnabled(true);
  StartSequence(DRIVEREND());
}

fs::Sequence PlayerHandler_VX::DRIVEREND() {
  co_await fs::WaitGame(kDriverSceneSeconds);
  for (int i = 0; i < kDriverCount; ++i) ElementOr(CutsceneLvl1, i).SetActive(false);
  // The clock may have run out during the driver scene: a failed level is
  // not completed (and paid) afterwards.
  if (!TryEndLevel(LevelResult::Won)) {
    GetEngine().Log("PlayerHandler_VX: the driver scene ended after the level had ended");
    co_return;
  }
  // The level is won: its clock stops for good, as the bus's goal stops it,
  // so a pop-up that sets the time scale back to 1 does not restart it.
  VX_Timer = false;
  GetEngine().SetTimeScale(0);
  SOUND_VX::Instance()->PlaySuccess_VX();
  fs::PrefsStore& store = GetEngine().Prefs();
  prefs::AddCoins(store, CollectCoins);
  prefs::AddCoins(store, kDriverSceneBonusCoins);
  ShowResult(*this, LevelResult::Won);
  Levelcomplete = true;
  levelfailed = false;
  if (LevelBus* bus = Bus().GetComponent<LevelBus>())
    bus->SaveGameStatus();
  else
    GetEngine().Log("PlayerHandler_VX: no bus to record city level 1");
}
