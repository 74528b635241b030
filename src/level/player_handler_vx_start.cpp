// PlayerHandler_VX: the instruction reveal and the start countdown with the
// hand-over of the bus.

#include <cstddef>
#include <string_view>

#include "level/bounded_index.h"
#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "platform/engine/render_components.h"
#include "state/prefs_keys.h"

namespace {

constexpr float kParkingBusScale = 0.76f;
constexpr float kImpossibleFarClip = 1500.0f;

// The instruction texts are UTF-8; the reveal counts characters, so a partly
// shown text never ends inside one.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int CharacterCount(std::string_view text) {
  int count = 0;
  for (char c : text)
    if (!IsContinuationByte(c)) ++count;
  return count;
}

// Bytes of the first `characters` characters of UTF-8 text.
size_t CharacterPrefixBytes(std::string_view text, int characters) {
  size_t end = 0;
  int seen = 0;
  while (end < text.size()) {
    if (!IsContinuationByte(text[end])) {
      if (seen == characters) break;
      ++seen;
    }
    ++end;
  }
  return end;
}

// City levels that have no intro cutscene.
bool IsCityLevelWithoutCutscene(int level) {
  return level == 4 || level == 6 || level == 9 || level == 12 || level == 15;
}

}  // namespace

fs::Sequence PlayerHandler_VX::VXShowInstruction() {
  if (VXLevelinstLength < CharacterCount(VXLevelInstStr)) {
    ++VXLevelinstLength;
    // Into the text's own buffer: one character more each time.
    VXLevelStr.assign(VXLevelInstStr, 0, CharacterPrefixBytes(VXLevelInstStr, VXLevelinstLength));
    co_await fs::WaitReal(T_InstructionTextSpeed);
    // The next run reveals its character before this one writes the text, so
    // the widget always shows one character more than this run counted.
    StartSequence(VXShowInstruction());
  }
  VXLevelInstruction->text = VXLevelStr;
}

void PlayerHandler_VX::PutBusOnPose(fs::SceneObject marker) {
  fs::SceneObject bus = Bus();
  bus.SetPosition(marker.Position());
  bus.SetRotation(marker.Rotation());
}

void PlayerHandler_VX::SimulateBus() {
  if (auto* body = Bus().GetComponent<fs::PhysicsBody>()) body->SetKinematic(false);
}

fs::Sequence PlayerHandler_VX::StartPanel() {
  VX_EngineStart = false;
  StartP.SetActive(true);
  co_await fs::WaitGame(0.7f);
  ElementOr(StartT, 2).SetActive(true);
  co_await fs::WaitGame(0.7f);
  ElementOr(StartT, 1).SetActive(true);
  ElementOr(StartT, 2).SetActive(false);
  co_await fs::WaitGame(0.7f);
  ElementOr(StartT, 0).SetActive(true);
  ElementOr(StartT, 1).SetActive(false);
  co_await fs::WaitGame(0.4f);
  ElementOr(StartT, 0).SetActive(false);
  // A level that ended during the countdown (a script's failure, a skip)
  // does not put the bus in play behind its result.
  if (Result() != LevelResult::Playing) {
    StartP.SetActive(false);
    co_return;
  }
  GoS.SetActive(true);
  StartP.SetActive(false);
  HandOverBus();
}

void PlayerHandler_VX::HandOverBus() {
  const int index = SelectedLevel - 1;
  fs::SceneObject bus = Bus();
  switch (CurrentMode_VX) {
    case prefs::kModeCity:
      if (SelectedLevel == 1) {
        // Level 1 is played through the driver choice: no level root here.
        CanvasCBTn.SetActive(false);
        CanvasCBTn1.SetActive(false);
        SimulateBus();
        VX_time = ElementOr(timeLevels, 0);
        PutBusOnPose(ElementOr(LevelPOS, 0));
        bus.SetActive(true);
        VX_EngineStart = true;
        return;
      }
      if (IsCityLevelWithoutCutscene(SelectedLevel)) BUSCam.SetActive(true);
      CanvasCBTn.SetActive(true);
      CanvasCBTn1.SetActive(true);
      SimulateBus();
      VX_time = ElementOr(timeLevels, index);
      PutBusOnPose(ElementOr(LevelPOS, index));
      bus.SetActive(true);
      CurrentLevel = ElementOr(LevelThings, index);
      CurrentLevel.SetActive(true);
      VX_EngineStart = true;
      return;
    case prefs::kModeParking:
      bus.SetLocalScale({kParkingBusScale, kParkingBusScale, kParkingBusScale});
      HealthBar.SetActive(true);
      VX_time = ElementOr(timeLevelsP, index);
      CanvasCBTn.SetActive(true);
      CanvasCBTn1.SetActive(true);
      PutBusOnPose(ElementOr(ParkingPOS, index));
      bus.SetActive(true);
      SimulateBus();
      VX_EngineStart = true;
      return;
    case prefs::kModeImpossible:
      if (auto* camera = BUSCam.GetComponentInChildren<fs::Camera>(/*includeInactive=*/true))
        camera->farClipPlane = kImpossibleFarClip;
      CanvasCBTn.SetActive(true);
      CanvasCBTn1.SetActive(true);
      PutBusOnPose(ImpossiblePOS);
      bus.SetActive(true);
      SimulateBus();
      VX_EngineStart = false;
      return;
    default:
      return;
  }
}
