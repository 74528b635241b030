#include "scenes/people_motion.h"

#include <cmath>

#include "platform/engine/animator.h"

namespace scenes {
namespace {

constexpr float kStrideM = 1.4f;  // one full cycle of both legs
constexpr float kSwingDegrees = 28.0f;
constexpr float kRadToDeg = 57.29578f;

}  // namespace

void PersonWalk::Start() {
  const char* names[] = {"LegL", "LegR", "ArmL", "ArmR"};
  for (std::size_t i = 0; i < m_limbs.size(); ++i) m_limbs[i] = Object().FindDeep(names[i]);
  m_lastPosition = Object().Position();
}

void PersonWalk::Swing(float metres) {
  if (metres <= 0) {
    // Coming to rest: the limbs fall back to hanging straight.
    m_swingDegrees *= 0.8f;
    // Hanging straight to the eye: stop working the limbs of someone standing.
    if (std::fabs(m_swingDegrees) < 0.01f) m_swingDegrees = 0;
  } else {
    m_phase = std::fmod(m_phase + metres / kStrideM * 2 * fs::kPi, 2 * fs::kPi);
    m_swingDegrees = std::sin(m_phase) * kSwingDegrees;
  }
  if (m_swingDegrees == m_shownDegrees) return;
  m_shownDegrees = m_swingDegrees;
  // Each leg swings against the arm on its own side.
  const float angles[] = {m_swingDegrees, -m_swingDegrees, -m_swingDegrees * 0.8f, m_swingDegrees * 0.8f};
  for (std::size_t i = 0; i < m_limbs.size(); ++i)
    if (m_limbs[i]) m_limbs[i].SetLocalEulerAngles({angles[i], 0, 0});
}

void PersonWalk::Update() {
  const float dt = GetEngine().GetTime().DeltaTime();
  // Only a passenger (with a stop) looks for its animator: walkers and crossers
  // are moved by others, and this runs for each of them every frame.
  auto* animator = stop ? Object().GetComponent<fs::Animator>() : nullptr;
  if (animator && animator->GetBool("Walk") && m_leg < 2 && dt > 0) {
    m_waited += dt;
    if (m_waited >= startDelaySeconds) {
      const fs::Vec3 here = Object().Position();
      fs::Vec3 target = stop.Position() + stop.Rotation().Rotate(m_leg == 0 ? doorOutside : doorInside);
      target.y = here.y;
      fs::Vec3 to = target - here;
      const float distance = fs::Length(to);
      const float step = walkSpeedMps * dt;
      if (distance <= step) {
        Object().SetPosition(target);
        ++m_leg;
      } else {
        to = to / distance;
        Object().SetPosition(here + to * step);
        Object().SetRotation(fs::Quat::Euler({0, std::atan2(to.x, to.z) * kRadToDeg, 0}));
      }
    }
  }
  // The limbs are for the eye: headless no one is there to see them swing.
  if (!GetEngine().FramesDrawn()) return;
  const fs::Vec3 now = Object().Position();
  const float moved = std::hypot(now.x - m_lastPosition.x, now.z - m_lastPosition.z);
  m_lastPosition = now;
  Swing(moved);
}

void WalkToTheBus(fs::SceneObject passenger, fs::SceneObject stop, int order) {
  auto* walk = passenger.AddComponent<PersonWalk>();
  walk->stop = stop;
  walk->startDelaySeconds = 0.6f * float(order - 1);
  passenger.SetRotation(stop.Rotation() * fs::Quat::Euler({0, -90, 0}));
}

}  // namespace scenes
