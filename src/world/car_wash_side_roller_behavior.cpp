#include "world/car_wash_side_roller_behavior.h"

#include "world/upper_roller_ray_casting.h"

void carWashSideRollerBehavior::OnStateEnter(fs::Animator& animator) {
  UpperRollerRayCAsting::SetReady(animator, true);
  animator.SetBool("upRoller", true);
}

void carWashSideRollerBehavior::OnStateExit(fs::Animator& animator) {
  UpperRollerRayCAsting::SetReady(animator, false);
  animator.SetBool("upRoller", false);
  animator.SetBool("barrier", true);
}
