#pragma once
// carWashSideRollerBehavior: the hook on the car wash's side-roller state.
// Entering the state raises the animation bool "upRoller" and tells every
// upper roller that the side rollers are active; leaving it lowers
// "upRoller", raises "barrier" and clears that flag again.
//
// The animator evaluates its transitions inside SetBool, even while it is
// still leaving this state, so a parameter set here can start the same exit
// (or entry) again from within itself. The flag is therefore set before the
// parameters, so that it ends up matching the state the animation is left
// in, and a nested call of the hook that is already running is skipped.

#include "platform/engine/animator.h"

class carWashSideRollerBehavior : public fs::StateHook {
 public:
  void OnStateEnter(fs::Animator& animator) override;
  void OnStateExit(fs::Animator& animator) override;
  void DeclareParameters(fs::Animator& animator) override;

 private:
  bool m_entering = false;
  bool m_exiting = false;
};
