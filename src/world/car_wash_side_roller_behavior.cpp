/*
 * Sets animator parameters and the upper rollers' ready flag as one animation state is entered and
 * left. Entry and exit each hold a Guard on a flag of their own, so a repeat of the same hook is
 * skipped while an exit started during an entry still runs.
 */
#include "world/car_wash_side_roller_behavior.h"

#include "world/upper_roller_ray_casting.h"

namespace {

// Sets a flag for the length of a scope; false when it was set already.
class Guard {
 public:
  explicit Guard(bool& flag) : m_flag(flag), m_owner(!flag) { m_flag = true; }
  ~Guard() {
    // Only the guard that set the flag clears it; a skipped nested call must leave the outer
    // call's flag up.
    if (m_owner) m_flag = false;
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  bool Owner() const { return m_owner; }

 private:
  bool& m_flag;
  bool m_owner;
};

}  // namespace

void carWashSideRollerBehavior::OnStateEnter(fs::Animator& animator) {
  Guard guard(m_entering);
  if (!guard.Owner()) return;
  UpperRollerRayCAsting::SetReady(animator, true);
  animator.SetBool("upRoller", true);
}

void carWashSideRollerBehavior::OnStateExit(fs::Animator& animator) {
  Guard guard(m_exiting);
  if (!guard.Owner()) return;
  UpperRollerRayCAsting::SetReady(animator, false);
  animator.SetBool("upRoller", false);
  animator.SetBool("barrier", true);
}

void carWashSideRollerBehavior::DeclareParameters(fs::Animator& animator) {
  animator.DeclareBool("upRoller");
  animator.DeclareBool("barrier");
}
