/*
 * Moves the cameras, bus and driver of two scripted scenes as functions of elapsed time. In both
 * behaviours OnEnable zeroes the clock and places everything once, then Update adds the frame's
 * time and calls Place again. Place turns the clock into a distance along a polyline, eased by
 * Smooth, and derives positions and rotations from it. Nothing is integrated from frame to frame,
 * so an uneven frame rate cannot make the motion drift.
 */
#include "scenes/cutscene_motion.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

constexpr float kRadToDeg = 57.29578f;

// Clamping first lets callers pass times before or after the motion; the curve has zero slope at
// both ends, so movement starts and stops gently. A quarter of the time gives 0.0625 * 2.5, about
// 0.16 of the way.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The direction of travel at `metres` along the path, flat.
fs::Vec3 FlatDirectionAt(const std::vector<fs::Vec3>& path, float metres) {
  // Sampling 2 m to either side rounds off the turn at a corner. At an end one sample clamps to
  // the end point, which still leaves a usable span.
  fs::Vec3 d = PointAlong(path, metres + 2.0f) - PointAlong(path, metres - 2.0f);
  d.y = 0;
  // Coinciding samples, as on an empty path or a vertical stretch, have no flat direction to
  // normalise, so +z stands in.
  if (fs::Length(d) < 1e-4f) return fs::Vec3{0, 0, 1};
  return fs::Normalize(d);
}

void SetShown(fs::SceneObject object, bool shown) {
  if (object.IsAlive()) object.SetActive(shown);
}

void SetText(const fs::Ref<fs::Text>& text, const std::string& line) {
  // Place runs every frame, so the text is assigned only when the line really changes.
  if (fs::Text* t = text.Get(); t && t->text != line) t->text = line;
}

}  // namespace

float PathLength(const std::vector<fs::Vec3>& path) {
  float total = 0;
  for (size_t i = 1; i < path.size(); ++i) total += fs::Distance(path[i - 1], path[i]);
  return total;
}

fs::Vec3 PointAlong(const std::vector<fs::Vec3>& path, float metres) {
  if (path.empty()) return {};
  if (metres <= 0) return path.front();
  // Uses up one leg at a time: with legs of 10 m and 5 m, 12 m leaves 2 m after the first, so the
  // result lies 2/5 along the second. Duplicate points make a zero leg, which is passed over and
  // never divided by.
  for (size_t i = 1; i < path.size(); ++i) {
    const float leg = fs::Distance(path[i - 1], path[i]);
    if (metres <= leg && leg > 0) return fs::Lerp(path[i - 1], path[i], metres / leg);
    metres -= leg;
  }
  return path.back();
}

fs::Quat LookRotation(fs::Vec3 from, fs::Vec3 to) {
  const fs::Vec3 d = to - from;
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  // Pitch is positive when the target lies lower, and yaw turns from +z towards +x: an offset of
  // (1, 0, 1) gives a yaw of 45 degrees.
  return fs::Quat::Euler({std::atan2(-d.y, flat) * kRadToDeg, std::atan2(d.x, d.z) * kRadToDeg, 0});
}

// ---- the impossible track's fly-over

void IntroFlyOver::OnEnable() {
  m_elapsed = 0;
  Place();
  SetShown(dialogue, true);
}

void IntroFlyOver::OnDisable() { SetShown(dialogue, false); }

void IntroFlyOver::Update() {
  m_elapsed += GetEngine().GetTime().DeltaTime();
  Place();
}

IntroFlyOver::Shot IntroFlyOver::ShotAt(float elapsed) const {
  const float length = PathLength(path);
  const float s = length * Smooth(seconds > 0 ? elapsed / seconds : 1.0f);
  const fs::Vec3 dir = FlatDirectionAt(path, s);
  const fs::Vec3 here = PointAlong(path, s);
  // The eye hangs behind and above the current point while the target runs the same distance ahead
  // of it. Near the end the target clamps to the last point and the eye closes in on it.
  return Shot{here - dir * behindM + fs::Vec3{0, heightM, 0}, PointAlong(path, s + behindM) + fs::Vec3{0, 1.0f, 0}};
}

std::string IntroFlyOver::LineAt(float elapsed) const {
  if (lines.empty()) return {};
  // Capping the share below 1 keeps the last line up once time has run out. With three lines over
  // 33 s, 12 s gives 0.36 * 3 = 1.09, so the second line shows.
  const float share = seconds > 0 ? std::clamp(elapsed / seconds, 0.0f, 0.999f) : 0.0f;
  return lines[std::min(lines.size() - 1, size_t(share * float(lines.size())))];
}

void IntroFlyOver::Place() {
  if (path.size() >= 2) {
    const Shot shot = ShotAt(m_elapsed);
    Object().SetPosition(shot.eye);
    Object().SetRotation(LookRotation(shot.eye, shot.target));
  }
  SetText(dialogueText, LineAt(m_elapsed));
}

// ---- the driver scene of city level 1

namespace {

// The scene's beats, in seconds from the driver button.
constexpr float kWaveEnd = 1.5f;
constexpr float kAtTheDoor = 6.5f;
constexpr float kDriveStart = 9.0f;
constexpr float kDriveEnd = 32.0f;
// Where the driver gets in, in the bus's frame: by its front door.
constexpr fs::Vec3 kDoorOutside{1.9f, 0, 3.6f};

}  // namespace

// An empty object comes back when the handler is gone or the selection is outside CSCENEV; Place
// then updates the caption and moves nothing.
fs::SceneObject DriverSceneMotion::Bus() const {
  const PlayerHandler_VX* h = handler.Get();
  if (!h || h->SelectedVehicle < 0 || size_t(h->SelectedVehicle) >= h->CSCENEV.size()) return {};
  return h->CSCENEV[size_t(h->SelectedVehicle)];
}

void DriverSceneMotion::OnEnable() {
  m_elapsed = 0;
  // Kept only the first time, and before Place moves the figure; otherwise a second showing would
  // start the walk from wherever the last one left the driver.
  if (driver.IsAlive() && !m_driverStartKept) {
    m_driverStart = driver.Position();
    m_driverStartKept = true;
  }
  // Undoes the hiding that Place does once the driver has reached the door.
  SetShown(driver, true);
  SetShown(caption, true);
  Place();
}

void DriverSceneMotion::OnDisable() { SetShown(caption, false); }

void DriverSceneMotion::Update() {
  m_elapsed += GetEngine().GetTime().DeltaTime();
  Place();
}

std::string DriverSceneMotion::CaptionAt(float elapsed) const {
  if (elapsed < kAtTheDoor) return driverName + " walks to the bus.";
  if (elapsed < kDriveStart) return driverName + " gets in and starts the engine.";
  if (elapsed < kDriveEnd) return driverName + " drives the passengers to the end of the line.";
  return "Everyone has arrived. Well done!";
}

void DriverSceneMotion::Place() {
  SetText(captionText, CaptionAt(m_elapsed));
  fs::SceneObject bus = Bus();
  if (!bus.IsAlive() || route.size() < 2) return;
  const float length = PathLength(route);
  // Before kDriveStart the fraction is negative and Smooth clamps it to 0, holding the bus at the
  // route's first point. At 20.5 s it is 11.5 / 23, half the route.
  const float driven = length * Smooth((m_elapsed - kDriveStart) / (kDriveEnd - kDriveStart));
  const fs::Vec3 dir = FlatDirectionAt(route, driven);
  const fs::Vec3 at = PointAlong(route, driven);
  bus.SetPosition(at);
  bus.SetRotation(LookRotation(at, at + dir));

  if (driver.IsAlive()) {
    // Out of the bus's sight line: the driver walks to its door and in.
    const fs::Vec3 door = at + bus.Rotation().Rotate(kDoorOutside);
    // The walk stays at the driver's own starting height, whatever height the route's points have.
    const fs::Vec3 ground{door.x, m_driverStart.y, door.z};
    const float walk = std::clamp((m_elapsed - kWaveEnd) / (kAtTheDoor - kWaveEnd), 0.0f, 1.0f);
    const fs::Vec3 feet = fs::Lerp(m_driverStart, ground, walk);
    driver.SetPosition(feet);
    // At the door feet and ground coincide and give no direction to face, so the rotation is set
    // only on the way.
    if (walk > 0 && walk < 1) driver.SetRotation(LookRotation(feet, ground));
    if (walk >= 1 && driver.ActiveSelf()) driver.SetActive(false);
  }

  if (!camera.IsAlive()) return;
  fs::Vec3 eye, target;
  if (m_elapsed < kDriveStart) {
    // A slow turn round the bus at the stop, from behind it to its door
    // side, where the driver walks up.
    const float turn = (65.0f - 45.0f * Smooth(m_elapsed / kDriveStart)) / kRadToDeg;
    // With dir along +z this is +x, the side kDoorOutside is on. The turn shrinks from 65 to 20
    // degrees, moving the eye from mostly behind the bus to mostly beside it.
    const fs::Vec3 side{dir.z, 0, -dir.x};
    // High enough to look over the kerb's trees.
    eye = at + (side * std::cos(turn) - dir * std::sin(turn)) * 13.0f + fs::Vec3{0, 7.5f, 0};
    target = at + fs::Vec3{0, 1.2f, 0};
  } else {
    // Then behind it, over the road, as it drives off.
    const fs::Vec3 side{dir.z, 0, -dir.x};
    eye = at - dir * 11.0f + side * 3.0f + fs::Vec3{0, 4.5f, 0};
    target = at + dir * 6.0f + fs::Vec3{0, 1.0f, 0};
  }
  camera.SetPosition(eye);
  camera.SetRotation(LookRotation(eye, target));
}

}  // namespace scenes
