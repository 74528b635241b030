#pragma once
// Motion of the people drawn from the person model, by part animation: the
// legs and arms (nodes LegL, LegR, ArmL, ArmR, pivoted at hip and shoulder)
// swing with the distance walked, so a person who stands is still.
//
// PersonWalk also walks a waiting passenger to the bus once the boarding
// rules set its Animator's "Walk": to the door on the kerb side of the bus
// drawn onto the stop, then in through it, where the bus's body hides them.
// It only moves drawn objects: the rules' own timing (the stop's boarding
// time, hiding the group) is untouched. Game time: a paused game stands still.

#include <array>
#include <limits>
#include <string_view>

#include "platform/engine/engine.h"

namespace scenes {

class PersonWalk : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "PersonWalk"; }

  // The stop the bus is drawn onto; without one the person only swings its
  // limbs when something else moves it.
  fs::SceneObject stop;
  // The door, outside it, in the stop's frame (the bus's frame once it stands there).
  fs::Vec3 doorOutside{2.2f, 0, 4.2f};
  fs::Vec3 doorInside{0.4f, 0, 4.2f};
  float walkSpeedMps = 1.5f;
  // Passengers go one after another, not all at once.
  float startDelaySeconds = 0;

  void Start() override;
  void Update() override;

  // The limbs' swing now, in degrees (+ forward), for tests.
  [[nodiscard]] float SwingDegrees() const { return m_swingDegrees; }

 private:
  void Swing(float metres);

  std::array<fs::SceneObject, 4> m_limbs;  // LegL, LegR, ArmL, ArmR
  fs::Vec3 m_lastPosition;
  float m_phase = 0, m_swingDegrees = 0, m_waited = 0;
  float m_shownDegrees = std::numeric_limits<float>::quiet_NaN();  // the limbs' pose now
  int m_leg = 0;  // 0 towards the door, 1 in through it, 2 aboard
};

// Gives a waiting passenger its walk to the bus at `stop`: the `order`th of
// the queue (from 1) sets off a little after the one before, and all wait
// facing the road.
void WalkToTheBus(fs::SceneObject passenger, fs::SceneObject stop, int order);

}  // namespace scenes
