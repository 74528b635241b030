#pragma once
// Player_VX: the behaviour on every drivable bus, the bus's side of the level
// rules. Before its first frame it reads the chosen mode, level and bus and
// finds the scene's level controller. The engine then calls it on entering
// and leaving trigger zones (told apart by tag) and on contacts (cones are
// counted); every frame it draws the bus by itself onto a target, in scaled
// game time. It starts its own timed sequences (boarding, the end of a won
// level) and the controller's result sequences, which it owns, and records a
// won level in the prefs store (SaveGameStatus).
//
// A level ends once: after the controller has recorded a win or a failure
// (PlayerHandler_VX::TryEndLevel), a later fail zone, zone exit, fifth cone,
// finish or end point does nothing, so a won level is never failed afterwards
// and a failed one never pays out. Engine stops and fuel cuts go to the bus's
// vehicle through VehicleLink; without one they are skipped.

#include <cstdint>
#include <vector>

#include "level/level_bus.h"
#include "level/player_handler_vx.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/render_components.h"

namespace fs {
class Vehicle;
}

class Player_VX : public fs::Behaviour, public LevelBus {
 public:
  std::string_view TypeName() const override { return "Player_VX"; }

  // ---- data model (scene settings unless noted)
  fs::Ref<::PlayerHandler_VX> PlayerHandler_VX;  // run time: found before the first frame
  fs::MaterialPtr MaterialNew;
  fs::MaterialPtr MaterialCUTSCENE;
  fs::SceneObject Zoo;  // its first child carries "isDoorOpen"
  fs::SceneObject BusCam;
  fs::SceneObject Timer;
  fs::SceneObject LI;
  fs::SceneObject RI;
  fs::SceneObject endParticle;
  fs::SceneObject CHKParticle;
  fs::SceneObject Cntrolbtn;
  fs::Color skycolr;
  fs::Ref<fs::Light> Directionlight;
  std::vector<fs::SceneObject> All_Vehicle;
  std::vector<fs::SceneObject> SCENEV;
  std::vector<fs::SceneObject> AftrArrows;
  std::vector<fs::SceneObject> ENDP;
  std::vector<fs::SceneObject> End_CutScene;
  std::vector<fs::SceneObject> endP;
  fs::Ref<fs::MeshRenderer> BUSES;
  fs::Ref<fs::MeshRenderer> NewBUS;
  std::vector<float> CutSceneC;
  float MovingSpeed = 2.0f;
  std::vector<float> PassngerWalk_T;
  int32_t CollectCoins = 0;
  std::vector<fs::SceneObject> Levels;  // run time: working copy of the mode's list
  std::vector<fs::SceneObject> VX_cards;
  std::vector<fs::SceneObject> LevelPsngr;
  std::vector<fs::SceneObject> LevelPark;
  std::vector<fs::SceneObject> LevelDeath;
  std::vector<fs::SceneObject> PassngrsStudent;
  int32_t SelectLevel = 0;  // declared only
  bool isPassengerPickup = false;
  bool Move = false;
  bool Levelcomplete = false;
  bool indicatorlights = false;
  bool cutscene = false;

  // ---- engine hooks
  void Start() override;
  void Update() override;
  void OnTriggerEnter(fs::Collider& other) override;
  void OnTriggerExit(fs::Collider& other) override;
  void OnCollisionEnter(const fs::Collision& collision) override;

  // ---- buttons
  void OnLIndicator();
  void OnRIndicator();

  // ---- LevelBus
  void SaveGameStatus() override;
  fs::SceneObject CheckpointEffect() const override { return CHKParticle; }

  // ---- sequences
  fs::Sequence PassengrWait();
  fs::Sequence ENDCutScene();

  // Read-only views of private state, for the scenes' scripts and tests.
  int32_t HitCount() const { return HitCounter_VX; }
  int32_t Mode() const { return CurrentMode; }
  int32_t Level() const { return SelectedLevel; }
  fs::SceneObject Target() const { return m_target; }
  fs::SceneObject Targetend() const { return m_targetend; }

 private:
  void OnZoneEntered(fs::Collider& zone);
  void OnFinish(fs::Collider& zone);
  void OnEndPoint(fs::Collider& zone);
  void OnPickupPoint(fs::Collider& zone);
  void OnCheckPoint(fs::Collider& zone);
  void OnConeHit();
  // Records the failure with the controller; false when the level had
  // already ended.
  bool FailLevel(::PlayerHandler_VX::FailReason why);
  // Starts the controller's completion sequence on this bus.
  void ShowCompletion();
  void StopEngine();
  void MakeKinematic();
  void AddLevelCoins();
  void SetDummyLevelArray();
  // One frame of the self-drive towards `target`; true on arrival.
  bool DriveTowards(fs::SceneObject target);
  fs::Vehicle* OwnVehicle() const;

  fs::SceneObject PickupPoint;
  int32_t HitCounter_VX = 0;
  int32_t CurrentMode = 0;
  fs::SceneObject m_target;     // the pick-up point being driven to
  fs::SceneObject m_targetend;  // the goal being driven to
  int32_t NextLevelIndex = 0;
  int32_t TotalLevels = 0;
  int32_t SelectedVehicle = 0;
  int32_t SelectedLevel = 0;
};

namespace world {

// Makes the bus's button handlers (the two indicators) callable by name from
// scenario scripts ("call Player_VX.OnLIndicator"). Call once before running
// a script; calling again replaces the same entries.
void RegisterBusHandlers();

}  // namespace world
