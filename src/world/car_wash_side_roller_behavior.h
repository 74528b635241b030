#pragma once
// carWashSideRollerBehavior: the hook on the car wash's side-roller state.
// Entering the state raises the animation bool "upRoller" and tells every
// upper roller that the side rollers are active; leaving it lowers
// "upRoller", raises "barrier" and clears that flag again.
//
// The flag is set before the parameters change: setting a parameter may move
// the animation on at once (into or out of this state), and the flag must end
// up matching the state the animation is left in.

#include "platform/engine/animator.h"

class carWashSideRollerBehavior : public fs::StateHook {
 public:
  void OnStateEnter(fs::Animator& animator) override;
  void OnStateExit(fs::Animator& animator) override;
};
