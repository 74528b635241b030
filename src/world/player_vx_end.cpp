// Player_VX: boarding at the passenger stop and the end of a won level. Both
// sequences wait in scaled game time (the move-on wait is tested once per
// frame) and belong to the bus object.

#include "ads/ads_manager.h"
#include "audio_ui/sound_vx.h"
#include "level/bounded_index.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "platform/vehicle/vehicle.h"
#include "state/prefs_keys.h"
#include "world/player_vx.h"

namespace {

constexpr float kEndBusCamDelaySeconds = 3.0f;

bool ShowsArrowsAfterBoarding(int level) { return level == 3 || level == 7 || level == 14; }
bool EndsWithoutCutscene(int level) {
  return level == 5 || level == 8 || level == 10 || level == 11 || level == 13;
}
}  // namespace

fs::Sequence Player_VX::PassengrWait() {
  const int level = SelectedLevel;
  co_await fs::WaitGame(ElementOr(PassngerWalk_T, level - 1));
  PickupPoint.Child(0).SetActive(false);
  auto* body = Object().GetComponent<fs::PhysicsBody>();
  if (body) {
    body->SetKinematic(false);
    body->SetConstraints(0);
  }
  if (ShowsArrowsAfterBoarding(level))
    for (fs::SceneObject arrow : AftrArrows) arrow.SetActive(true);
  if (level != 5) co_return;

  // City level 5 is won at the stop, unless it has already ended.
  ::PlayerHandler_VX* handler = PlayerHandler_VX.Get();
  if (handler && !handler->TryEndLevel(::PlayerHandler_VX::LevelResult::Won)) co_return;
  if (body) body->SetKinematic(true);
  Timer.SetActive(false);
  if (handler) handler->BusEndedLevel(::PlayerHandler_VX::LevelResult::Won);
  Cntrolbtn.SetActive(false);
  if (fs::Vehicle* vehicle = OwnVehicle()) {
    vehicle->SetFuelInput(0);
    vehicle->StopEngine();
  }
  co_await fs::WaitGame(1.0f);
  AddLevelCoins();
  endParticle.SetActive(true);
  Levelcomplete = true;
  StartSequence(ENDCutScene());
  SaveGameStatus();
}

fs::Sequence Player_VX::ENDCutScene() {
  const int level = SelectedLevel;
  const int mode = CurrentMode;
  const int bus = SelectedVehicle;
  // Parking and impossible levels, and the city levels that end without a
  // cutscene, show their panel as the bus camera comes on; the others once
  // their cutscene (or, with none, the end markers) is done.
  const bool early = mode == prefs::kModeParking || mode == prefs::kModeImpossible ||
                     (mode == prefs::kModeCity && EndsWithoutCutscene(level));
  co_await fs::WaitGame(kEndBusCamDelaySeconds);
  endParticle.SetActive(false);
  BusCam.SetActive(true);
  if (early) {
    ShowCompletion();
    if (mode != prefs::kModeCity) co_await fs::WaitUntil(AdsManager::MoveOn);
    PlayerHandler_VX->isSkipPress = false;
  }
  co_await fs::WaitGame(2.0f);
  for (fs::SceneObject object : endP) object.SetActive(false);
  if (!cutscene) {
    // A won level without an end cutscene that is not one of the early ones
    // (a city "Finish" on another level) still reaches its panel.
    if (!early) ShowCompletion();
    co_return;
  }
  ElementOr(All_Vehicle, bus).Child(0).SetActive(false);
  if (level == 6) {
    Directionlight->intensity = 0.2f;
    GetEngine().GetRenderSettings().ambientSky = skycolr;
  }
  if (level == 4 || level == 7 || level == 9)
    ElementOr(PlayerHandler_VX->LevelThings, level - 1).SetActive(false);
  co_await fs::WaitGame(1.0f);
  if (level == 2) {
    ElementOr(SCENEV, bus).SetActive(true);
    co_await fs::WaitGame(1.0f);
    ElementOr(End_CutScene, 1).SetActive(true);
    co_await fs::WaitGame(1.0f);
    if (NewBUS && MaterialCUTSCENE) NewBUS->material = MaterialCUTSCENE;
    co_await fs::WaitGame(ElementOr(CutSceneC, 1));
  } else {
    ElementOr(End_CutScene, level - 1).SetActive(true);
    co_await fs::WaitGame(ElementOr(CutSceneC, level - 1));
  }
  ElementOr(End_CutScene, level - 1).SetActive(false);
  ShowCompletion();
}

void Player_VX::ShowCompletion() {
  // Started on the bus, which owns the result sequences it starts.
  if (PlayerHandler_VX) PlayerHandler_VX->ShowResult(*this, ::PlayerHandler_VX::LevelResult::Won);
}
