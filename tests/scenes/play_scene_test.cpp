// The level scene as the game builds it from the shipped data: every level of
// every mode builds with its controller and buses wired, runs headless with
// Bullet and the vehicle package, and starts its countdown; stored choices
// that name no level build no level content; the buttons reach their handlers.

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "level/check_point_handling.h"
#include "platform/engine/animator.h"
#include "platform/audio/clips.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/physics_components.h"
#include "platform/engine/raycast.h"
#include "platform/engine/render_components.h"
#include "level/player_handler_vx.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/data_loader.h"
#include "platform/ui/scene_ui.h"
#include "platform/ui/ui_frame.h"
#include "platform/ui/ui_painter.h"
#include "scenes/indicator_lamps.h"
#include "scenes/play_scene.h"
#include "state/prefs_keys.h"
#include "support/engine_fixture.h"
#include "support/play_world.h"
#include "world/bus_lights.h"
#include "world/player_vx.h"
#include "world/sound_animal_vx.h"

namespace {

using fs::testing::Data;
using fs::testing::PlayWorld;

// Every object the controller holds is alive and named after its field.
void ExpectNamed(fs::SceneObject object, const std::string& field) {
  EXPECT_TRUE(object.IsAlive()) << field;
  EXPECT_EQ(object.Name(), field);
}

void ExpectArray(const std::vector<fs::SceneObject>& objects, const std::string& field, size_t count) {
  ASSERT_EQ(objects.size(), count) << field;
  for (size_t i = 0; i < objects.size(); ++i) ExpectNamed(objects[i], field + std::to_string(i + 1));
}

void ExpectControllerWired(PlayerHandler_VX& h) {
  const std::pair<fs::SceneObject, const char*> single[] = {
      {h.driverbtn, "driverbtn"}, {h.Nextbtn, "Nextbtn"}, {h.Cutscenebtn, "Cutscenebtn"},
      {h.WarnAlarmShip, "WarnAlarmShip"}, {h.failedP, "failedP"}, {h.BUSCam, "BUSCam"},
      {h.HealthBar, "HealthBar"}, {h.NoAdPopUp, "NoAdPopUp"}, {h.CongratsPopUp, "CongratsPopUp"},
      {h.VXInstructionPanel, "VXInstructionPanel"}, {h.CanvasCBTn, "CanvasCBTn"}, {h.CanvasCBTn1, "CanvasCBTn1"},
      {h.CUTSCENECAMImpossible, "CUTSCENECAMImpossible"}, {h.IMPENV, "IMPENV"}, {h.ENV, "ENV"},
      {h.StartP, "StartP"}, {h.GoS, "GoS"}, {h.HornBtn, "HornBtn"}, {h.PausePanel_VX, "PausePanel_VX"},
      {h.CompleteP, "CompleteP"}, {h.DIALOUGEBOX, "DIALOUGEBOX"}, {h.Rewardbtn, "Rewardbtn"},
      {h.SkipLevelbtn, "SkipLevelbtn"}, {h.CompleteBg, "CompleteBg"}, {h.FailedBg, "FailedBg"},
      {h.ImpossiblePOS, "ImpossiblePOS"}, {h.LoadingPannel, "LoadingPannel"}};
  for (const auto& [object, field] : single) ExpectNamed(object, field);
  ExpectNamed(h.VXLevelInstruction->Object(), "VXLevelInstruction");
  ExpectNamed(h.VX_Timetext->Object(), "VX_Timetext");
  ExpectNamed(h.Coins->Object(), "Coins");
  EXPECT_NE(h.BUSCam.GetComponentInChildren<fs::Camera>(true), nullptr);

  const size_t city = scenes::kCityLevels, parking = scenes::kParkingLevels;
  for (const auto* roots : {&h.LevelThings, &h.ParkingThings, &h.ImpossibleThings})
    for (size_t i = 0; i < roots->size(); ++i) ExpectNamed((*roots)[i], "L" + std::to_string(i + 1));
  EXPECT_EQ(h.LevelThings.size(), city);
  EXPECT_EQ(h.ParkingThings.size(), parking);
  EXPECT_EQ(h.ImpossibleThings.size(), size_t(scenes::kImpossibleLevels));
  ExpectArray(h.LevelPOS, "LevelPOS", city);
  ExpectArray(h.ParkingPOS, "ParkingPOS", parking);
  ExpectArray(h.CUTSCENECAMLevels, "CUTSCENECAMLevels", city);
  ExpectArray(h.CUTSCENECAMParking, "CUTSCENECAMParking", parking);
  ExpectArray(h.StartT, "StartT", 3);
  ExpectArray(h.Drivers, "Drivers", 3);
  ExpectArray(h.CutsceneLvl1, "CutsceneLvl1", 3);
  ExpectArray(h.CutscenePosV, "CutscenePosV", 1);
  ExpectArray(h.SCENEV, "SCENEV", scenes::kBusCount);
  ExpectArray(h.SCENEVIMP, "SCENEVIMP", scenes::kBusCount);
  ExpectArray(h.CSCENEV, "CSCENEV", scenes::kBusCount);
  ASSERT_EQ(h.AllVehicle_VX.size(), size_t(scenes::kBusCount));
  for (size_t i = 0; i < h.AllVehicle_VX.size(); ++i)
    ExpectNamed(h.AllVehicle_VX[i], Data().settings.buses[i].name);
  EXPECT_EQ(h.DescriptionLevels.size(), city);
  EXPECT_EQ(h.DescriptionParking.size(), parking);
  EXPECT_EQ(h.ImPDescriptionLevels.size(), size_t(scenes::kImpossibleLevels));
  EXPECT_EQ(h.timeLevels.size(), city);
  EXPECT_EQ(h.timeLevelsP.size(), parking);
  EXPECT_EQ(h.CutSceneVX_T.size(), city);
  EXPECT_EQ(h.CutSceneVX_TP.size(), parking);
}

void ExpectBusWired(const Player_VX& p, const PlayerHandler_VX& h, size_t modeLevels) {
  for (const auto& [object, field] : std::initializer_list<std::pair<fs::SceneObject, const char*>>{
           {p.Zoo, "Zoo"}, {p.BusCam, "BUSCam"}, {p.Timer, "Timer"}, {p.LI, "LI"}, {p.RI, "RI"},
           {p.endParticle, "endParticle"}, {p.CHKParticle, "CHKParticle"}, {p.Cntrolbtn, "Cntrolbtn"}})
    ExpectNamed(object, field);
  EXPECT_NE(p.Zoo.Child(0).GetComponent<fs::Animator>(), nullptr);
  EXPECT_NE(p.Directionlight.Get(), nullptr);
  EXPECT_NE(p.BUSES.Get(), nullptr);
  EXPECT_NE(p.NewBUS.Get(), nullptr);
  EXPECT_EQ(p.All_Vehicle, h.AllVehicle_VX);
  EXPECT_EQ(p.SCENEV, h.SCENEV);
  EXPECT_EQ(p.LevelPsngr, h.LevelThings);
  EXPECT_EQ(p.LevelPark, h.ParkingThings);
  EXPECT_EQ(p.LevelDeath, h.ImpossibleThings);
  ExpectArray(p.VX_cards, "VX_cards", 5);
  ExpectArray(p.ENDP, "ENDP", modeLevels);
  ExpectArray(p.End_CutScene, "End_CutScene", modeLevels);
  ExpectArray(p.PassngrsStudent, "PassngrsStudent", modeLevels);
  EXPECT_EQ(p.CutSceneC.size(), modeLevels);
  EXPECT_EQ(p.PassngerWalk_T.size(), modeLevels);
  for (fs::SceneObject group : p.PassngrsStudent) {
    EXPECT_NE(group.GetComponent<fs::Animator>(), nullptr);
    for (size_t c = 0; c < group.ChildCount(); ++c) EXPECT_NE(group.Child(c).GetComponent<fs::Animator>(), nullptr);
  }
}

const scenes::LevelSet& SetOf(int mode) { return *Data().ForMode(mode); }

// Only the selected level's root holds content: its checkpoints and zones,
// with the tags the bus's rules read.
void ExpectOnlySelectedBuilt(PlayerHandler_VX& h, int mode, int level) {
  const std::vector<fs::SceneObject>& roots =
      mode == 1 ? h.LevelThings : mode == 2 ? h.ParkingThings : h.ImpossibleThings;
  const scenes::Level& data = *SetOf(mode).Find(level);
  for (int n = 1; n <= int(roots.size()); ++n) {
    const auto* handling = roots[size_t(n - 1)].GetComponent<CheckPointHandling>();
    ASSERT_NE(handling, nullptr);
    EXPECT_EQ(handling->CheckPoints.size(), n == level ? data.checkpoints.size() : 0u) << "L" << n;
    for (fs::SceneObject cp : handling->CheckPoints) EXPECT_TRUE(cp.CompareTag("CP"));
  }
  fs::SceneObject root = roots[size_t(level - 1)];
  if (data.goal) {
    EXPECT_TRUE(root.Find(data.goal->tag).CompareTag(data.goal->tag));
  }
  if (data.stop) {
    fs::SceneObject stop = root.Find("PickupPoint");
    EXPECT_TRUE(stop.CompareTag("PickupPoint"));
    // Boarding hides the stop's first child: the waiting passengers.
    EXPECT_EQ(stop.Child(0).Name(), "PassngrsStudent" + std::to_string(level));
    EXPECT_EQ(stop.Child(0).ChildCount(), data.stop->passengers.size());
  }
  for (size_t i = 1; i <= data.cones.size(); ++i) {
    fs::SceneObject cone = root.Find("Cone" + std::to_string(i));
    EXPECT_TRUE(cone.CompareTag("cones"));
    EXPECT_NE(cone.GetComponent<fs::PhysicsBody>(), nullptr);
  }
}

// Every button in the scene, shown or not, has a listener.
void ExpectEveryButtonBound(fs::Engine& e) {
  std::vector<fs::SceneObject> stack = e.Roots();
  int buttons = 0;
  while (!stack.empty()) {
    fs::SceneObject o = stack.back();
    stack.pop_back();
    for (size_t c = 0; c < o.ChildCount(); ++c) stack.push_back(o.Child(c));
    if (auto* button = o.GetComponent<fs::Button>()) {
      ++buttons;
      EXPECT_GT(button->ListenerCount(), 0u) << o.Name();
    }
  }
  EXPECT_GT(buttons, 20);
}

}  // namespace

TEST(PlayScene, EveryLevelBuildsWiredAndStartsItsCountdown) {
  for (int mode = 1; mode <= 3; ++mode) {
    const int count = int(SetOf(mode).levels.size());
    for (int level = 1; level <= count; ++level) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " level " + std::to_string(level));
      const int bus = level % scenes::kBusCount;
      PlayWorld w(mode, level, bus);
      PlayerHandler_VX* h = w.Handler();
      ASSERT_NE(h, nullptr);
      ASSERT_TRUE(h->LevelUsable());
      ExpectControllerWired(*h);
      const auto* p = h->AllVehicle_VX[size_t(bus)].GetComponent<Player_VX>();
      ASSERT_NE(p, nullptr);
      ExpectBusWired(*p, *h, size_t(count));
      ExpectOnlySelectedBuilt(*h, mode, level);
      if (mode == 1 && level == 1) ExpectEveryButtonBound(w.f.engine());

      // The story-line button takes the checkpoints and starts the level.
      ASSERT_TRUE(w.Click("StoryLineBtn"));
      EXPECT_EQ(h->TotalCheckPoints, int(SetOf(mode).Find(level)->checkpoints.size()));
      w.f.Step(120);
      h->StartSequence(h->StartPanel());
      w.f.Simulate(2.6);
      fs::SceneObject busObject = h->Bus();
      EXPECT_TRUE(busObject.ActiveInHierarchy());
      EXPECT_FALSE(busObject.GetComponent<fs::PhysicsBody>()->IsKinematic());
      EXPECT_EQ(h->VX_EngineStart, mode != 3);
      EXPECT_EQ(w.f.engine().ActiveSceneIndex(), scenes::kPlaySceneIndex);
      EXPECT_FALSE(w.f.engine().IsSceneLoadPending());
      // The bus stands on its start pose (it may have settled a little).
      const scenes::Level& data = *SetOf(mode).Find(level);
      const fs::Vec3 start = mode == 3 ? SetOf(3).sharedStart->position : data.start.position;
      EXPECT_LT(fs::Distance(busObject.Position(), start), 1.5f);
      for (const std::string& line : w.log.lines) EXPECT_EQ(line.find("rror"), std::string::npos) << line;
    }
  }
}

// Past the last street the ground ends: a bus that leaves the town or drops
// under the ground fails the level as a fail zone does, instead of driving
// or falling on with the clock running. Inside the town nothing fails.
TEST(PlayScene, LeavingThePlayableAreaFailsTheLevel) {
  const struct {
    const char* where;
    int mode, level;
    float dx, dz, y;  // from the area's centre, in the area's own axes; y absolute
  } cases[] = {
      {"past the town's east edge", 1, 3, 0.5f, 0, 0.5f},
      {"past the town's south edge", 1, 3, 0, -0.5f, 0.5f},
      {"past the car park's north edge", 2, 1, 0, 0.5f, 0.5f},
      {"under the ground", 1, 3, 0, 0, -33},
      {"under the impossible track's valley", 3, 1, 0, 0, -37},
      {"still on the road", 1, 3, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    PlayWorld w(c.mode, c.level);
    PlayerHandler_VX* h = w.Handler();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(w.Click("StoryLineBtn"));
    w.f.Step(120);
    h->StartSequence(h->StartPanel());
    w.f.Simulate(2.6);
    fs::SceneObject bus = h->Bus();
    const scenes::Box& area = SetOf(c.mode).Find(c.level)->area;
    if (c.dx != 0 || c.dz != 0 || c.y != 0) {
      // A few metres past the edge, where the edge zone stands.
      const float x = c.dx == 0 ? 0 : (c.dx > 0 ? 1 : -1) * (area.size.x / 2 + 4);
      const float z = c.dz == 0 ? 0 : (c.dz > 0 ? 1 : -1) * (area.size.z / 2 + 4);
      const fs::Vec3 at = area.position + fs::Quat::Euler({0, area.yawDegrees, 0}).Rotate({x, 0, z});
      bus.SetPosition({at.x, c.y, at.z});
    }
    // The failure's loading screen (no interstitial: ads are removed), then
    // the failed panel.
    w.f.Simulate(6.5);
    const bool leaves = c.dx != 0 || c.dz != 0 || c.y != 0;
    EXPECT_EQ(h->failedP.ActiveInHierarchy(), leaves);
  }
}

// What stands between a camera and the point it looks at, ray cast both ways
// (a ray that starts inside a house would not see the house's walls); empty
// when the view is clear. Trigger zones are seen through.
std::string Blocker(fs::Engine& e, fs::Vec3 from, fs::Vec3 to) {
  auto* rays = e.Service<fs::RayCaster>();
  if (!rays) return "no ray caster";
  const float length = fs::Distance(from, to) - 1.0f;  // short of the target on the road
  if (length <= 0) return {};
  for (auto [a, b] : {std::pair{from, to}, std::pair{to, from}}) {
    fs::Vec3 start = a == from ? from : to + fs::Normalize(from - to) * 1.0f;
    for (float travelled = 0; travelled < length;) {
      auto hit = rays->Cast(start, b - a, length - travelled, fs::kDefaultRaycastLayers);
      if (!hit) break;
      if (!hit->collider || !hit->collider->isTrigger) return std::string(hit->object.Name());
      travelled += hit->distance + 0.05f;
      start = start + fs::Normalize(b - a) * (hit->distance + 0.05f);
    }
  }
  return {};
}

// Every intro and end-cutscene camera of every level sees its target: no
// house or other scenery of the level stands between them or around the
// camera. City level 2's cutscene bus stands where its end camera looks.
TEST(PlayScene, CutsceneAndIntroCamerasSeeTheirTargets) {
  int checked = 0;
  for (int mode = 1; mode <= 2; ++mode) {
    for (const scenes::Level& level : SetOf(mode).levels) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " level " + std::to_string(level.number));
      PlayWorld w(mode, level.number);
      PlayerHandler_VX* h = w.Handler();
      ASSERT_NE(h, nullptr);
      fs::Engine& e = w.f.engine();
      const auto& intros = mode == 1 ? h->CUTSCENECAMLevels : h->CUTSCENECAMParking;
      if (level.intro) {
        fs::SceneObject intro = intros[size_t(level.number - 1)];
        EXPECT_EQ(Blocker(e, intro.Position(), level.intro->camera.lookAt), "") << "intro camera";
        ++checked;
      }
      fs::SceneObject end = w.Find("End_CutScene" + std::to_string(level.number)).Find("Camera");
      ASSERT_TRUE(end.IsAlive());
      EXPECT_EQ(Blocker(e, end.Position(), level.endCutscene.camera.lookAt), "") << "end camera";
      ++checked;
      if (mode == 1 && level.number == 2) {
        fs::SceneObject copy = h->SCENEV[0];
        EXPECT_LT(fs::Distance(copy.Position(), level.endCutscene.camera.lookAt), 3.0f);
        EXPECT_LT(fs::Distance(copy.Position(), end.Position()), 60.0f);
      }
    }
  }
  EXPECT_GT(checked, 60);
}

// Each bus is built with one model root as its first child: hiding it (as
// the end cutscenes do) leaves nothing of the bus drawn.
TEST(PlayScene, HidingABusFirstChildHidesItsWholeModel) {
  PlayWorld w(1, 2);
  PlayerHandler_VX* h = w.Handler();
  ASSERT_NE(h, nullptr);
  std::vector<fs::SceneObject> buses = h->AllVehicle_VX;
  buses.insert(buses.end(), h->SCENEV.begin(), h->SCENEV.end());
  for (fs::SceneObject bus : buses) {
    SCOPED_TRACE(std::string(bus.Name()));
    bus.SetActive(true);
    auto drawn = [&] {
      int n = 0;
      for (auto* r : bus.GetComponentsInChildren<fs::MeshRenderer>(true)) n += r->IsActiveAndEnabled();
      return n;
    };
    EXPECT_GT(drawn(), 4);
    bus.Child(0).SetActive(false);
    EXPECT_EQ(drawn(), 0);
  }
}

// Each kind of roadside animal has a shape of its own and its own call,
// which the animal's sound object plays when shown.
TEST(PlayScene, RoadsideAnimalsHaveTheirOwnShapeAndCall) {
  const struct {
    int level;
    const char* kind;
    const char* model;  // the root of the kind's own model
  } cases[] = {{3, "bear", "Bear"}, {7, "deer", "Deer"}, {10, "elephant", "Elephant"}, {14, "giraffe", "Giraffe"}};
  std::set<const fs::MeshData*> shapes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    PlayWorld w(1, c.level);
    fs::SceneObject holder = w.Find("Animal1");
    ASSERT_TRUE(holder.IsAlive());
    auto* rule = holder.GetComponent<SoundAnimal_VX>();
    ASSERT_NE(rule, nullptr);
    ASSERT_TRUE(rule->Bear.Find(c.model).IsAlive());
    for (fs::MeshRenderer* r : rule->Bear.GetComponentsInChildren<fs::MeshRenderer>(true))
      if (r->model) shapes.insert(r->model.get());
    auto* call = rule->sound.GetComponent<fs::AudioSource>();
    ASSERT_NE(call, nullptr);
    ASSERT_NE(call->clip, nullptr);
    EXPECT_EQ(call->clip->sound, std::string("animal_") + c.kind);
    EXPECT_NE(fs::MakeClip(call->clip->sound), nullptr);
    EXPECT_TRUE(call->playOnAwake);
  }
  EXPECT_EQ(shapes.size(), 4u) << "the four kinds share a shape";
}

// The buses' models: every part stays within the bus's collider seen from
// above (so nothing drawn pokes past what the physics hits), the six differ
// in shape, and each drivable bus's lights behaviour recolours lamps that
// its model draws and follows the bus's own indicator objects.
TEST(PlayScene, BusModelsFitTheirCollidersDifferAndHaveWiredLights) {
  PlayWorld w(1, 2);
  PlayerHandler_VX* h = w.Handler();
  ASSERT_NE(h, nullptr);
  std::set<std::pair<int, int>> shapes;  // body height and length, in cm
  for (fs::SceneObject bus : h->AllVehicle_VX) {
    SCOPED_TRACE(std::string(bus.Name()));
    const auto* collider = bus.GetComponent<fs::Collider>();
    ASSERT_NE(collider, nullptr);
    fs::SceneObject model = bus.Child(0);
    int brake = 0, left = 0, right = 0;
    const auto* lights = bus.GetComponent<world::BusLights>();
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->leftIndicator, bus.GetComponent<Player_VX>()->LI);
    EXPECT_EQ(lights->rightIndicator, bus.GetComponent<Player_VX>()->RI);
    for (auto* r : model.GetComponentsInChildren<fs::MeshRenderer>(true)) {
      fs::SceneObject part = r->Object();
      // The wheels turn out of the body; the shadow lies on the road round it.
      if (part.Name().starts_with("Wheel") || part.Name() == "ContactShadow") continue;
      const fs::Vec3 at = part.LocalPosition(), size = part.LocalScale();
      EXPECT_LE(std::abs(at.x) + size.x / 2, collider->size.x / 2 + 0.06f) << part.Name();
      EXPECT_LE(std::abs(at.z - collider->center.z) + size.z / 2, collider->size.z / 2 + 0.15f) << part.Name();
      brake += r->material == lights->brakeLamps;
      left += r->material == lights->leftLamps;
      right += r->material == lights->rightLamps;
      if (part.Name() == "Body") shapes.insert({int(std::lround(size.y * 100)), int(std::lround(size.z * 100))});
    }
    EXPECT_EQ(brake, 3) << "two brake lights and the high one";
    EXPECT_EQ(left, 2) << "front and rear indicators on the left";
    EXPECT_EQ(right, 2) << "front and rear indicators on the right";
  }
  EXPECT_GE(shapes.size(), 4u) << "the buses share their bodies' shapes";
}

TEST(PlayScene, StoredChoiceNamingNoLevelBuildsNoLevelContent) {
  const std::pair<int, int> cases[] = {{0, 1}, {4, 1}, {1, 0}, {1, 16}, {2, 27}, {3, 11}, {-1, -1}};
  for (const auto& [mode, level] : cases) {
    SCOPED_TRACE("mode " + std::to_string(mode) + " level " + std::to_string(level));
    PlayWorld w(mode, level, 0, /*frames=*/0);  // look before the controller's Start
    PlayerHandler_VX* h = w.Handler();
    ASSERT_NE(h, nullptr);
    for (const auto* roots : {&h->LevelThings, &h->ParkingThings, &h->ImpossibleThings})
      for (fs::SceneObject root : *roots) EXPECT_EQ(root.ChildCount(), 0u) << root.Name();
    EXPECT_EQ(h->LevelThings.size(), size_t(scenes::kCityLevels));
    w.f.Step(2);
    EXPECT_EQ(w.f.engine().ActiveSceneIndex(), 1);  // back to the menu
  }
}

// A keyboard player who pauses and presses Enter goes on driving: the keys
// start on Resume even while the panel is still sliding in, when Restart
// is the button nearest the middle of the screen.
TEST(PlayScene, KeysStartOnThePausePanelsResumeWhileItSlidesIn) {
  PlayWorld w(2, 1);
  PlayerHandler_VX* h = w.Handler();
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(w.Click("StoryLineBtn"));
  w.f.Step(30);
  h->CanvasCBTn.SetActive(true);
  fs::UiFrame ui{w.f.engine()};
  fs::NullUiPainter painter;
  fs::InputState input;
  input.widthPx = 1280;
  input.heightPx = 720;
  ui.SetNavigation(true);
  auto frame = [&] {
    ui.SetInput(input, {1280, 720});
    w.f.Step();
    input.keys.ClearEdges();
    ui.Drawn(painter.Draw(ui.Compose({1280, 720}), input));
  };
  auto tap = [&](fs::Key key) {
    input.keys.Set(static_cast<std::size_t>(key), true);
    frame();
    input.keys.Set(static_cast<std::size_t>(key), false);
    frame();
  };
  ASSERT_TRUE(w.Click("PauseBtn"));
  frame();
  ASSERT_TRUE(h->PausePanel_VX.ActiveSelf());
  tap(fs::Key::Down);
  fs::SceneObject focused = w.f.engine().Handle(ui.FocusedObject());
  ASSERT_TRUE(focused.IsAlive());
  EXPECT_EQ(focused.Name(), "ResumeBtn");
  tap(fs::Key::Enter);
  EXPECT_FALSE(h->PausePanel_VX.ActiveSelf()) << "Enter resumed the level";
  EXPECT_EQ(w.f.engine().TimeScale(), 1.0);
}

TEST(PlayScene, ButtonsReachTheirHandlers) {
  PlayWorld w(1, 1);
  PlayerHandler_VX* h = w.Handler();
  ASSERT_NE(h, nullptr);
  fs::SceneObject bus = h->Bus();

  // Pause and resume: with ads removed the pause panel follows at once.
  h->CanvasCBTn.SetActive(true);
  ASSERT_TRUE(w.Click("PauseBtn"));
  w.f.Step(2);
  EXPECT_TRUE(h->PausePanel_VX.ActiveSelf());
  EXPECT_EQ(w.f.engine().TimeScale(), 0.0);
  ASSERT_TRUE(w.Click("ResumeBtn"));
  EXPECT_FALSE(h->PausePanel_VX.ActiveSelf());
  EXPECT_EQ(w.f.engine().TimeScale(), 1.0);

  // The indicator buttons light the bus in play.
  bus.SetActive(true);
  w.f.Step(1);
  auto* p = bus.GetComponent<Player_VX>();
  ASSERT_TRUE(w.Click("LIndicator"));
  EXPECT_TRUE(p->LI.ActiveSelf());

  // A driver button plays that driver's scene.
  h->driverbtn.SetActive(true);
  ASSERT_TRUE(w.Click("Driver2"));
  EXPECT_TRUE(h->CutsceneLvl1[1].ActiveSelf());
  EXPECT_TRUE(h->Drivers[1].GetComponent<fs::Animator>()->Enabled());

  // Dismissing the double-coins offer shows the panel's body; next moves on.
  h->CompleteP.SetActive(true);
  h->Rewardbtn.SetActive(true);
  ASSERT_TRUE(h->Rewardbtn.Find("NoThanksBtn").GetComponent<fs::Button>()->Click());
  EXPECT_FALSE(h->Rewardbtn.ActiveSelf());
  EXPECT_TRUE(h->CompleteBg.ActiveSelf());
  ASSERT_TRUE(w.Click("Nextbtn"));
  EXPECT_EQ(w.prefs.GetInt(prefs::kSelectedLevel, 0), 2);

  // Home leaves for the menu.
  ASSERT_TRUE(h->CompleteBg.Find("HomeBtn").GetComponent<fs::Button>()->Click());
  w.f.Step(1);
  EXPECT_EQ(w.f.engine().ActiveSceneIndex(), 1);
}

TEST(PlayScene, IndicatorArrowsBlinkOnlyWhileTheirSideIsOn) {
  PlayWorld w(1, 3);
  w.f.engine().SetFramesDrawn(true);  // the arrows are lit only where frames are drawn
  PlayerHandler_VX* h = w.Handler();
  ASSERT_NE(h, nullptr);
  h->Bus().SetActive(true);
  h->CanvasCBTn.SetActive(true);
  w.f.Step(1);
  auto colour = [&](const char* arrow) { return w.f.engine().Find(arrow).GetComponent<fs::Text>()->color; };
  EXPECT_EQ(colour("LIndicatorText"), scenes::IndicatorLamps::kOff);
  ASSERT_TRUE(w.Click("LIndicator"));
  std::set<std::string> left, right;
  auto name = [](fs::Color c) {
    return c == scenes::IndicatorLamps::kLit ? "lit" : c == scenes::IndicatorLamps::kDark ? "dark" : "off";
  };
  // Two blinks' worth of frames.
  for (int i = 0; i < 2 * 60; ++i) {
    w.f.Step(1);
    left.insert(name(colour("LIndicatorText")));
    right.insert(name(colour("RIndicatorText")));
  }
  EXPECT_EQ(left, (std::set<std::string>{"dark", "lit"}));
  EXPECT_EQ(right, std::set<std::string>{"off"});
  ASSERT_TRUE(w.Click("LIndicator"));
  w.f.Step(1);
  EXPECT_EQ(colour("LIndicatorText"), scenes::IndicatorLamps::kOff) << "switched off again";
}

TEST(PlayScene, PanelsStandInTheMiddle) {
  PlayWorld w(1, 3);
  for (const fs::Vec2 canvas : {fs::Vec2{1280, 720}, fs::Vec2{1280, 750}, fs::Vec2{1706.67f, 720}})
    for (const char* name : {"VXInstructionPanel", "PausePanel_VX", "SkipLevelbtn", "FailedBg", "Rewardbtn",
                             "CompleteBg", "NoAdPopUp", "CongratsPopUp"}) {
      const fs::Rect r = fs::CanvasRectOf(w.f.engine().FindIncludingHidden(name), canvas);
      EXPECT_NEAR(r.x + r.width / 2, canvas.x / 2, 0.5f) << name << " at " << canvas.x << "x" << canvas.y;
    }
}

// The HUD gives way to what covers the level, in the picture only: while
// the briefing types, the clock, the cone cards and Horn are not drawn
// though the level keeps them shown (its rules and trace see no change); in
// play they are; paused, Horn is drawn greyed and takes no press until the
// level resumes.
TEST(PlayScene, TheHudGivesWayToTheBriefingAndHornToThePause) {
  PlayWorld w(1, 3, 0, 30);
  PlayerHandler_VX* h = w.Handler();
  ASSERT_NE(h, nullptr);
  auto drawn = [&](const char* name) -> std::optional<fs::UiElement> {
    const fs::SceneUi ui = fs::CollectSceneUi(w.f.engine(), {1280, 720});
    const fs::ObjectId id = w.Find(name).Id();
    for (const fs::UiElement& e : ui.elements)
      if (e.object == id && e.kind != fs::UiElement::Kind::Text) return e;
    return std::nullopt;
  };
  auto horn = [&] { return w.Find("HornBtn").GetComponent<fs::Button>(); };
  const char* hud[] = {"Timer", "HornBtn", "VX_cards1"};

  ASSERT_TRUE(h->VXInstructionPanel.ActiveInHierarchy());
  EXPECT_TRUE(h->CanvasCBTn1.ActiveInHierarchy()) << "the level's own state is left as it was";
  EXPECT_TRUE(drawn("StoryLineBtn"));
  for (const char* name : hud) EXPECT_FALSE(drawn(name)) << name << " is drawn over the briefing";

  ASSERT_TRUE(w.Click("StoryLineBtn"));
  for (int i = 0; i < 1500 && !w.Find("Accelerate").ActiveInHierarchy(); ++i) w.f.Step(1);
  ASSERT_TRUE(w.Find("Accelerate").ActiveInHierarchy()) << "the level is not in play";
  w.f.Step(1);
  for (const char* name : hud) EXPECT_TRUE(drawn(name)) << name << " is not drawn in play";
  ASSERT_TRUE(drawn("HornBtn"));
  EXPECT_TRUE(drawn("HornBtn")->interactable);

  ASSERT_TRUE(w.Click("PauseBtn"));
  w.f.Step(2);
  ASSERT_TRUE(h->PausePanel_VX.ActiveSelf());
  ASSERT_TRUE(drawn("HornBtn")) << "Horn stays in sight beside the pause panel";
  EXPECT_FALSE(drawn("HornBtn")->interactable) << "Horn is not greyed beside the pause panel";
  EXPECT_FALSE(horn()->Click()) << "Horn sounds while the level is paused";

  ASSERT_TRUE(w.Click("ResumeBtn"));
  w.f.Step(1);
  EXPECT_TRUE(horn()->interactable) << "Horn stays greyed after the level resumed";
}
