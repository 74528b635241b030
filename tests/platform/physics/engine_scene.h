#pragma once
// An engine with the physics system installed, a flat ground, and makers for the
// objects the level rules use: a bus, trigger zones, cones and walls. A Recorder
// behaviour writes each callback its object hears as "<object> <what> <other object>".

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_drive.h"
#include "platform/vehicle/vehicle_registry.h"
#include "support/engine_fixture.h"

namespace fs::test {

class Recorder : public Behaviour {
 public:
  std::string_view TypeName() const override { return "Recorder"; }
  void OnTriggerEnter(Collider& other) override { Note("enter", other); }
  void OnTriggerExit(Collider& other) override { Note("exit", other); }
  void OnCollisionEnter(const Collision& c) override {
    Note("hit", *c.collider);
    speeds.push_back(c.relativeSpeed);
  }

  std::vector<std::string>* log = nullptr;
  std::function<void(Collider&)> onEnter;
  std::vector<float> speeds;

 private:
  void Note(const char* what, Collider& other) {
    if (log) log->push_back(std::string(Object().Name()) + " " + what + " " + std::string(other.Object().Name()));
    if (onEnter && std::string_view(what) == "enter") onEnter(other);
  }
};

// Declared in lifetime order: the physics system and the services outlive the engine.
struct EngineScene {
  EngineScene() {
    physics.Install(e());
    e().SetService(&registry);
    e().SetService(&controls);
    ground = e().CreateObject("Ground");
    ground.SetPosition({0, -0.5f, 0});
    Box(ground, {400, 1, 400});
  }

  Engine& e() { return fixture.engine(); }
  void Step(int frames = 1) { fixture.Step(frames); }

  static Collider* Box(SceneObject o, Vec3 size, Vec3 center = {}, bool trigger = false) {
    auto* c = o.AddComponent<Collider>();
    c->shape = ColliderShape::Box;
    c->size = size;
    c->center = center;
    c->isTrigger = trigger;
    c->MarkChanged();
    return c;
  }

  Recorder* Record(SceneObject o) {
    auto* r = o.AddComponent<Recorder>();
    r->log = &log;
    return r;
  }

  // The game's bus: body, body box and the vehicle, facing +z, wheels on the ground.
  SceneObject MakeBus(Vec3 at = {0, 0.3f, 0}, const char* name = "Bus1") {
    SceneObject bus = e().CreateObject(name);
    bus.SetPosition(at);
    bus.SetTag("Player");
    bus.AddComponent<PhysicsBody>();
    VehicleTuning t = VehicleTuning::Bus();
    Box(bus, t.bodyHalfExtents * 2.0f, t.bodyCenter);
    bus.AddComponent<VehicleDrive>();
    return bus;
  }

  SceneObject MakeZone(const char* name, Vec3 at, Vec3 size = {8, 4, 2}, const char* tag = "CP") {
    SceneObject zone = e().CreateObject(name);
    zone.SetTag(tag);
    zone.SetPosition(at);
    Box(zone, size, {}, true);
    return zone;
  }

  SceneObject MakeCone(const char* name, Vec3 at) {
    SceneObject cone = e().CreateObject(name);
    cone.SetTag("cones");
    cone.SetPosition(at);
    cone.AddComponent<PhysicsBody>()->mass = 3;
    Box(cone, {0.4f, 0.7f, 0.4f}, {0, 0.35f, 0});
    return cone;
  }

  static VehicleInput Throttle(float throttle, float steer = 0) {
    VehicleInput in;
    in.throttle = throttle;
    in.steer = steer;
    return in;
  }

  // Drives the player's bus with the given input until `until` holds or the time is up.
  void DriveUntil(VehicleInput input, const std::function<bool()>& until, float maxSeconds = 20) {
    controls.SetProgrammaticInput(input);
    for (int i = 0; i < int(maxSeconds * 60) && !until(); ++i) Step();
    controls.ClearProgrammaticInput();
  }

  int Count(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }
  int CountStarting(const std::string& prefix) const {
    return int(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }

  PhysicsSystem physics;
  VehicleRegistry registry;
  VehicleControls controls;
  std::vector<std::string> log;
  fs::testing::EngineFixture fixture;
  SceneObject ground;
};

}  // namespace fs::test
