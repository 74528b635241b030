// The selected level's traffic: its director on the level root, a car object
// for each of the director's cars (drawn from boxes: body, cabin, wheels; a
// bike with its rider), signal heads at the corners of the signalled
// junctions, the notice shown when the bus runs a red light and the tallies
// on the result panels.

#include <array>
#include <cmath>

#include "platform/engine/physics_components.h"
#include "scenes/contact_shadow.h"
#include "scenes/people_motion.h"
#include "scenes/play_scene_parts.h"
#include "scenes/town_dressing.h"
#include "scenes/ui_kit.h"
#include "state/prefs_keys.h"
#include "traffic/traffic_director.h"
#include "traffic/walkers.h"

namespace scenes::play {

namespace {

constexpr std::array<fs::Color, 6> kPaints{{{0.75f, 0.1f, 0.12f, 1},
                                            {0.15f, 0.3f, 0.7f, 1},
                                            {0.9f, 0.9f, 0.88f, 1},
                                            {0.15f, 0.15f, 0.17f, 1},
                                            {0.2f, 0.55f, 0.3f, 1},
                                            {0.95f, 0.75f, 0.15f, 1}}};
constexpr fs::Color kGlass{0.25f, 0.32f, 0.4f, 1};
constexpr fs::Color kTyre{0.08f, 0.08f, 0.08f, 1};
constexpr fs::Color kPole{0.25f, 0.26f, 0.28f, 1};

void CarModel(fs::Engine& e, fs::SceneObject car, traffic::CarKind kind, fs::Color paint) {
  const traffic::CarSize s = traffic::SizeOf(kind);
  if (kind == traffic::CarKind::Bike) {
    MakeShape(e, car, "Frame", fs::MeshKind::Box, {0, 0.55f, 0}, {0.12f, 0.35f, s.lengthM * 0.7f}, paint);
    for (float z : {-0.65f, 0.65f})
      MakeShape(e, car, "Wheel", fs::MeshKind::Cylinder, {0, 0.33f, z}, {0.66f, 0.08f, 0.66f}, kTyre)
          .SetLocalEulerAngles({0, 0, 90});
    // A figure stands where it is put in the world; the rider sits on the saddle.
    MakeFigure(e, car, "Rider", car.Position() + car.Rotation().Rotate({0, 0.45f, -0.1f}), paint, nullptr, false)
        .SetLocalScale({0.8f, 0.65f, 0.8f});
    AddContactShadow(e, car, {}, 0.8f, s.lengthM + 0.6f);
    return;
  }
  const bool van = kind == traffic::CarKind::Van;
  const float bodyH = van ? 1.1f : 0.7f;
  MakeShape(e, car, "Body", fs::MeshKind::Box, {0, 0.35f + bodyH / 2, 0}, {s.widthM, bodyH, s.lengthM}, paint);
  const float cabinL = van ? s.lengthM * 0.72f : s.lengthM * 0.5f;
  const float cabinH = s.heightM - 0.35f - bodyH;
  MakeShape(e, car, "Cabin", fs::MeshKind::Box, {0, 0.35f + bodyH + cabinH / 2, van ? -0.3f : -0.15f},
            {s.widthM * 0.9f, cabinH, cabinL}, van ? paint : kGlass);
  if (van)  // the windscreen
    MakeShape(e, car, "Glass", fs::MeshKind::Box, {0, 0.35f + bodyH + cabinH / 2, cabinL / 2 - 0.28f},
              {s.widthM * 0.85f, cabinH * 0.7f, 0.1f}, kGlass);
  for (float x : {-s.widthM / 2 + 0.1f, s.widthM / 2 - 0.1f})
    for (float z : {-s.lengthM * 0.32f, s.lengthM * 0.32f})
      MakeShape(e, car, "Wheel", fs::MeshKind::Cylinder, {x, 0.33f, z}, {0.66f, 0.22f, 0.66f}, kTyre)
          .SetLocalEulerAngles({0, 0, 90});
  AddContactShadow(e, car, {}, s.widthM + 1.0f, s.lengthM + 1.0f);
  for (float x : {-s.widthM / 2 + 0.3f, s.widthM / 2 - 0.3f}) {
    MakeShape(e, car, "HeadLamp", fs::MeshKind::Box, {x, 0.75f, s.lengthM / 2}, {0.35f, 0.15f, 0.05f},
              {1.0f, 0.95f, 0.8f, 1});
    MakeShape(e, car, "TailLamp", fs::MeshKind::Box, {x, 0.75f, -s.lengthM / 2}, {0.35f, 0.15f, 0.05f},
              {0.7f, 0.08f, 0.06f, 1});
  }
}

fs::MaterialPtr Lamp(fs::Color color) {
  auto m = std::make_shared<fs::Material>();
  m->color = color;
  return m;
}

// One signal head for traffic travelling `way` into junction j, on a pole at
// the near corner to that traffic's right, its lamps facing the traffic.
void SignalHead(fs::Engine& e, fs::SceneObject parent, const traffic::Junction& j, fs::Vec3 way, bool main,
                const traffic::TrafficDirector::SignalLamps& lamps, int index) {
  const fs::Vec3 right{way.z, 0, -way.x};
  const float boxHalf = main ? j.crossWidthM / 2 : j.mainWidthM / 2;
  const float streetHalf = main ? j.mainWidthM / 2 : j.crossWidthM / 2;
  const fs::Vec3 at = j.position - way * (boxHalf + 1.0f) + right * (streetHalf + 0.7f);
  fs::SceneObject pole = e.CreateObject(Numbered("Signal", index), parent);
  pole.SetPosition(at);
  pole.SetEulerAngles({0, std::atan2(-way.x, -way.z) * fs::kRadToDeg, 0});
  MakeShape(e, pole, "Pole", fs::MeshKind::Cylinder, {0, 1.7f, 0}, {0.16f, 3.4f, 0.16f}, kPole);
  MakeShape(e, pole, "Head", fs::MeshKind::Box, {0, 3.55f, 0}, {0.45f, 1.3f, 0.35f}, {0.1f, 0.1f, 0.1f, 1});
  const std::array<std::pair<float, fs::MaterialPtr>, 3> bulbs{
      {{3.95f, lamps.red}, {3.55f, lamps.amber}, {3.15f, lamps.green}}};
  for (const auto& [height, material] : bulbs) {
    fs::SceneObject bulb = MakeShape(e, pole, "Lamp", fs::MeshKind::Sphere, {0, height, 0.19f}, {0.3f, 0.3f, 0.1f},
                                     material->color);
    auto* renderer = bulb.GetComponent<fs::MeshRenderer>();
    renderer->material = material;
    renderer->castShadows = false;
  }
}

// Someone on foot: limbs that swing as they walk, and a body the bus can
// run into, which counts as a cone (and is told to the director).
void OnFoot(fs::SceneObject person, traffic::TrafficDirector* director) {
  person.AddComponent<PersonWalk>();
  person.SetTag("cones");
  auto* body = person.AddComponent<fs::PhysicsBody>();
  body->mass = 70.0f;
  body->entersStaticZones = false;  // the level's zones are the bus's
  body->SetKinematic(true);
  auto* collider = person.AddComponent<fs::Collider>();
  collider->size = {0.6f, 1.8f, 0.6f};
  collider->center = {0, 0.9f, 0};
  auto* touch = person.AddComponent<traffic::TrafficCar>();
  touch->director = director;
  touch->person = true;
}

}  // namespace

void BuildTraffic(PlayBuild& b) {
  if (!b.level || b.level->traffic.Empty()) return;
  fs::Engine& e = b.engine;
  PlayerHandler_VX& h = *b.handler;
  const std::vector<fs::SceneObject>& roots =
      b.mode == prefs::kModeCity ? h.LevelThings : b.mode == prefs::kModeParking ? h.ParkingThings : h.ImpossibleThings;
  const size_t slot = size_t(b.levelNumber - 1);
  if (slot >= roots.size()) return;

  fs::SceneObject holder = e.CreateObject("Traffic", roots[slot]);
  auto* director = holder.AddComponent<traffic::TrafficDirector>();
  director->Setup(b.level->traffic);
  const traffic::TrafficSim& sim = *director->Sim();

  int index = 0;
  for (const traffic::Car& c : sim.Cars()) {
    fs::SceneObject car = e.CreateObject(Numbered("TrafficCar", ++index), holder);
    car.SetPositionAndRotation(sim.CarPosition(c), fs::Quat::Euler({0, sim.CarYawDegrees(c), 0}));
    // Touched by the bus, a car counts as a cone.
    car.SetTag("cones");
    const traffic::CarSize size = traffic::SizeOf(c.kind);
    auto* body = car.AddComponent<fs::PhysicsBody>();
    body->mass = 1200.0f;
    // The level's zones are the bus's: a car crossing the level-wide one, a
    // checkpoint or an animal's patch tells nobody anything.
    body->entersStaticZones = false;
    body->SetKinematic(true);
    auto* collider = car.AddComponent<fs::Collider>();
    collider->size = {size.widthM, size.heightM, size.lengthM};
    collider->center = {0, size.heightM / 2, 0};
    car.AddComponent<traffic::TrafficCar>()->director = director;
    CarModel(e, car, c.kind, kPaints[size_t(index * 7 + int(b.level->traffic.seed)) % kPaints.size()]);
    car.SetActive(sim.OnStreet(c));
    director->cars.push_back(car);
  }

  // Signal heads stand with the houses, so the intro shows them too.
  fs::SceneObject poles = b.scenery.IsAlive() ? b.scenery : roots[slot];
  int heads = 0;
  for (size_t i = 0; i < sim.Plan().junctions.size(); ++i) {
    const traffic::Junction& j = sim.Plan().junctions[i];
    if (!j.signals) continue;
    for (bool main : {true, false}) {
      const traffic::Axis axis = main ? traffic::Axis::Main : traffic::Axis::Cross;
      const traffic::Aspect now = sim.AspectFor(int(i), axis);
      traffic::TrafficDirector::SignalLamps lamps{
          int(i), axis,
          Lamp(now == traffic::Aspect::Red ? traffic::TrafficDirector::kRedOn : traffic::TrafficDirector::kLampOff),
          Lamp(now == traffic::Aspect::Amber ? traffic::TrafficDirector::kAmberOn : traffic::TrafficDirector::kLampOff),
          Lamp(now == traffic::Aspect::Green ? traffic::TrafficDirector::kGreenOn : traffic::TrafficDirector::kLampOff)};
      const fs::Vec3 way = main ? j.Forward() : j.Right();
      for (float sign : {1.0f, -1.0f}) SignalHead(e, poles, j, way * sign, main, lamps, ++heads);
      director->lamps.push_back(lamps);
    }
  }

  // People on the pavements of the main streets, walking to and fro.
  fs::SceneObject people = e.CreateObject("Pedestrians", poles);
  int walkers = 0;
  // On the raised pavements where the streets have them.
  const fs::Vec3 lift{0, HasStreetModels(b.data) ? 0.14f : 0.0f, 0};
  for (const RoadSegment& road : b.level->road) {
    const fs::Vec3 d = road.to - road.from;
    const float length = std::hypot(d.x, d.z);
    if (road.widthM < 11.5f || length < 40.0f) continue;
    const fs::Vec3 along{d.x / length, 0, d.z / length};
    const fs::Vec3 side{along.z, 0, -along.x};
    for (float sign : {1.0f, -1.0f}) {
      ++walkers;
      const fs::Vec3 kerb = side * (sign * (road.widthM / 2 + 1.0f)) + lift;
      const fs::Vec3 from = road.from + along * 14.0f + kerb, to = road.from + along * (length - 14.0f) + kerb;
      fs::SceneObject person = MakeFigure(e, people, Numbered("Pedestrian", walkers), from,
                                          kPaints[size_t(walkers * 5 + int(b.level->traffic.seed)) % kPaints.size()],
                                          b.data.Model("person"));
      OnFoot(person, director);
      auto* walk = person.AddComponent<traffic::PavementWalker>();
      walk->from = from;
      walk->to = to;
      walk->speedMps = 1.1f + 0.1f * float(walkers % 4);
      walk->startAlong = float((walkers * 37) % 100) / 100.0f;
    }
  }

  // Two people crossing at the zebra just past the stop, from each side.
  if (b.level->stop) {
    const Box& zone = b.level->stop->zone;
    const fs::Vec3 forward = fs::Quat::Euler({0, zone.yawDegrees, 0}).Rotate(fs::Vec3::Forward());
    const fs::Vec3 at = zone.position + forward * (zone.size.z / 2 + kZebraAheadOfStopM);
    for (const RoadSegment& road : b.level->road) {
      if (road.OutsideBy(at) > 0) continue;
      const fs::Vec3 d = road.to - road.from;
      const float length = std::hypot(d.x, d.z);
      const fs::Vec3 along{d.x / length, 0, d.z / length};
      const fs::Vec3 side{along.z, 0, -along.x};
      const fs::Vec3 centre = road.from + along * fs::Dot(at - road.from, along) + lift;
      const fs::Vec3 kerbs[2] = {centre + side * (road.widthM / 2 + 0.8f), centre - side * (road.widthM / 2 + 0.8f)};
      for (int k = 0; k < 2; ++k) {
        fs::SceneObject person = MakeFigure(e, people, Numbered("Crossing", k + 1), kerbs[k], kPaints[size_t(k * 3 + 1)],
                                            b.data.Model("person"));
        OnFoot(person, director);
        auto* walk = person.AddComponent<traffic::CrossingWalker>();
        walk->from = kerbs[k];
        walk->to = kerbs[1 - k];
        walk->waitSeconds = 3.0f + 4.0f * float(k);
        director->walkers.emplace_back(walk);
      }
      break;
    }
  }

  director->notice = MakeText(e, h.CanvasCBTn1, "RedLightNotice", UiRect::At({0.5f, 1}, {0, -235}, {560, 56}),
                              "You ran a red light!", 36, colors::kNoticeRed);
  // On a dark plate: red letters alone are lost over red roofs.
  director->notice.AddComponent<fs::Image>()->color = colors::kNoticePlate;
  director->notice.SetActive(false);
  // The tally is the last line of the complete panel's figures, and stands
  // under the reason on the failed panel.
  const struct {
    fs::SceneObject panel;
    UiRect rect;
  } tallies[] = {{h.CompleteP.Find("ResultFigures"), UiRect::Centre({0, -43}, {600, 24})},
                 {h.failedP, UiRect::Centre({0, 98}, {600, 30})}};
  for (const auto& tally : tallies)
    if (tally.panel.IsAlive())
      director->tallies.emplace_back(
          MakeText(e, tally.panel, "RedLights", tally.rect, traffic::RedLightTally(0), 22).GetComponent<fs::Text>());
}

}  // namespace scenes::play
