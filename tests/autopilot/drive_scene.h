#pragma once
// A headless engine with physics, the vehicle services, the autopilot switch
// and the autopilot, plus makers for flat road boxes and the game's bus, and a
// drive loop that records how far the bus strayed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "autopilot/autopilot.h"
#include "platform/engine/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_drive.h"
#include "platform/vehicle/vehicle_registry.h"
#include "state/autopilot_switch.h"
#include "support/engine_fixture.h"

namespace fs::test {

// Where the bus's object stands above the road: its wheels touch down from here.
inline constexpr float kRideHeightM = 0.3f;

struct DriveRecord {
  double seconds = 0;
  float maxOffsetM = 0;  // from the route polyline, bus centre
  bool arrived = false;
};

// Declared in lifetime order: everything the engine points at outlives it.
struct DriveScene {
  DriveScene() {
    physics.Install(e());
    autopilot.Install(e());
    e().SetService(&registry);
    e().SetService(&controls);
    e().SetService(&autopilotSwitch);
    autopilotSwitch.on = true;
  }

  Engine& e() { return fixture.engine(); }
  void Step(int frames = 1) { fixture.Step(frames); }

  static Collider* Box(SceneObject o, Vec3 size, Vec3 center = {}) {
    auto* c = o.AddComponent<Collider>();
    c->size = size;
    c->center = center;
    c->MarkChanged();
    return c;
  }

  // A flat ground whose top is at height y.
  SceneObject Ground(Vec3 centre = {}, Vec3 size = {600, 1, 600}) {
    SceneObject g = e().CreateObject("Ground");
    g.SetPosition(centre - Vec3{0, size.y / 2, 0});
    Box(g, size);
    return g;
  }

  // A slab of road from `from` to `to` (tops at their heights), `width` wide,
  // running on past its ends by the given lengths, tilted along its slope.
  SceneObject Road(Vec3 from, Vec3 to, float width, float runOnStartM, float runOnEndM, float thickness = 0.5f) {
    const Vec3 d = to - from;
    const float flat = std::hypot(d.x, d.z);
    const float slopeLength = std::sqrt(flat * flat + d.y * d.y);
    const float length = slopeLength + runOnStartM + runOnEndM;
    const Quat turn = Quat::Euler({std::atan2(-d.y, flat) * kRadToDeg, std::atan2(d.x, d.z) * kRadToDeg, 0});
    const Vec3 along = slopeLength > 1e-4f ? d / slopeLength : Vec3::Forward();
    const Vec3 mid = (from + to) * 0.5f + along * ((runOnEndM - runOnStartM) * 0.5f);
    SceneObject road = e().CreateObject("Road");
    road.SetPosition(mid - turn.Rotate({0, thickness / 2, 0}));
    road.SetRotation(turn);
    Box(road, {width, thickness, length});
    return road;
  }

  // The game's bus on the road at `at`, facing yaw degrees; optionally scaled.
  SceneObject MakeBus(Vec3 at, float yawDegrees = 0, float scale = 1) {
    SceneObject bus = e().CreateObject("Bus1");
    bus.SetPosition(at + Vec3{0, kRideHeightM, 0});
    bus.SetRotation(Quat::AxisAngle(Vec3::Up(), yawDegrees * kDegToRad));
    bus.SetLocalScale({scale, scale, scale});
    bus.SetTag("Player");
    bus.AddComponent<PhysicsBody>();
    VehicleTuning t = VehicleTuning::Bus();
    Box(bus, t.bodyHalfExtents * 2.0f, t.bodyCenter);
    bus.AddComponent<VehicleDrive>();
    return bus;
  }

  // Steps until the autopilot reports arrival (and the bus stands) or the time
  // is up; `check` sees the bus every frame.
  DriveRecord DriveToEnd(SceneObject bus, double maxSeconds,
                         const std::function<void(SceneObject)>& check = {}) {
    DriveRecord r;
    const int frames = int(maxSeconds / fixture.FrameSeconds());
    for (int i = 0; i < frames; ++i) {
      Step();
      r.seconds += fixture.FrameSeconds();
      if (!autopilot.Route().Empty()) r.maxOffsetM = std::max(r.maxOffsetM, autopilot.Route().OffsetFrom(bus.Position()));
      if (check) check(bus);
      auto* drive = bus.GetComponent<VehicleDrive>();
      if (autopilot.State() == AutopilotState::Arrived && drive && std::fabs(drive->SpeedMps()) < 0.05f) {
        r.arrived = true;
        break;
      }
    }
    return r;
  }

  PhysicsSystem physics;
  Autopilot autopilot;
  VehicleRegistry registry;
  VehicleControls controls;
  AutopilotSwitch autopilotSwitch;
  fs::testing::EngineFixture fixture;
};

// Waypoints along a polyline at one speed, the last one a stop.
inline std::vector<scenes::Waypoint> Route(const std::vector<Vec3>& points, float speedMps) {
  std::vector<scenes::Waypoint> route;
  for (const Vec3& p : points) route.push_back({p, speedMps, ""});
  if (!route.empty()) route.back().speedMps = 0;
  return route;
}

// Points on an arc around `centre` from angle a0 to a1 (radians; a point at
// angle a lies at centre + radius * (cos a, 0, sin a)), the start left out.
inline std::vector<Vec3> Arc(Vec3 centre, float radius, float a0, float a1, int pieces) {
  std::vector<Vec3> points;
  for (int i = 1; i <= pieces; ++i) {
    const float a = a0 + (a1 - a0) * float(i) / float(pieces);
    points.push_back(centre + Vec3{radius * std::cos(a), 0, radius * std::sin(a)});
  }
  return points;
}

}  // namespace fs::test
