// The drivable buses Bus1..Bus6 in the garage's order, each with its model
// (made in bus_model.cpp, with the wheels, under one root, the bus's first child), lights,
// physics body and collider (tag "Player"), the
// vehicle package's drive and the bus rules (Player_VX) with their scene
// settings; and the cutscene copies of each bus.

#include <algorithm>
#include <cmath>
#include <utility>

#include "level/vehicle_link.h"
#include "platform/engine/physics_components.h"
#include "platform/vehicle/vehicle_drive.h"
#include "scenes/bus_model.h"
#include "scenes/end_cutscene_bus.h"
#include "scenes/play_scene_parts.h"
#include "scenes/rear_view_rig.h"
#include "state/prefs_keys.h"
#include "world/bus_lights.h"
#include "world/bus_motion.h"
#include "world/parking_sensor_vx.h"
#include "world/player_vx.h"

namespace scenes::play {

namespace {

constexpr fs::Color kLamp{1.0f, 0.65f, 0.1f, 1};

// Ties the bus object to the vehicle its drive registered, once it has one
// (the drive registers when the bus is first shown).
class BusVehicleBinder : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "BusVehicleBinder"; }
  void Start() override { Bind(); }
  void Update() override {
    // Once bound there is nothing to do each frame: the bus keeps its link.
    if (const VehicleLink* link = m_link.Get(); link && !link->handle.IsNull()) return;
    Bind();
  }

 private:
  void Bind() {
    auto* link = Object().GetComponent<VehicleLink>();
    auto* drive = Object().GetComponent<fs::VehicleDrive>();
    m_link = link;
    if (link && drive && link->handle.IsNull()) link->handle = drive->Handle();
  }
  fs::Ref<VehicleLink> m_link;
};

fs::Color Darker(fs::Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// The model of a bus, shared by the drivable bus and its copies: one root,
// the bus's first child, holding the body and all its parts and the wheels,
// so that hiding that child hides the whole bus.
fs::SceneObject MakeModel(fs::Engine& e, fs::SceneObject bus, const BusSettings& settings, int index,
                          BusLamps* lamps) {
  fs::SceneObject model = e.CreateObject("Model", bus);
  model.SetLocalPosition({0, 0, 0});
  BusLamps made = BuildBusModel(e, model, settings, index);
  if (lamps) *lamps = std::move(made);
  return model;
}

void MakeWheels(fs::Engine& e, fs::SceneObject bus, const fs::VehicleTuning& tuning) {
  for (size_t i = 0; i < tuning.wheels.size(); ++i) {
    const fs::WheelDesc& w = tuning.wheels[i];
    const float d = w.radiusM * 2;
    fs::SceneObject wheel = MakeShape(e, bus, Numbered("Wheel", int(i)), fs::MeshKind::Wheel,
                                      w.connectionPoint - fs::Vec3{0, tuning.suspensionRestLengthM, 0}, {0.4f, d, d},
                                      {0.1f, 0.1f, 0.1f, 1});
    // A cross on the hub, so the wheel is seen to turn (its rim is round).
    for (fs::Vec3 bar : {fs::Vec3{1.04f, 0.16f, 0.62f}, fs::Vec3{1.04f, 0.62f, 0.16f}}) {
      fs::SceneObject hub = e.CreateObject("Hub", wheel);
      hub.SetLocalScale(bar);
      auto* r = hub.AddComponent<fs::MeshRenderer>();
      r->material->color = {0.55f, 0.56f, 0.58f, 1};
      r->castShadows = false;
    }
  }
}

fs::SceneObject Effect(fs::Engine& e, fs::SceneObject bus, std::string name, fs::Vec3 at, fs::Color color) {
  fs::SceneObject effect = MakeShape(e, bus, std::move(name), fs::MeshKind::Sphere, at, {1.2f, 1.2f, 1.2f}, color);
  effect.GetComponent<fs::MeshRenderer>()->material->emissive = true;
  effect.SetActive(false);
  return effect;
}

// The drawn motion of a drivable bus: doors at the stop, the body's sway,
// dust at speed.
void AddBusMotion(fs::SceneObject bus, fs::SceneObject model, const fs::VehicleTuning& tuning) {
  auto* doors = bus.AddComponent<world::BusDoors>();
  for (fs::SceneObject part : model.Children()) {
    const std::string_view name = part.Name();
    const bool front = name.ends_with("LeafFront"), rear = name.ends_with("LeafRear");
    if (!front && !rear) continue;
    // Plug doors: out a little, then along the side, each leaf its own way.
    const fs::Vec3 shut = part.LocalPosition();
    const float slide = part.LocalScale().z + 0.02f;
    doors->leaves.push_back({part, shut, shut + fs::Vec3{0.06f, 0, front ? slide : -slide}});
  }
  bus.AddComponent<world::BodySway>()->model = model;
  float rear = 0;
  for (const fs::WheelDesc& w : tuning.wheels) rear = std::min(rear, w.connectionPoint.z);
  bus.AddComponent<world::DustTrail>()->rearAxleZ = rear;
}

// A copy of a bus for cutscenes: the model only, hidden, at a pose.
fs::SceneObject MakeCopy(fs::Engine& e, fs::SceneObject parent, std::string name, const BusSettings& settings,
                         int index, fs::Vec3 position, fs::Quat rotation, fs::MeshRenderer** body) {
  fs::SceneObject copy = e.CreateObject(std::move(name), parent);
  copy.SetPosition(position);
  copy.SetRotation(rotation);
  BusLamps lamps;
  fs::SceneObject model = MakeModel(e, copy, settings, index, &lamps);
  if (body) *body = lamps.body.Get();
  MakeWheels(e, model, settings.sixWheels ? fs::VehicleTuning::SixWheelBus() : fs::VehicleTuning::Bus());
  copy.SetActive(false);
  return copy;
}

// Where city level 2's end cutscene shows its copy of the bus: on the road
// at the point its camera looks at, across the camera's view.
std::pair<fs::Vec3, fs::Quat> CityTwoCutscenePose(const PlayBuild& b, fs::SceneObject fallback) {
  if (b.data.city.levels.size() < 2) return {fallback.Position(), fallback.Rotation()};
  const Level& two = b.data.city.levels[1];
  const CameraShot& shot = two.endCutscene.camera;
  fs::Vec3 at{shot.lookAt.x, kRideHeightM, shot.lookAt.z};
  float yaw = two.goal ? two.goal->zone.yawDegrees
                       : std::atan2(shot.lookAt.x - shot.position.x, shot.lookAt.z - shot.position.z) * 57.29578f + 90;
  return {at, fs::Quat::Euler({0, yaw, 0})};
}

}  // namespace

void BuildBuses(PlayBuild& b) {
  fs::Engine& e = b.engine;
  PlayerHandler_VX& h = *b.handler;
  const std::vector<BusSettings>& busSettings = b.data.settings.buses;
  fs::SceneObject copies = e.CreateObject("CutsceneBuses", b.world);
  const auto [cityTwoAt, cityTwoTurn] = CityTwoCutscenePose(b, h.ImpossiblePOS);
  fs::SceneObject driverSpot = h.CutscenePosV.empty() ? h.ImpossiblePOS : h.CutscenePosV.front();
  std::vector<fs::MeshRenderer*> copyBodies;
  for (size_t i = 0; i < busSettings.size(); ++i) {
    const int n = int(i) + 1;
    fs::MeshRenderer* body = nullptr;
    h.SCENEV.push_back(MakeCopy(e, copies, Numbered("SCENEV", n), busSettings[i], n - 1, cityTwoAt, cityTwoTurn, &body));
    copyBodies.push_back(body);
    h.SCENEVIMP.push_back(MakeCopy(e, copies, Numbered("SCENEVIMP", n), busSettings[i], n - 1, h.ImpossiblePOS.Position(),
                                   h.ImpossiblePOS.Rotation(), nullptr));
    h.CSCENEV.push_back(MakeCopy(e, copies, Numbered("CSCENEV", n), busSettings[i], n - 1, driverSpot.Position(),
                                 driverSpot.Rotation(), nullptr));
  }

  // Every bus is made before any Player_VX is filled in, since each one
  // holds the list of all of them.
  std::vector<fs::MeshRenderer*> bodies;
  std::vector<BusLamps> lamps;
  for (size_t i = 0; i < busSettings.size(); ++i) {
    const BusSettings& settings = busSettings[i];
    fs::SceneObject bus = e.CreateObject(settings.name, b.world);
    bus.SetTag("Player");
    const fs::VehicleTuning tuning = settings.sixWheels ? fs::VehicleTuning::SixWheelBus() : fs::VehicleTuning::Bus();
    auto* physics = bus.AddComponent<fs::PhysicsBody>();
    physics->mass = tuning.massKg;
    physics->SetKinematic(true);  // the countdown hands it to the simulation
    auto* collider = bus.AddComponent<fs::Collider>();
    collider->size = tuning.bodyHalfExtents * 2.0f;
    collider->center = tuning.bodyCenter;
    BusLamps made;
    fs::SceneObject model = MakeModel(e, bus, settings, int(i), &made);
    bodies.push_back(made.body.Get());
    lamps.push_back(std::move(made));
    MakeWheels(e, model, tuning);
    AddBusMotion(bus, model, tuning);
    bus.AddComponent<fs::VehicleDrive>()->tuning = tuning;
    bus.AddComponent<VehicleLink>();
    bus.AddComponent<BusVehicleBinder>();
    bus.SetActive(false);  // the countdown shows the chosen one
    h.AllVehicle_VX.push_back(bus);
  }

  // The selected level's end cutscene brings its own bus; city level 2's
  // shows its SCENEV copy instead.
  const size_t slot = size_t(b.levelNumber - 1);
  if (b.levelNumber >= 1 && slot < b.endCutscenes.size() && !(b.mode == prefs::kModeCity && b.levelNumber == 2)) {
    fs::SceneObject cutscene = b.endCutscenes[slot];
    auto* show = cutscene.AddComponent<EndCutsceneBus>();
    show->buses = h.AllVehicle_VX;
    for (size_t i = 0; i < busSettings.size(); ++i) {
      const int n = int(i) + 1;
      show->copies.push_back(MakeCopy(e, cutscene, Numbered("EndBus", n), busSettings[i], n - 1, {}, {}, nullptr));
    }
  }

  const fs::Color sky = b.data.settings.endSkyColour;
  for (size_t i = 0; i < h.AllVehicle_VX.size(); ++i) {
    fs::SceneObject bus = h.AllVehicle_VX[i];
    // The parking sensor beeps while the bus backs up (reverse bays).
    bus.AddComponent<ParkingSensor_VX>();
    // And shows what is behind it in a rear-view inset.
    AddRearView(e, bus, bus.GetComponent<fs::VehicleDrive>()->tuning);
    auto* p = bus.AddComponent<Player_VX>();
    p->MaterialNew = std::make_shared<fs::Material>(fs::Material{"MaterialNew", Darker(busSettings[i].color, 0.8f), false});
    p->MaterialCUTSCENE =
        std::make_shared<fs::Material>(fs::Material{"MaterialCUTSCENE", {0.95f, 0.85f, 0.3f, 1}, false});
    p->Zoo = b.zoo;
    p->BusCam = h.BUSCam;
    p->Timer = b.timer;
    // LI and RI, which the indicator buttons show and hide, are the side
    // repeaters by the front corners; they blink with the model's indicators.
    // The bus's left is +x (see bus_model.cpp).
    p->LI = Effect(e, bus, "LI", {1.27f, 1.0f, 4.6f}, kLamp);
    p->RI = Effect(e, bus, "RI", {-1.27f, 1.0f, 4.6f}, kLamp);
    p->LI.SetLocalScale({0.12f, 0.16f, 0.3f});
    p->RI.SetLocalScale({0.12f, 0.16f, 0.3f});
    p->LI.GetComponent<fs::MeshRenderer>()->material = lamps[i].left;
    p->RI.GetComponent<fs::MeshRenderer>()->material = lamps[i].right;
    auto* lights = bus.AddComponent<world::BusLights>();
    lights->brakeLamps = lamps[i].brake;
    lights->leftLamps = lamps[i].left;
    lights->rightLamps = lamps[i].right;
    lights->leftIndicator = p->LI;
    lights->rightIndicator = p->RI;
    p->endParticle = Effect(e, bus, "endParticle", {0, 4.5f, 0}, {1, 0.9f, 0.2f, 0.8f});
    p->CHKParticle = Effect(e, bus, "CHKParticle", {0, 4.5f, 0}, {0.2f, 0.8f, 1, 0.8f});
    p->Cntrolbtn = b.controls;
    p->skycolr = sky;
    p->Directionlight = b.sun;
    p->All_Vehicle = h.AllVehicle_VX;
    p->SCENEV = h.SCENEV;
    p->AftrArrows = b.afterArrows;
    p->ENDP = b.endMarkers;
    p->End_CutScene = b.endCutscenes;
    p->endP = b.endObjects;
    // The driving screen (pause, view, horn, indicators, clock, cone cards)
    // goes with them: the end cutscene shows the town, not a HUD.
    p->endP.push_back(h.CanvasCBTn);
    p->endP.push_back(h.CanvasCBTn1);
    p->BUSES = bodies[i];
    p->NewBUS = copyBodies[i];
    p->CutSceneC = b.endCutsceneSeconds;
    p->MovingSpeed = b.data.settings.movingSpeed;
    p->PassngerWalk_T = b.walkSeconds;
    p->CollectCoins = b.level ? b.level->collectCoins : 0;
    p->VX_cards = b.cards;
    p->LevelPsngr = h.LevelThings;
    p->LevelPark = h.ParkingThings;
    p->LevelDeath = h.ImpossibleThings;
    p->PassngrsStudent = b.passengerGroups;
  }
}

}  // namespace scenes::play
