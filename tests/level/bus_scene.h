/*
 * Builds a loaded level whose Bus1 can be put through trigger and collision events. The
 * constructor hooks Decorate into the scene build, loads the level, then shows Bus1 and runs one
 * more frame. Tests then send contacts with Enter, Exit and HitCone, and read the outcome from the
 * bus fields, the vibration count, the sound history and the stored coins.
 */
#pragma once
// A level scene whose buses carry Player_VX with the objects its rules and
// its end sequences touch; the chosen bus (Bus1) is shown, linked to a
// recording vehicle, and has had its first frame. Used by the bus tests.

#include <algorithm>
#include <string>

#include "level/level_scene.h"
#include "level/vehicle_link.h"
#include "platform/engine/animator.h"
#include "platform/engine/render_components.h"
#include "platform/engine/ui_components.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_registry.h"
#include "world/player_vx.h"

namespace level_test {

struct BusScene {
  // The registry keeps the address of the vehicle and the engine that of the registry, so both are
  // declared before s and outlive it.
  fs::RecordingVehicle vehicle;
  fs::VehicleRegistry registry;
  int vibrations = 0;
  LevelScene s;
  Player_VX* bus = nullptr;

  // The hooks capture this, so the object must stay where it was built. The controller's Start has
  // already run when the constructor returns, so prefs written by a test afterwards come too late
  // for it.
  BusScene(int mode, int level) : s(mode, level, 0) {
    s.engine().SetService(&registry);
    s.engine().GetApplication().vibrator = [this](int) { ++vibrations; };
    s.extra = [this](fs::Engine& e, LevelScene& scene) { Decorate(e, scene); };
    s.Load();
    // LevelScene::Build leaves the buses hidden; the extra step gives Bus1 a frame after it is
    // shown.
    s.buses[0].SetActive(true);
    s.f.Step(1);
  }

  // Runs at the end of LevelScene::Build, when the controller's lists and both buses are filled in
  // and can be copied from.
  void Decorate(fs::Engine& e, LevelScene& scene) {
    PlayerHandler_VX& h = *scene.handler;
    // Unlike the helper of the same name in LevelScene::Build, this one leaves objects shown, so
    // whatever must start hidden is hidden explicitly below.
    auto ui = [&](const std::string& name) { return e.CreateObject(name); };
    // Shared by both buses: the scene's light, the cutscene bus of level 2
    // and each bus's body, the first child that the end cutscene hides.
    fs::Light* light = ui("Directionlight").AddComponent<fs::Light>();
    fs::MeshRenderer* newBus = ui("NewBUS").AddComponent<fs::MeshRenderer>();
    auto cutsceneMaterial = std::make_shared<fs::Material>();
    cutsceneMaterial->name = "MaterialCUTSCENE";
    for (size_t i = 0; i < scene.buses.size(); ++i) e.CreateObject("Body", scene.buses[i]);
    for (size_t i = 0; i < scene.buses.size(); ++i) {
      fs::SceneObject object = scene.buses[i];
      auto* p = object.AddComponent<Player_VX>();
      if (i == 0) {
        bus = p;
        // Bus2 gets a Player_VX too, but no vehicle link.
        object.AddComponent<VehicleLink>()->handle = registry.Add(vehicle);
      }
      const std::string n = std::to_string(i + 1);
      p->CHKParticle = ui("CHKParticle" + n);
      p->CHKParticle.SetActive(false);
      p->Timer = ui("Timer" + n);
      p->LI = ui("LI" + n);
      p->RI = ui("RI" + n);
      p->LI.SetActive(false);
      p->RI.SetActive(false);
      p->endParticle = ui("endParticle" + n);
      p->endParticle.SetActive(false);
      p->Cntrolbtn = ui("Cntrolbtn" + n);
      p->Zoo = ui("Zoo" + n);
      e.CreateObject("Door", p->Zoo).AddComponent<fs::Animator>();
      for (int c = 0; c < 5; ++c) {
        // These names carry no bus number, so each exists once per bus; reach them through the
        // bus's own list, not by name.
        fs::SceneObject card = ui("VX_cards" + std::to_string(c));
        card.AddComponent<fs::Image>()->color = fs::Color{1, 1, 1, 1};
        p->VX_cards.push_back(card);
      }
      // Names count from 1 and indices from 0: level 3 has ENDP3 at index 2.
      for (int l = 1; l <= prefs::kCityLevelCount; ++l) {
        p->ENDP.push_back(ui("ENDP" + std::to_string(l)));
        fs::SceneObject group = ui("PassngrsStudent" + std::to_string(l));
        group.AddComponent<fs::Animator>()->SetEnabled(false);
        for (int k = 0; k < 2; ++k) e.CreateObject("Passenger", group).AddComponent<fs::Animator>();
        p->PassngrsStudent.push_back(group);
      }
      p->LevelPsngr = h.LevelThings;
      p->LevelPark = h.ParkingThings;
      p->LevelDeath = h.ImpossibleThings;
      p->PassngerWalk_T.assign(prefs::kCityLevelCount, 4.0f);
      p->CutSceneC.assign(prefs::kCityLevelCount, 2.0f);
      // Differs from the controller's 300, so a coin total can tell the two amounts apart.
      p->CollectCoins = 250;
      p->BusCam = ui("BusCam" + n);
      p->BusCam.SetActive(false);
      for (int a = 0; a < 2; ++a) {
        fs::SceneObject arrow = ui("AftrArrows" + n + "_" + std::to_string(a));
        arrow.SetActive(false);
        p->AftrArrows.push_back(arrow);
        // A separate list from ENDP above: endP1_0 belongs to Bus1, while ENDP1 belongs to level
        // 1.
        p->endP.push_back(ui("endP" + n + "_" + std::to_string(a)));
      }
      for (int l = 1; l <= prefs::kCityLevelCount; ++l) {
        fs::SceneObject cutscene = ui("End_CutScene" + n + "_" + std::to_string(l));
        cutscene.SetActive(false);
        p->End_CutScene.push_back(cutscene);
      }
      p->All_Vehicle = scene.buses;
      p->SCENEV = h.SCENEV;
      p->Directionlight = light;
      p->skycolr = fs::Color{0.1f, 0.2f, 0.3f, 1};
      p->NewBUS = newBus;
      p->MaterialCUTSCENE = cutsceneMaterial;
      p->MovingSpeed = 2.0f;
    }
  }

  fs::Engine& engine() { return s.engine(); }
  PlayerHandler_VX& handler() { return *s.handler; }
  fs::Collider& BusCollider() { return *s.buses[0].GetComponent<fs::Collider>(); }

  // A trigger zone with a tag, shown, at a place.
  fs::Collider& Zone(const std::string& tag, fs::Vec3 at = {}) {
    fs::SceneObject zone = engine().CreateObject(tag + "Zone");
    zone.SetTag(tag);
    zone.SetPosition(at);
    auto* collider = zone.AddComponent<fs::Collider>();
    collider->isTrigger = true;
    return *collider;
  }
  // Hands the event straight to the engine, so the bus need not be moved into the zone.
  void Enter(fs::Collider& zone) { engine().DispatchTrigger(true, zone, BusCollider()); }
  void Exit(fs::Collider& zone) { engine().DispatchTrigger(false, zone, BusCollider()); }
  // Each call makes a new cone, so repeated hits come from different objects.
  void HitCone() {
    fs::SceneObject cone = engine().CreateObject("Cone");
    cone.SetTag("cones");
    engine().DispatchCollision(*cone.AddComponent<fs::Collider>(), BusCollider(), {}, 3.0f);
  }
  // Counts over the whole history, loading included; compare before and after to test a single
  // action.
  int Sound(const std::string& clip) { return int(std::count(s.Sounds().begin(), s.Sounds().end(), clip)); }
  int Coins() { return s.prefs.GetInt(prefs::kCoins); }
};

}  // namespace level_test
