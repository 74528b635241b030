// The level scene: the controller and its settings from the data, the
// cameras, environments and cutscene objects; levels, user interface and
// buses come from the other play_scene_*.cpp files.

#include "scenes/play_scene.h"

#include <cmath>

#include "platform/engine/animator.h"
#include "platform/engine/physics_components.h"
#include "platform/prefs/prefs_store.h"
#include "scenes/bus_camera_rig.h"
#include "scenes/contact_shadow.h"
#include "scenes/cutscene_motion.h"
#include "scenes/model_instance.h"
#include "scenes/people_motion.h"
#include "scenes/play_scene_parts.h"
#include "state/prefs_keys.h"

namespace scenes {

namespace {

using play::PlayBuild;

constexpr float kRadToDeg = 57.29578f;

fs::Quat LookFrom(fs::Vec3 from, fs::Vec3 to) {
  const fs::Vec3 d = to - from;
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  return fs::Quat::Euler({std::atan2(-d.y, flat) * kRadToDeg, std::atan2(d.x, d.z) * kRadToDeg, 0});
}

// The stored choice, kept only when it names a level of the data.
void ReadChoice(PlayBuild& build) {
  fs::PrefsStore& prefs = build.engine.Prefs();
  const int mode = prefs.GetInt(prefs::kCurrentModeQZ, 0);
  const int level = prefs.GetInt(prefs::kSelectedLevel, 0);
  const LevelSet* set = build.data.ForMode(mode);
  const Level* found = set ? set->Find(level) : nullptr;
  if (!found) return;
  build.mode = mode;
  build.levelNumber = level;
  build.level = found;
}

void FillLevelSettings(PlayBuild& build) {
  PlayerHandler_VX& h = *build.handler;
  const GameData& data = build.data;
  for (const Level& level : data.city.levels) {
    h.DescriptionLevels.push_back(level.description);
    h.timeLevels.push_back(level.timeLimitSeconds.value_or(0));
    h.CutSceneVX_T.push_back(level.intro ? level.intro->seconds : 0);
  }
  for (const Level& level : data.parking.levels) {
    h.DescriptionParking.push_back(level.description);
    h.timeLevelsP.push_back(level.timeLimitSeconds.value_or(0));
    h.CutSceneVX_TP.push_back(level.intro ? level.intro->seconds : 0);
  }
  for (const Level& level : data.impossible.levels) h.ImPDescriptionLevels.push_back(level.description);
  h.T_InstructionTextSpeed = data.settings.instructionTextSpeedSeconds;
  // The driver scene completes city level 1.
  if (const Level* first = data.city.Find(1)) h.CollectCoins = first->collectCoins;
}

// Intro cameras of every level (a level without an intro gets a camera over
// its start, never shown), the impossible track's shared camera.
void BuildIntroCameras(PlayBuild& build) {
  fs::Engine& e = build.engine;
  PlayerHandler_VX& h = *build.handler;
  fs::SceneObject holder = e.CreateObject("IntroCameras", build.world);
  auto cameras = [&](const LevelSet& set, const char* field) {
    std::vector<fs::SceneObject> out;
    for (const Level& level : set.levels) {
      const CameraShot fallback{level.start.position + fs::Vec3{0, 20, -20}, level.start.position};
      out.push_back(play::MakeShotCamera(e, holder, play::Numbered(field, level.number),
                                         ClearShot(level, level.intro ? level.intro->camera : fallback)));
    }
    return out;
  };
  h.CUTSCENECAMLevels = cameras(build.data.city, "CUTSCENECAMLevels");
  h.CUTSCENECAMParking = cameras(build.data.parking, "CUTSCENECAMParking");
  const CameraShot shared = build.data.impossible.sharedIntroCamera.value_or(CameraShot{{0, 60, -60}, {0, 30, 40}});
  h.CUTSCENECAMImpossible = play::MakeShotCamera(e, holder, "CUTSCENECAMImpossible", shared);
  // The one camera of the mode flies over the track of the level played,
  // start to finish, at its 33 s (the user interface adds the dialogue).
  if (build.mode == prefs::kModeImpossible && build.level && !build.level->road.empty()) {
    auto* fly = h.CUTSCENECAMImpossible.AddComponent<IntroFlyOver>();
    fly->path.push_back(build.level->road.front().from);
    for (const RoadSegment& segment : build.level->road) fly->path.push_back(segment.to);
  }
}

// The street city level 1's bus takes from its stop to the end of the line:
// the route's waypoints from the stop on, at the bus's ride height.
std::vector<fs::Vec3> StreetFromTheStop(const Level& level) {
  std::vector<fs::Vec3> street;
  bool fromStop = !level.stop;
  for (const Waypoint& point : level.route) {
    if (!fromStop && point.mark == "stop") fromStop = true;
    if (fromStop) street.push_back(point.position + fs::Vec3{0, play::kRideHeightM, 0});
    if (fromStop && point.mark == "goal") break;
  }
  if (level.stop && !street.empty()) street.front() = level.stop->zone.position + fs::Vec3{0, play::kRideHeightM, 0};
  return street;
}

// The driver choice of city level 1: three driver scenes, each a camera on
// its driver at the spot where the bus copy (CSCENEV) is put.
void BuildDriverScenes(PlayBuild& build) {
  fs::Engine& e = build.engine;
  PlayerHandler_VX& h = *build.handler;
  const Level* first = build.data.city.Find(1);
  fs::Vec3 spot = first ? first->start.position : fs::Vec3{};
  if (first && first->stop) spot = first->stop->zone.position;
  fs::SceneObject holder = e.CreateObject("DriverScenes", build.world);
  fs::SceneObject pos = e.CreateObject("CutscenePosV1", holder);
  pos.SetPosition(spot + fs::Vec3{0, play::kRideHeightM, 0});
  h.CutscenePosV = {pos};
  constexpr fs::Color kShirts[3] = {{0.85f, 0.25f, 0.2f, 1}, {0.25f, 0.5f, 0.9f, 1}, {0.3f, 0.75f, 0.35f, 1}};
  for (int i = 0; i < 3; ++i) {
    fs::SceneObject scene = e.CreateObject(play::Numbered("CutsceneLvl1", i + 1), holder);
    scene.SetActive(false);
    play::MakeShotCamera(e, scene, "Camera", CameraShot{spot + fs::Vec3{6, 4, -8}, spot + fs::Vec3{0, 1.5f, 0}})
        .SetActive(true);
    // On the pavement by the stop, a few steps from the bus's door.
    fs::SceneObject driver = play::MakeFigure(e, scene, play::Numbered("Drivers", i + 1), spot + fs::Vec3{6, 0, 7},
                                              kShirts[i], build.data.Model("person"));
    // Facing the camera of the driver scene.
    driver.SetRotation(fs::Quat::Euler({0, 150, 0}));
    auto* animator = driver.AddComponent<fs::Animator>();
    animator->AddState({"Idle", 0, "", {}});
    animator->AddState({"Wave", 0, "", {}});
    animator->AddTransition({"Idle", "Wave", "Wave", true});
    animator->SetEnabled(false);  // the driver button turns it on
    driver.AddComponent<PersonWalk>();  // swings its limbs as it walks to the bus
    // The scene moves: the driver to the bus, the bus down the street.
    auto* motion = scene.AddComponent<DriverSceneMotion>();
    motion->camera = scene.Find("Camera");
    motion->driver = driver;
    motion->handler = build.handler;
    motion->driverName = play::Numbered("Driver ", i + 1);
    if (first) motion->route = StreetFromTheStop(*first);
    h.CutsceneLvl1.push_back(scene);
    h.Drivers.push_back(driver);
  }
}

void BuildEnvironments(PlayBuild& build) {
  fs::Engine& e = build.engine;
  PlayerHandler_VX& h = *build.handler;
  // Beyond the level grounds: fields for the city and the car park, a deep
  // valley under the raised tracks. Shown by the controller by mode.
  h.ENV = e.CreateObject("ENV", build.world);
  h.ENV.SetActive(false);
  play::MakeShape(e, h.ENV, "Fields", fs::MeshKind::Plane, {0, -0.05f, 0}, {3000, 1, 3000}, {0.36f, 0.55f, 0.3f, 1});
  h.IMPENV = e.CreateObject("IMPENV", build.world);
  h.IMPENV.SetActive(false);
  // Deep water to the horizon, round the level's own valley.
  play::MakeShape(e, h.IMPENV, "Valley", fs::MeshKind::Plane, {0, -6, 0}, {3000, 1, 3000}, {0.13f, 0.32f, 0.5f, 1});
}

}  // namespace

namespace play {

std::string Numbered(std::string prefix, int n) {
  prefix += std::to_string(n);
  return prefix;
}

fs::SceneObject MakeShape(fs::Engine& engine, fs::SceneObject parent, std::string name, fs::MeshKind kind,
                          fs::Vec3 centre, fs::Vec3 size, fs::Color color, float yawDegrees) {
  fs::SceneObject o = engine.CreateObject(std::move(name), parent);
  o.SetPosition(parent.IsAlive() ? parent.Position() + parent.Rotation().Rotate(centre) : centre);
  o.SetRotation(parent.IsAlive() ? parent.Rotation() * fs::Quat::Euler({0, yawDegrees, 0})
                                 : fs::Quat::Euler({0, yawDegrees, 0}));
  o.SetLocalScale(size);
  auto* renderer = o.AddComponent<fs::MeshRenderer>();
  renderer->mesh = kind;
  renderer->material->color = color;
  return o;
}

fs::SceneObject MakeFigure(fs::Engine& e, fs::SceneObject parent, std::string name, fs::Vec3 at, fs::Color shirt,
                           const fs::Model* person, bool onTheGround) {
  constexpr fs::Color kTrousers[] = {{0.2f, 0.25f, 0.4f, 1}, {0.3f, 0.3f, 0.32f, 1}, {0.45f, 0.35f, 0.25f, 1},
                                     {0.15f, 0.15f, 0.17f, 1}, {0.55f, 0.5f, 0.42f, 1}};
  constexpr fs::Color kSkin[] = {{1, 1, 1, 1}, {0.85f, 0.72f, 0.62f, 1}, {0.62f, 0.46f, 0.36f, 1},
                                 {0.45f, 0.32f, 0.25f, 1}};
  const std::size_t h = std::hash<std::string>{}(name);
  fs::SceneObject figure = e.CreateObject(std::move(name), parent);
  figure.SetPosition(at);
  if (person) {
    ModelLook look;
    look.tints = {{"Shirt", shirt}, {"ArmL", shirt}, {"ArmR", shirt}, {"LegL", kTrousers[h % 5]},
                  {"LegR", kTrousers[h % 5]}, {"Head", kSkin[(h / 5) % 4]}};
    InstantiateModel(e, figure, *person, look);
  } else {
    play::MakeShape(e, figure, "Body", fs::MeshKind::Cylinder, {0, 0.8f, 0}, {0.5f, 1.6f, 0.5f}, shirt);
    play::MakeShape(e, figure, "Head", fs::MeshKind::Sphere, {0, 1.85f, 0}, {0.4f, 0.4f, 0.4f},
                    {0.92f, 0.76f, 0.62f, 1});
  }
  if (onTheGround) AddContactShadow(e, figure, {}, 1.0f, 1.0f, 0.45f);
  return figure;
}

fs::SceneObject MakeSolid(fs::Engine& engine, fs::SceneObject parent, std::string name, fs::Vec3 centre,
                          fs::Vec3 size, fs::Color color, float yawDegrees) {
  fs::SceneObject o = MakeShape(engine, parent, std::move(name), fs::MeshKind::Box, centre, size, color, yawDegrees);
  o.AddComponent<fs::Collider>();  // unit box, sized by the object's scale
  return o;
}

fs::SceneObject MakeShotCamera(fs::Engine& engine, fs::SceneObject parent, std::string name, const CameraShot& shot) {
  fs::SceneObject o = engine.CreateObject(std::move(name), parent);
  o.SetPosition(shot.position);
  o.SetRotation(LookFrom(shot.position, shot.lookAt));
  o.AddComponent<fs::Camera>()->farClipPlane = 2000;
  o.SetActive(false);
  return o;
}

}  // namespace play

void BuildPlayScene(fs::Engine& engine, const GameData& data) {
  PlayBuild build{engine, data};
  ReadChoice(build);

  build.world = engine.CreateObject("World");
  fs::SceneObject sun = engine.CreateObject("Directionlight", build.world);
  sun.SetEulerAngles({50, -30, 0});
  build.sun = sun.AddComponent<fs::Light>();
  engine.GetRenderSettings() = fs::RenderSettings{};

  fs::SceneObject controller = engine.CreateObject("PlayerHandler_VX");
  build.handler = controller.AddComponent<PlayerHandler_VX>();
  FillLevelSettings(build);

  PlayerHandler_VX& h = *build.handler;
  h.BUSCam = engine.CreateObject("BUSCam", build.world);
  h.BUSCam.SetActive(false);
  h.BUSCam.AddComponent<BusCameraRig>()->handler = build.handler;
  engine.CreateObject("Camera", h.BUSCam).AddComponent<fs::Camera>();
  // Until a bus is in play the rig stands where it will first look from:
  // behind the start pose of the chosen level.
  if (build.level) {
    const Pose& start = build.level->start;
    const CameraPlacement first =
        BusCameraRig::Place(CameraView::Chase, start.position, start.yawDegrees, start.yawDegrees, 0);
    h.BUSCam.SetPosition(first.eye);
    h.BUSCam.SetRotation(LookFrom(first.eye, first.target));
  }

  BuildEnvironments(build);
  BuildIntroCameras(build);
  BuildDriverScenes(build);
  play::BuildLevels(build);
  play::BuildPlayUi(build);
  play::BuildTraffic(build);
  play::BuildBuses(build);
  play::BuildTownLook(build);
}

}  // namespace scenes
