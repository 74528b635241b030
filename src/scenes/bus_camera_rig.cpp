#include "scenes/bus_camera_rig.h"

#include <algorithm>
#include <cmath>

#include "platform/prefs/prefs_store.h"
#include "state/prefs_keys.h"

namespace {

constexpr float kRadToDeg = 57.29578f;

fs::Quat Yaw(float degrees) { return fs::Quat::Euler({0, degrees, 0}); }

fs::Quat LookFrom(fs::Vec3 from, fs::Vec3 to) {
  const fs::Vec3 d = to - from;
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  return fs::Quat::Euler({std::atan2(-d.y, flat) * kRadToDeg, std::atan2(d.x, d.z) * kRadToDeg, 0});
}

// The shortest signed turn from a to b, in degrees.
float DeltaDegrees(float a, float b) { return std::remainder(b - a, 360.0f); }

}  // namespace

CameraPlacement BusCameraRig::Place(CameraView view, fs::Vec3 position, float busYawDegrees, float trailYawDegrees,
                                    float yawRateDegrees) {
  switch (view) {
    case CameraView::High: {
      const fs::Vec3 eye = position + Yaw(trailYawDegrees).Rotate({0, 24.0f, -16.0f});
      return {eye, position + Yaw(busYawDegrees).Rotate({0, 0, 8.0f})};
    }
    case CameraView::Cab: {
      // Just ahead of the windscreen, at the driver's eye height.
      const fs::Quat turn = Yaw(busYawDegrees);
      const fs::Vec3 eye = position + turn.Rotate({-0.6f, 2.5f, 5.7f});
      return {eye, eye + turn.Rotate({0, -1.5f, 20.0f})};
    }
    case CameraView::Chase:
    default: {
      const fs::Vec3 eye = position + Yaw(trailYawDegrees).Rotate({0, 7.5f, -17.0f});
      // Look ahead of the bus, and further round the turn the faster it
      // turns: the street it is turning into comes into view first.
      const float ahead = std::clamp(yawRateDegrees * 0.9f, -40.0f, 40.0f);
      return {eye, position + Yaw(busYawDegrees + ahead).Rotate({0, 1.0f, 12.0f})};
    }
  }
}

void BusCameraRig::Awake() {
  const int32_t stored = GetEngine().Prefs().GetInt(prefs::kCameraView, 0);
  // A stored value out of range keeps the default view.
  if (stored >= 0 && stored < kCameraViewCount) m_view = static_cast<CameraView>(stored);
}

void BusCameraRig::OnCameraView() {
  m_view = static_cast<CameraView>((static_cast<int32_t>(m_view) + 1) % kCameraViewCount);
  GetEngine().Prefs().SetInt(prefs::kCameraView, static_cast<int32_t>(m_view));
  m_snap = true;
}

void BusCameraRig::LateUpdate() {
  PlayerHandler_VX* h = handler.Get();
  if (!h) return;
  fs::SceneObject bus = h->Bus();
  if (!bus.ActiveInHierarchy()) return;
  const float dt = GetEngine().GetTime().UnscaledDeltaTime();
  const float yaw = bus.Rotation().ToEuler().y;
  if (!(bus == m_lastBus)) {
    m_lastBus = bus;
    m_snap = true;
  }
  if (m_snap) {
    m_trailYaw = m_lastYaw = yaw;
    m_yawRate = 0;
  } else if (dt > 0) {
    // The turn rate, eased so a bump does not shake the view.
    const float rate = DeltaDegrees(m_lastYaw, yaw) / dt;
    m_yawRate += (rate - m_yawRate) * (1 - std::exp(-4.0f * dt));
    m_lastYaw = yaw;
    m_trailYaw += DeltaDegrees(m_trailYaw, yaw) * (1 - std::exp(-headingRate * dt));
  }
  if (lookBack) {
    // Looking back: the chase view turned round, at once, as a glance is.
    const CameraPlacement back = Place(CameraView::Chase, bus.Position(), yaw + 180.0f, yaw + 180.0f, 0);
    Object().SetPosition(back.eye);
    Object().SetRotation(LookFrom(back.eye, back.target));
    m_lookedBack = true;
    return;
  }
  if (m_lookedBack) {
    m_lookedBack = false;
    m_snap = true;
  }
  const CameraPlacement want = Place(m_view, bus.Position(), yaw, m_trailYaw, m_yawRate);
  if (m_snap || m_view == CameraView::Cab || fs::Distance(m_eye, want.eye) > 40.0f) {
    m_eye = want.eye;
  } else {
    m_eye = m_eye + (want.eye - m_eye) * (1 - std::exp(-followRate * dt));
  }
  m_snap = false;
  Object().SetPosition(m_eye);
  Object().SetRotation(LookFrom(m_eye, want.target));
}
