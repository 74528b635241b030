#pragma once
// What moves in the level's non-driven scenes, so that none of them is a
// still picture: the fly-over of the impossible track's intro (its camera
// glides along the track from the finish back to the start, where the bus
// then appears, while the dialogue box tells the player what is coming), and
// the driver scene of city level 1 (the chosen driver walks to the bus, the
// bus takes the passengers down the street to the end of the line, the
// camera follows and a caption says what happens).
//
// Both only move drawn objects and change texts: the controller's own
// timing (33 s, 35 s, what it shows and hides) is untouched, and nothing here
// reaches physics or the trace. They count game time, so a pause holds them
// as it holds the controller's waits, and start again from the beginning
// each time their object is shown.

#include <string>
#include <string_view>
#include <vector>

#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"

namespace scenes {

// The point `metres` along the polyline `path` (clamped to its ends).
fs::Vec3 PointAlong(const std::vector<fs::Vec3>& path, float metres);
// The polyline's length in metres.
float PathLength(const std::vector<fs::Vec3>& path);
// The rotation of a camera at `from` looking at `to` (no roll).
fs::Quat LookRotation(fs::Vec3 from, fs::Vec3 to);

// On the impossible track's intro camera.
class IntroFlyOver : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "IntroFlyOver"; }

  // The track's centre line, from where the fly-over starts (the finish) to
  // where it ends (the start).
  std::vector<fs::Vec3> path;
  float seconds = 33.0f;
  float heightM = 9.0f;
  float behindM = 14.0f;
  // The dialogue box and its text; the lines follow one another over the
  // fly-over.
  fs::SceneObject dialogue;
  fs::Ref<fs::Text> dialogueText;
  std::vector<std::string> lines;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Where the camera stands and looks `elapsed` seconds into the fly-over.
  struct Shot {
    fs::Vec3 eye;
    fs::Vec3 target;
  };
  [[nodiscard]] Shot ShotAt(float elapsed) const;
  // The dialogue line shown `elapsed` seconds in ("" without lines).
  [[nodiscard]] std::string LineAt(float elapsed) const;

 private:
  void Place();
  float m_elapsed = 0;
};

// On each driver scene of city level 1 (the objects CutsceneLvl1).
class DriverSceneMotion : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "DriverSceneMotion"; }

  fs::SceneObject camera;  // the scene's camera, a child of its object
  fs::SceneObject driver;  // the chosen driver's figure
  // Its CSCENEV[SelectedVehicle] is the bus of the scene, which the driver
  // button puts at the stop.
  fs::Ref<PlayerHandler_VX> handler;
  // The street the bus takes from the stop to the end of the line.
  std::vector<fs::Vec3> route;
  fs::SceneObject caption;
  fs::Ref<fs::Text> captionText;
  std::string driverName = "The driver";
  float seconds = 35.0f;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The caption `elapsed` seconds into the scene.
  [[nodiscard]] std::string CaptionAt(float elapsed) const;

 private:
  void Place();
  fs::SceneObject Bus() const;
  float m_elapsed = 0;
  fs::Vec3 m_driverStart;
  bool m_driverStartKept = false;
};

}  // namespace scenes
