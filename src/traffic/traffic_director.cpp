/*
 * Ties the traffic simulation to the scene's objects and the player's bus. Each fixed step gathers
 * the bus and the walkers on the crossing as footprints, steps the simulation with them, writes
 * the new poses and aspects to car objects and lamp materials, and last checks the bus against the
 * junction boxes. Setup has to come before Start, which already places cars and lights lamps from
 * the simulation. The notice counts down in Update, on frame time rather than fixed steps.
 */
#include "traffic/traffic_director.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "platform/vehicle/vehicle_drive.h"
#include "platform/vehicle/vehicle_registry.h"
#include "traffic/walkers.h"

namespace traffic {

std::string RedLightTally(int count) { return "Red lights: " + std::to_string(count); }

void TrafficDirector::Setup(TrafficPlan plan) {
  m_sim.emplace(std::move(plan));
  // One flag per junction, in the plan's order. As they start false, a front already inside a box
  // at the first step counts as entering it.
  m_frontInBox.assign(m_sim->Plan().junctions.size(), false);
}

Hold TrafficDirector::HoldFor(const Footprint& bus, float comfortBrakeMps2) const {
  Hold hold = m_sim ? m_sim->HoldFor(bus, comfortBrakeMps2) : Hold{};
  // Someone on the crossing ahead, in the bus's path or about to be.
  const fs::Vec3 front = bus.centre + bus.forward * bus.halfLengthM;
  // Forward turned a quarter to the right on the ground: +z gives +x.
  const fs::Vec3 right{bus.forward.z, 0, -bus.forward.x};
  for (const auto& w : walkers) {
    const CrossingWalker* walker = w.Get();
    if (!walker || !walker->Crossing()) continue;
    const fs::Vec3 rel = walker->Object().Position() - front;
    const float ahead = fs::Dot(rel, bus.forward);
    // From 1 m behind the front to 40 m ahead; the extra 2 m each side takes in those about to
    // step into the bus's path.
    if (ahead < -1.0f || ahead > 40.0f || std::fabs(fs::Dot(rel, right)) > bus.halfWidthM + 2.0f) continue;
    // The nearest hold wins, and false marks one that is no red light. A walker 10 m ahead gives
    // 7.5, which replaces a red light's 12 but not its 5.
    if (const float stand = ahead - 2.5f; stand < hold.distanceM) hold = {stand, false};
  }
  return hold;
}

bool TrafficDirector::ClearToCross(fs::Vec3 from, fs::Vec3 to) const {
  return !m_sim || m_sim->ClearToCross(from, to);
}

void TrafficDirector::Start() {
  GetEngine().SetService<TrafficAhead>(this);
  for (auto& t : tallies)
    if (fs::Text* text = t.Get()) text->text = RedLightTally(m_redLights);
  PlaceCars();
  LightLamps();
}

void TrafficDirector::Unregister() {
  // The service is withdrawn only while it is still this director, so one registered since stays,
  // and a second call after OnDisable does nothing.
  if (HasEngine() && GetEngine().Service<TrafficAhead>() == this) GetEngine().SetService<TrafficAhead>(nullptr);
}

void TrafficDirector::OnDisable() { Unregister(); }
void TrafficDirector::OnDestroy() { Unregister(); }

Footprint FootprintOf(const fs::VehicleDrive& drive) {
  const fs::SceneObject bus = drive.Object();
  Footprint f;
  const fs::Quat rotation = bus.Rotation();
  fs::Vec3 forward = rotation.Rotate(fs::Vec3::Forward());
  forward.y = 0;
  const float flat = std::hypot(forward.x, forward.z);
  // Flattened and scaled back to length 1, so a slope does not shorten the footprint. A bus
  // pointing almost straight up or down has no heading left and takes world forward.
  f.forward = flat > 1e-4f ? forward / flat : fs::Vec3::Forward();
  f.centre = bus.Position();
  if (const auto* collider = bus.GetComponent<fs::Collider>()) {
    const fs::Vec3 scale = bus.LossyScale();
    // The collider's centre is in the object's own space, so it is scaled first and then rotated.
    f.centre = bus.Position() + rotation.Rotate(fs::Vec3{collider->center.x * scale.x, collider->center.y * scale.y,
                                                         collider->center.z * scale.z});
    f.halfLengthM = collider->size.z * std::fabs(scale.z) / 2;
    f.halfWidthM = collider->size.x * std::fabs(scale.x) / 2;
  }
  f.speedMps = drive.SpeedMps();
  return f;
}

std::optional<Footprint> TrafficDirector::BusFootprint() const {
  const auto* registry = GetEngine().Service<fs::VehicleRegistry>();
  auto* drive = registry ? dynamic_cast<fs::VehicleDrive*>(registry->Current()) : nullptr;
  // Without an active bus the step still runs, but cars have none to mind and no red light is
  // counted.
  if (!drive || !drive->Object().ActiveInHierarchy()) return std::nullopt;
  return FootprintOf(*drive);
}

void TrafficDirector::FixedUpdate() {
  if (!m_sim) return;
  const std::optional<Footprint> bus = BusFootprint();
  m_people.clear();
  m_people.reserve(walkers.size());
  for (const auto& w : walkers)
    if (const CrossingWalker* walker = w.Get(); walker && walker->Crossing())
      m_people.push_back({walker->Object().Position(), walker->Way(), 0.4f, 0.4f, walker->speedMps});
  // The step moves the clock, so it comes before the lamps are lit and the bus is judged: WatchBus
  // then counts by the same aspects the lamps show.
  m_sim->Step(GetEngine().GetTime().FixedDeltaTime(), bus, m_people);
  PlaceCars();
  LightLamps();
  if (bus) WatchBus(*bus);
}

void TrafficDirector::Update() {
  if (m_noticeLeftSeconds <= 0) return;
  m_noticeLeftSeconds -= GetEngine().GetTime().DeltaTime();
  if (m_noticeLeftSeconds <= 0) notice.SetActive(false);
}

bool TrafficDirector::SameBits(const Placed& a, const Placed& b) {
  // Bit for bit: a zero of the other sign is another pose to the physics.
  auto same = [](float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); };
  return same(a.position.x, b.position.x) && same(a.position.y, b.position.y) && same(a.position.z, b.position.z) &&
         same(a.yawDegrees, b.yawDegrees);
}

void TrafficDirector::PlaceCars() {
  const std::vector<Car>& list = m_sim->Cars();
  m_placed.resize(cars.size());
  for (size_t i = 0; i < list.size() && i < cars.size(); ++i) {
    const fs::SceneObject car = cars[i];
    if (!car.IsAlive()) continue;
    const bool on = m_sim->OnStreet(list[i]);
    if (car.ActiveSelf() != on) car.SetActive(on);
    if (!on) {
      // Forgetting the pose makes sure the car is placed again when it returns, even at the very
      // same spot.
      m_placed[i].reset();
      continue;
    }
    // A car standing (parked, queued at a light) is not placed again: the same
    // pose would only wake the physics for nothing.
    const Placed now{m_sim->CarPosition(list[i]), m_sim->CarYawDegrees(list[i])};
    if (m_placed[i] && SameBits(*m_placed[i], now)) continue;
    m_placed[i] = now;
    car.SetPositionAndRotation(now.position, fs::Quat::Euler({0, now.yawDegrees, 0}));
  }
}

void TrafficDirector::LightLamps() {
  for (const SignalLamps& l : lamps) {
    // A junction index outside the plan reads as red.
    const Aspect a = m_sim->AspectFor(l.junction, l.axis);
    auto light = [](const fs::MaterialPtr& m, bool on, fs::Color lit) {
      if (!m) return;
      m->color = on ? lit : kLampOff;
      m->emissive = on;
    };
    light(l.red, a == Aspect::Red, kRedOn);
    light(l.amber, a == Aspect::Amber, kAmberOn);
    light(l.green, a == Aspect::Green, kGreenOn);
  }
}

void TrafficDirector::WatchBus(const Footprint& bus) {
  const fs::Vec3 front = bus.centre + bus.forward * bus.halfLengthM;
  const std::vector<Junction>& junctions = m_sim->Plan().junctions;
  for (size_t i = 0; i < junctions.size(); ++i) {
    const Junction& j = junctions[i];
    const bool in = j.InBox(front);
    const bool entered = in && !m_frontInBox[i];
    // Stored before any skip, so that only the step of entry counts: a bus that enters on green
    // and is still in the box when red comes is not tallied.
    m_frontInBox[i] = in;
    if (!entered || !j.signals) continue;
    // Absolute values make both directions along a street the same; an exact diagonal counts as
    // main.
    const bool main = std::fabs(fs::Dot(bus.forward, j.Forward())) >= std::fabs(fs::Dot(bus.forward, j.Right()));
    if (m_sim->AspectFor(int(i), main ? Axis::Main : Axis::Cross) != Aspect::Red) continue;
    ++m_redLights;
    for (auto& t : tallies)
      if (fs::Text* text = t.Get()) text->text = RedLightTally(m_redLights);
    if (notice.IsAlive()) {
      notice.SetActive(true);
      // Another red light while the notice is up starts its time afresh.
      m_noticeLeftSeconds = noticeSeconds;
    }
  }
}

void TrafficCar::OnCollisionEnter(const fs::Collision& collision) {
  if (collision.object.CompareTag("Player"))
    if (TrafficDirector* d = director.Get()) person ? d->CountPersonTouch() : d->CountCarTouch();
}

}  // namespace traffic
