/*
 * Keeps a fixed set of drops falling around the view camera, and swings wiper blades while their
 * `visible` callback says so. Each drop that falls too low or strays too far is placed again ahead
 * of the camera, so no objects are created or destroyed. The wipers keep their own clock,
 * independent of the drops.
 */
#include "weather/rain_shower.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/render_components.h"

namespace weather {
namespace {

// The camera the view is drawn from: the one shown last.
const fs::Camera* ViewCamera(fs::Engine& engine) {
  const fs::Camera* camera = nullptr;
  engine.ForEachObjectOfType<fs::Camera>([&](fs::Camera& c) {
    // Equal serials keep the camera met first; with none enabled the result is null, which callers
    // must check.
    if (c.IsActiveAndEnabled() && (!camera || c.ShownSerial() > camera->ShownSerial())) camera = &c;
  });
  return camera;
}

}  // namespace

float RainShower::Uniform(float lo, float hi) {
  // Xorshift: a state of zero would stay zero, so the seed must not be zero. The result steps in
  // ten-thousandths of the range and stops short of `hi`.
  m_rng ^= m_rng << 13;
  m_rng ^= m_rng >> 17;
  m_rng ^= m_rng << 5;
  return lo + (hi - lo) * float(m_rng % 10000u) / 10000.0f;
}

// `forward` must be level and of unit length, or the offsets below are not metres.
void RainShower::Drop(fs::SceneObject drop, fs::Vec3 eye, fs::Vec3 forward, bool anywhere) {
  const fs::Vec3 right{forward.z, 0, -forward.x};
  // Not nearer than a few metres: a drop just before the lens is a white bar
  // across the sky.
  const fs::Vec3 at = eye + forward * Uniform(4.0f, 24.0f) + right * Uniform(-9.0f, 9.0f);
  drop.SetPosition({at.x, std::max(0.2f, eye.y + (anywhere ? Uniform(-6.0f, 8.0f) : Uniform(4.0f, 8.0f))), at.z});
}

void RainShower::Start() {
  const fs::Camera* camera = ViewCamera(GetEngine());
  if (!camera) return;
  const fs::SceneObject eye = camera->Object();
  fs::Vec3 forward = eye.Forward();
  forward.y = 0;
  forward = fs::Length(forward) > 1e-3f ? fs::Normalize(forward) : fs::Vec3::Forward();
  // Spreads the first drops over the full height, so the rain does not begin as one sheet from
  // above.
  for (fs::SceneObject d : drops) Drop(d, eye.Position(), forward, true);
}

void RainShower::Update() {
  const float dt = GetEngine().GetTime().DeltaTime();
  if (dt <= 0 || !GetEngine().FramesDrawn()) return;
  const fs::Camera* camera = ViewCamera(GetEngine());
  if (!camera) return;
  const fs::SceneObject eye = camera->Object();
  const fs::Vec3 at = eye.Position();
  fs::Vec3 forward = eye.Forward();
  forward.y = 0;
  forward = fs::Length(forward) > 1e-3f ? fs::Normalize(forward) : fs::Vec3::Forward();
  for (fs::SceneObject d : drops) {
    fs::Vec3 p = d.Position();
    p.y -= fallMps * dt;
    const float dx = p.x - at.x, dz = p.z - at.z;
    // A fresh drop lies at most about 25.6 m away (24 ahead, 9 aside), inside the 30 m limit, so
    // it is not replaced at once.
    if (p.y < 0 || p.y < at.y - 7.0f || dx * dx + dz * dz > 30.0f * 30.0f) Drop(d, at, forward, false);
    else d.SetPosition(p);
  }
}

void Wipers::Update() {
  const bool on = visible && visible();
  if (on) {
    m_seconds += GetEngine().GetTime().DeltaTime();
    const float phase = std::fmod(m_seconds, sweepSeconds) / sweepSeconds;
    // Eases from 0 to 80 degrees and back in each sweep: 40 at a quarter, 80 at half.
    // `sweepSeconds` must not be zero.
    m_angle = 80.0f * (0.5f - 0.5f * std::cos(phase * 2.0f * fs::kPi));
  }
  // Both blades sweep together, as on a bus, from lying flat to upright.
  for (const fs::SceneObject& blade : blades) {
    blade.SetLocalScale(on ? fs::Vec3::One() : fs::Vec3{0, 0, 0});
    blade.SetLocalEulerAngles({0, 0, 75.0f - m_angle});
  }
}

}  // namespace weather
