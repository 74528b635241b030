/*
 * Animates the bus's doors, body lean and dust for the eye only, each in a behaviour of its own
 * that shares no state with the others. The doors follow a flag on Player_VX. The sway and the
 * dust work out speed from how far the object moved since the last frame, so their Start must
 * record a position before the first Update.
 */
#include "world/bus_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "world/player_vx.h"

namespace world {

void BusDoors::Update() {
  // Drawn only (see the header): headless there is nothing to move.
  if (!GetEngine().FramesDrawn()) return;
  const float dt = GetEngine().GetTime().DeltaTime();
  const auto* rules = Object().GetComponent<Player_VX>();
  const bool wantOpen = rules && rules->isPassengerPickup;
  const float before = m_open;
  // Moves at a steady rate, so a 0.2 s frame changes m_open by 0.25. A change of mind halfway
  // carries on from the present opening.
  m_open = std::clamp(m_open + (wantOpen ? dt : -dt) / kSecondsToOpen, 0.0f, 1.0f);
  if (m_open == before) return;
  // Eased at both ends, as a door's motor does.
  const float t = m_open * m_open * (3 - 2 * m_open);
  for (const Leaf& l : leaves)
    if (l.leaf) l.leaf.SetLocalPosition(l.shut + (l.open - l.shut) * t);
}

void BodySway::Start() {
  m_lastPosition = Object().Position();
  m_started = true;
}

void BodySway::Update() {
  if (!GetEngine().FramesDrawn()) return;
  const float dt = GetEngine().GetTime().DeltaTime();
  if (dt <= 0 || !model) return;
  const fs::Vec3 here = Object().Position();
  const fs::Vec3 velocity = (here - m_lastPosition) / dt;
  // Stored before the jump test, so the next frame measures from the new place and not across the
  // jump again.
  m_lastPosition = here;
  // A jump (the bus put on its start pose, drawn onto a stop) is no motion.
  if (fs::Length(velocity) > 60.0f) {
    m_velocity = {};
    return;
  }
  // The exponential makes the smoothing independent of frame rate: 0.15 s closes about 63% of the
  // difference, in one frame or several.
  const float ease = 1.0f - std::exp(-dt / 0.15f);
  const fs::Vec3 before = m_velocity;
  m_velocity = m_velocity + (velocity - m_velocity) * ease;
  const fs::Vec3 accel = (m_velocity - before) / dt;
  const fs::Quat turn = Object().Rotation();
  // Turns the world acceleration into the bus's own axes, x sideways and z forwards, so the lean
  // does not depend on its heading.
  const fs::Vec3 local = turn.Conjugate().Rotate(accel);
  // Turning towards +x (pushed that way) leans the body out of the turn,
  // lifting its +x side; braking (pushed backwards) dips the nose.
  const float roll = std::clamp(local.x * kRollDegreesPerMps2, -kMaxRollDegrees, kMaxRollDegrees);
  // Braking at 4 m/s² gives 1.4 degrees; the 2 degree cap is reached at about 5.7 m/s².
  const float pitch = std::clamp(-local.z * kPitchDegreesPerMps2, -kMaxPitchDegrees, kMaxPitchDegrees);
  const float settle = 1.0f - std::exp(-dt / 0.25f);
  m_roll += (roll - m_roll) * settle;
  m_pitch += (pitch - m_pitch) * settle;
  model.SetLocalRotation(fs::Quat::Euler({m_pitch, 0, m_roll}));
}

void DustTrail::Start() {
  fs::SceneObject parent = Object().Parent();
  for (Puff& p : m_puffs) {
    // Puffs hang under the bus's parent, so they stay where they were thrown up while the bus
    // drives on.
    p.object = GetEngine().CreateObject("Dust", parent);
    auto* r = p.object.AddComponent<fs::MeshRenderer>();
    r->mesh = fs::MeshKind::Sphere;
    r->castShadows = false;
    p.material = r->material;
    p.material->color = {colour.r, colour.g, colour.b, 0};
    p.object.SetLocalScale({0, 0, 0});
  }
  m_lastPosition = Object().Position();
}

void DustTrail::Update() {
  if (!GetEngine().FramesDrawn()) return;
  const float dt = GetEngine().GetTime().DeltaTime();
  if (dt <= 0) return;
  const fs::Vec3 here = Object().Position();
  const float speed = std::hypot(here.x - m_lastPosition.x, here.z - m_lastPosition.z) / dt;
  m_lastPosition = here;
  m_sinceLast += dt;
  // The upper limit keeps a jump of the bus from counting as fast driving.
  if (speed > kFromSpeedMps && speed < 60.0f && m_sinceLast >= kEverySeconds) {
    m_sinceLast = 0;
    Puff& p = m_puffs[m_next];
    // The slots are reused in a ring, the oldest first, so no object is created while driving.
    m_next = (m_next + 1) % m_puffs.size();
    m_left = !m_left;
    p.age = 0;
    p.object.SetPosition(here + Object().Rotation().Rotate(fs::Vec3{m_left ? -1.0f : 1.0f, -0.05f, rearAxleZ - 0.6f}));
  }
  for (Puff& p : m_puffs) {
    // New puffs start with a full age, so they stay idle until one is thrown up.
    if (p.age >= kLifeSeconds) continue;
    p.age = std::min(kLifeSeconds, p.age + dt);
    const float t = p.age / kLifeSeconds;
    const float size = p.age >= kLifeSeconds ? 0.0f : 0.5f + 1.3f * t;
    p.object.SetLocalScale({size, size * 0.7f, size});
    p.object.SetPosition(p.object.Position() + fs::Vec3{0, 0.4f * dt, 0});
    p.material->color.a = colour.a * (1 - t);
  }
}

int DustTrail::Visible() const {
  return int(std::count_if(m_puffs.begin(), m_puffs.end(), [](const Puff& p) { return p.age < kLifeSeconds; }));
}

}  // namespace world
