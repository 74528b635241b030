#pragma once
// UIActionManager_VX: a small self-running motion on a user-interface
// element. Before the first frame it starts the effect chosen in the scene
// (an endless scale shake, position shake or punch that ignores the time
// scale, or a blink on game time) and keeps it up for the element's life.
// DoScale is a button's press pulse on the element's parent.
//
// The shakes, punch and pulse are played by the engine's tweens
// (fs::EngineTweens); without that service they do not move. On an element
// with a rectangle transform, position effects move its anchored position
// (pixels), as that is where the element is drawn; otherwise its local
// position.

#include <cstdint>

#include "platform/engine/component.h"

enum class ActionType : int32_t {
  DONOTHING = 0,
  ShakeScale = 1,
  ShakePosition = 2,
  PUNCH = 3,
  BLINKEYE = 4,
};

class UIActionManager_VX : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "UIActionManager_VX"; }

  // Scene settings.
  ActionType actionType = ActionType::DONOTHING;
  float Duration = 2.0f;
  float Strength = 0.1f;
  int32_t Vibrato = 10;
  float Randomness = 90.0f;
  float PDuration = 0.8f;
  int32_t PVibrato = 10;
  float PElasticity = 1.0f;

  void Start() override;

  // Button handler: the parent swells to 1.01 over 0.1 s and snaps back to
  // 1 after 0.2 s of game time. Each press schedules its own snap back.
  void DoScale();

 private:
  void ShakeScale();
  void ShakePosition();
  void Punch();
  void BlinkEye();
  void ResetScale();
};
