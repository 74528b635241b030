#pragma once
// The pieces of the level scene builder (play_scene*.cpp), which share one
// record of what has been made so far. Internal to the scenes module.

#include <string>
#include <vector>

#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"
#include "platform/engine/render_components.h"
#include "scenes/data_loader.h"
#include "scenes/shot_placement.h"

namespace scenes::play {

// The bus's origin rests this far above the road on its wheels; level poses
// are road heights.
inline constexpr float kRideHeightM = 0.3f;

struct PlayBuild {
  fs::Engine& engine;
  const GameData& data;
  // The stored choice, or 0 when it names no level; `level` is then null.
  int mode = 0;
  int levelNumber = 0;
  const Level* level = nullptr;
  PlayerHandler_VX* handler = nullptr;
  fs::SceneObject world;  // root of the 3D content
  fs::Ref<fs::Light> sun;

  // Made with the levels, for the buses (indexed by level − 1 of the
  // selected mode, one entry per level of that mode).
  std::vector<fs::SceneObject> endMarkers;       // ENDP
  std::vector<fs::SceneObject> endCutscenes;     // End_CutScene
  std::vector<float> endCutsceneSeconds;         // CutSceneC
  std::vector<fs::SceneObject> passengerGroups;  // PassngrsStudent
  std::vector<float> walkSeconds;                // PassngerWalk_T
  std::vector<fs::SceneObject> afterArrows;      // AftrArrows of the selected level
  std::vector<fs::SceneObject> endObjects;       // endP of the selected level
  fs::SceneObject zoo;                           // Zoo
  fs::SceneObject scenery;                       // the selected level's part of the environment

  // Made with the user interface, for the buses.
  fs::SceneObject timer;     // Timer
  fs::SceneObject controls;  // Cntrolbtn
  std::vector<fs::SceneObject> cards;  // VX_cards
};

// play_scene_level.cpp: every level root of the three modes (with the
// controller's level arrays and start poses) and the selected level's content.
void BuildLevels(PlayBuild& build);
// play_scene_ui.cpp: panels, texts and buttons of the level.
void BuildPlayUi(PlayBuild& build);
// play_scene_traffic.cpp: the selected level's signals and cars, after the
// levels and the user interface.
void BuildTraffic(PlayBuild& build);
// play_scene_weather.cpp: the selected level's light and weather, after
// everything else (it lights the buses' and cars' lamps).
void BuildTownLook(PlayBuild& build);
// play_scene_buses.cpp: Bus1..Bus6 and their cutscene copies.
void BuildBuses(PlayBuild& build);

// A shape of the given size, centred at `centre` (local to `parent`).
fs::SceneObject MakeShape(fs::Engine& engine, fs::SceneObject parent, std::string name, fs::MeshKind kind,
                          fs::Vec3 centre, fs::Vec3 size, fs::Color color, float yawDegrees = 0);
// A solid box: a shape with a static collider of the same size.
fs::SceneObject MakeSolid(fs::Engine& engine, fs::SceneObject parent, std::string name, fs::Vec3 centre,
                          fs::Vec3 size, fs::Color color, float yawDegrees = 0);
// A hidden camera at `shot`, looking at its target.
fs::SceneObject MakeShotCamera(fs::Engine& engine, fs::SceneObject parent, std::string name,
                               const CameraShot& shot);
// A standing figure with its feet at `at`, facing +z: the person model
// (its shirt tinted) when there is one, else a body and a head; with a
// contact shadow at its feet unless it is not standing on the ground.
fs::SceneObject MakeFigure(fs::Engine& engine, fs::SceneObject parent, std::string name, fs::Vec3 at,
                           fs::Color shirt, const fs::Model* person = nullptr, bool onTheGround = true);
// "prefix<n>", the naming of array elements: element i is prefix<i + 1>.
std::string Numbered(std::string prefix, int n);

}  // namespace scenes::play
