/*
 * Applies the level's rules to the bus: trigger zones and cone hits become checkpoints, boarding,
 * wins and failures. Zone entries are sorted by the collider's tag, and a win or failure first
 * asks the level handler, if there is one, and stops when it refuses. Boarding and most endings
 * set a target and a flag, and Update then moves the bus there frame by frame. A win also saves
 * progress and adds coins.
 */
#include "world/player_vx.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio_ui/sound_vx.h"
#include "level/bounded_index.h"
#include "level/vehicle_link.h"
#include "platform/engine/animator.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "platform/engine/ui_components.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle/vehicle.h"
#include "state/handler_registry.h"
#include "state/level_log.h"
#include "state/prefs_keys.h"

namespace {

// DriveTowards covers a share of the remaining way each frame and so may never land exactly on its
// target; closer than this counts as arrived.
constexpr float kArrivalDistance = 0.1f;
// The number of cone hits that fails the level, and the number of card images that are blackened
// on the way.
constexpr int kConeCards = 5;
constexpr int32_t kLevelWinBonusCoins = 500;

// Turns from a to b at an even angular rate as t goes from 0 to 1. Both must be unit quaternions,
// since the dot product is used as the cosine of the angle between them.
fs::Quat Slerp(fs::Quat a, fs::Quat b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // Take the short way round.
  if (dot < 0) {
    // A quaternion and its negative are the same rotation, so flipping b changes only the path
    // taken.
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  // For nearly equal rotations the sine below comes close to zero and the division loses
  // precision, so a straight blend, normalised again, stands in.
  if (dot > 0.9995f) {
    return fs::Normalize(fs::Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                                  a.w + (b.w - a.w) * t});
  }
  float theta = std::acos(std::clamp(dot, -1.0f, 1.0f));
  float sinTheta = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / sinTheta;
  float wb = std::sin(t * theta) / sinTheta;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

fs::Animator* FirstAnimatorIn(fs::SceneObject object) { return object.GetComponentInChildren<fs::Animator>(); }

}  // namespace

fs::Vehicle* Player_VX::OwnVehicle() const { return LinkedVehicle(Object()); }

void Player_VX::StopEngine() {
  if (fs::Vehicle* vehicle = OwnVehicle()) vehicle->StopEngine();
}

void Player_VX::MakeKinematic() {
  if (auto* body = Object().GetComponent<fs::PhysicsBody>()) body->SetKinematic(true);
}

void Player_VX::AddLevelCoins() {
  // Two separate additions, each held within the 32-bit balance.
  fs::PrefsStore& store = GetEngine().Prefs();
  prefs::AddCoins(store, CollectCoins);
  prefs::AddCoins(store, kLevelWinBonusCoins);
}

// Returns true when the failure counts: either no handler was found or the handler accepted it. On
// false the callers return at once, with no sound and no result shown.
bool Player_VX::FailLevel(::PlayerHandler_VX::FailReason why) {
  ::PlayerHandler_VX* handler = PlayerHandler_VX.Get();
  if (handler && !handler->TryEndLevel(::PlayerHandler_VX::LevelResult::Failed, why)) return false;
  return true;
}

// ---- first frame and self-drive

void Player_VX::Start() {
  isPassengerPickup = false;
  Move = false;
  PlayerHandler_VX = GetEngine().FindObjectOfType<::PlayerHandler_VX>(/*includeHidden=*/true);
  fs::PrefsStore& store = GetEngine().Prefs();
  SelectedLevel = store.GetInt(prefs::kSelectedLevel);
  CurrentMode = store.GetInt(prefs::kCurrentModeQZ);
  SelectedVehicle = store.GetInt(prefs::kSelectedVehicle);
  if (CurrentMode == prefs::kModeImpossible) Timer.SetActive(false);
  if (CurrentMode == prefs::kModeCity && SelectedLevel == 2 && BUSES && MaterialNew) BUSES->material = MaterialNew;
}

// Moves the bus by a share of what is left, so it slows as it nears the target. With MovingSpeed 2
// and a 0.02 s frame the share is 0.04, which is 0.4 m when 10 m away. The clamp stops a long
// frame from overshooting.
bool Player_VX::DriveTowards(fs::SceneObject target) {
  fs::SceneObject bus = Object();
  fs::Vec3 to = target.Position();
  fs::Vec3 from = bus.Position();
  float factor = std::clamp(MovingSpeed * GetEngine().GetTime().DeltaTime(), 0.0f, 1.0f);
  bus.SetPosition(fs::Lerp(from, to, factor));
  bus.SetRotation(Slerp(bus.Rotation(), target.Rotation(), factor));
  // Measured before this frame's move, so the last step still moves the bus.
  return fs::Distance(to, from) < kArrivalDistance;
}

// Boarding comes first: while its flag is set, the drive to the end point waits, so the two
// targets never pull the bus in the same frame.
void Player_VX::Update() {
  if (isPassengerPickup) {
    if (m_target && DriveTowards(m_target)) {
      // Clearing this flag also lets BusDoors slide the doors shut.
      isPassengerPickup = false;
      m_target = {};
    }
    return;
  }
  if (Move && m_targetend && DriveTowards(m_targetend)) {
    Move = false;
    m_targetend = {};
  }
}

// ---- trigger zones

void Player_VX::OnTriggerEnter(fs::Collider& other) { OnZoneEntered(other); }

// Dispatches on the zone's tag; a tag not listed here does nothing.
void Player_VX::OnZoneEntered(fs::Collider& zone) {
  std::string_view tag = zone.Tag();
  if (tag == "png") {
    if (!FailLevel(::PlayerHandler_VX::FailReason::FellOff)) return;
    StopEngine();
    // Stops game time directly; the failures for cones and for leaving the area do not set the
    // time scale themselves.
    GetEngine().SetTimeScale(0);
    SOUND_VX::Instance()->PlayFailure_VX();
    if (PlayerHandler_VX) PlayerHandler_VX->ShowResult(*this, ::PlayerHandler_VX::LevelResult::Failed);
  } else if (tag == "CP") {
    OnCheckPoint(zone);
  } else if (tag == "PickupPoint") {
    OnPickupPoint(zone);
  } else if (tag == "Gate") {
    if (fs::Animator* animator = FirstAnimatorIn(zone.Object())) {
      // The two bools are always set as an opposite pair, and OnTriggerExit swaps them when the
      // bus leaves the gate.
      animator->SetBool("GateOpen", true);
      animator->SetBool("GateClose", false);
    }
  } else if (tag == "EndPointGateTrigger") {
    if (auto* door = Zoo.Child(0).GetComponent<fs::Animator>()) door->SetBool("isDoorOpen", true);
  } else if (tag == "Finish") {
    OnFinish(zone);
  } else if (tag == "EndPoint") {
    OnEndPoint(zone);
  }
}

void Player_VX::OnCheckPoint(fs::Collider& zone) {
  SOUND_VX::Instance()->Playcpsound_VX();
  CHKParticle.SetActive(true);
  // Removing the zone's object keeps one checkpoint from being counted twice.
  zone.Object().Destroy();
  PlayerHandler_VX->UpdateCheckPoints();
}

void Player_VX::OnPickupPoint(fs::Collider& zone) {
  // Switched off first, as the bus is about to be driven onto this very zone and must not start
  // boarding again.
  zone.SetEnabled(false);
  m_target = zone.Object();
  isPassengerPickup = true;
  if (auto* body = Object().GetComponent<fs::PhysicsBody>()) {
    // DriveTowards writes the position itself, so the body is made kinematic and frozen to keep
    // physics from moving the bus as well.
    body->SetKinematic(true);
    body->SetConstraints(fs::kFreezeAll);
  }
  // Levels count from 1 and the list from 0, so level 3 wakes the group at index 2.
  fs::SceneObject group = ElementOr(PassngrsStudent, SelectedLevel - 1);
  if (auto* groupAnimator = group.GetComponent<fs::Animator>()) groupAnimator->SetEnabled(true);
  for (fs::SceneObject passenger : group.Children())
    if (auto* walk = passenger.GetComponent<fs::Animator>()) walk->SetBool("Walk", true);
  PickupPoint = zone.Object();
  StartSequence(PassengrWait());
}

void Player_VX::OnFinish(fs::Collider& zone) {
  ::PlayerHandler_VX* handler = PlayerHandler_VX.Get();
  // Asked before anything changes, so a refused win neither saves progress nor adds coins.
  if (handler && !handler->TryEndLevel(::PlayerHandler_VX::LevelResult::Won)) return;
  if (CurrentMode == prefs::kModeParking) zone.Object().Destroy();
  zone.SetEnabled(false);
  PlayerHandler_VX->BusEndedLevel(::PlayerHandler_VX::LevelResult::Won);
  Timer.SetActive(false);
  ElementOr(ENDP, SelectedLevel - 1).Destroy();
  // In these two modes the bus rolls on to the finish by itself through Update; in parking mode it
  // stays where it is.
  if (CurrentMode == prefs::kModeCity || CurrentMode == prefs::kModeImpossible) {
    m_targetend = zone.Object();
    Move = true;
  }
  endParticle.SetActive(true);
  Cntrolbtn.SetActive(false);
  Levelcomplete = true;
  StartSequence(ENDCutScene());
  MakeKinematic();
  StopEngine();
  SaveGameStatus();
  AddLevelCoins();
  MakeKinematic();
  StopEngine();
  SOUND_VX::Instance()->PlaySuccess_VX();
}

// Ends a level at an end point. Unlike OnFinish, the bus drives itself to the zone in every mode.
// The levels listed below hide the timer, while the others switch off the zone's box colliders and
// set the cutscene flag; both ways then save and pay out.
void Player_VX::OnEndPoint(fs::Collider& zone) {
  ::PlayerHandler_VX* handler = PlayerHandler_VX.Get();
  if (handler && !handler->TryEndLevel(::PlayerHandler_VX::LevelResult::Won)) return;
  zone.SetEnabled(false);
  PlayerHandler_VX->BusEndedLevel(::PlayerHandler_VX::LevelResult::Won);
  m_targetend = zone.Object();
  Move = true;
  MakeKinematic();
  StopEngine();
  Cntrolbtn.SetActive(false);
  const int level = SelectedLevel;
  if (level == 5 || level == 8 || level == 10 || level == 11 || level == 13) {
    endParticle.SetActive(true);
    Levelcomplete = true;
    StartSequence(ENDCutScene());
    Timer.SetActive(false);
    SOUND_VX::Instance()->PlaySuccess_VX();
  } else {
    // The zone's object may carry several box colliders, and only the one that fired has been
    // disabled so far.
    for (fs::Component* c : zone.Object().Components())
      if (auto* box = dynamic_cast<fs::Collider*>(c); box && box->shape == fs::ColliderShape::Box)
        box->SetEnabled(false);
    endParticle.SetActive(true);
    Levelcomplete = true;
    SOUND_VX::Instance()->PlaySuccess_VX();
    cutscene = true;
    StartSequence(ENDCutScene());
  }
  SaveGameStatus();
  AddLevelCoins();
}

void Player_VX::OnTriggerExit(fs::Collider& other) {
  std::string_view tag = other.Tag();
  if (tag == "EndPointGateTrigger") {
    if (auto* door = Zoo.Child(0).GetComponent<fs::Animator>()) door->SetBool("isDoorOpen", false);
  } else if (tag == "plane") {
    // Leaving the zone the bus must stay in fails the level; the failure
    // sequence then freezes the level as every failure does.
    if (!FailLevel(::PlayerHandler_VX::FailReason::LeftArea)) return;
    SOUND_VX::Instance()->PlayFailure_VX();
    if (PlayerHandler_VX) PlayerHandler_VX->ShowResult(*this, ::PlayerHandler_VX::LevelResult::Failed);
  } else if (tag == "Gate") {
    if (fs::Animator* animator = FirstAnimatorIn(other.Object())) {
      animator->SetBool("GateOpen", false);
      animator->SetBool("GateClose", true);
    }
  }
}

// ---- cones

void Player_VX::OnCollisionEnter(const fs::Collision& collision) {
  if (collision.object.CompareTag("cones")) OnConeHit();
}

void Player_VX::OnConeHit() {
  GetEngine().GetApplication().Vibrate();
  // The count before this hit doubles as the card's index: the first hit has n = 0 and blackens
  // card 0, and the fifth has n = 4 and fails the level.
  const int32_t n = HitCounter_VX;
  // Saturating: a bus that keeps touching cones never wraps the counter.
  if (HitCounter_VX < INT32_MAX) ++HitCounter_VX;
  // Hits after the fifth still vibrate and count, but have no card left and cannot fail the level
  // again.
  if (n >= kConeCards) return;
  if (auto* image = ElementOr(VX_cards, n).GetComponent<fs::Image>()) image->color = fs::Color{0, 0, 0, 1};
  if (n != kConeCards - 1) return;
  if (!FailLevel(::PlayerHandler_VX::FailReason::Cones)) return;
  StopEngine();
  SOUND_VX::Instance()->PlayFailure_VX();
  if (PlayerHandler_VX) PlayerHandler_VX->ShowResult(*this, ::PlayerHandler_VX::LevelResult::Failed);
}

// ---- indicator buttons: one flag shared by both

void Player_VX::OnLIndicator() {
  fs::NoteLevelCommand(GetEngine(), fs::LevelCommand::LeftIndicator);
  indicatorlights = !indicatorlights;
  LI.SetActive(indicatorlights);
}

void Player_VX::OnRIndicator() {
  fs::NoteLevelCommand(GetEngine(), fs::LevelCommand::RightIndicator);
  indicatorlights = !indicatorlights;
  RI.SetActive(indicatorlights);
}

// ---- completion

void Player_VX::SetDummyLevelArray() {
  // Picks the level list of the current mode. An unknown mode empties it, and SaveGameStatus takes
  // the resulting count of 0 as nothing to record.
  if (CurrentMode == prefs::kModeImpossible)
    Levels = LevelDeath;
  else if (CurrentMode == prefs::kModeParking)
    Levels = LevelPark;
  else if (CurrentMode == prefs::kModeCity)
    Levels = LevelPsngr;
  else
    Levels.clear();
  TotalLevels = static_cast<int32_t>(Levels.size());
}

// Records a win: unlocks the next level and marks the played one as completed. The level number
// counts from 1 and Levels from 0, so with n = 3 the level just won is Levels[2] and the next one
// Levels[3].
void Player_VX::SaveGameStatus() {
  fs::PrefsStore& store = GetEngine().Prefs();
  // The controller may save through a bus that has not had its first frame
  // yet (a hidden bus on city level 1); the mode then comes from the store.
  if (CurrentMode == 0) CurrentMode = store.GetInt(prefs::kCurrentModeQZ);
  // Must follow the choice of mode above, which decides the list and its count.
  SetDummyLevelArray();
  NextLevelIndex = store.GetInt(prefs::kSelectedLevel);
  const int32_t n = NextLevelIndex;
  const int32_t count = TotalLevels;
  fs::SceneObject won;
  if (n < 1 || count == 0) {
    // No level 0 exists (nor any level of an unknown mode): record nothing
    // rather than compose keys for a level that was never played.
    GetEngine().Log("Player_VX: no level " + std::to_string(n) + " in mode " + std::to_string(CurrentMode) +
                    " to record");
  } else if (n < count) {
    std::string nextKey = prefs::LevelUnlockKey(Levels[size_t(n)].Name(), CurrentMode);
    // Both keys depend on this test: if the next level was unlocked already, won stays empty and
    // nothing is written.
    if (store.GetInt(nextKey) == 0) {
      store.SetInt(nextKey, prefs::kFlagSet);
      won = Levels[size_t(n - 1)];
    }
  } else if (n == count) {
    // The last level has no successor to unlock, so only its completion is recorded. A number
    // beyond the count matches no branch and records nothing.
    won = Levels[size_t(n - 1)];
  }
  if (won) {
    std::string doneKey = prefs::LevelCompletedKey(won.Name(), CurrentMode);
    if (store.GetInt(doneKey) == 0) store.SetInt(doneKey, prefs::kFlagSet);
  }
  store.Save();
  // The win handlers set this before they call here, so it is false again when they return.
  Levelcomplete = false;
}

namespace world {

// The names are plain strings, so renaming a method does not rename its handler.
void RegisterBusHandlers() {
  shared::Handlers<Player_VX>("Player_VX")
      .Add("OnLIndicator", &Player_VX::OnLIndicator)
      .Add("OnRIndicator", &Player_VX::OnRIndicator);
}

}  // namespace world
