#pragma once
// The typed content of one level and of a mode's level file, as the loader
// hands it to the scene builders and the autopilot.
//
// Units and frames: metres, y up, degrees about +y for yaw; a bus at yaw 0
// faces +z. A Box stands on `position`, the centre of its bottom face, so a
// zone's transform is where the bus stands in it (the bus is drawn onto the
// stop's and the goal's transforms). Pose heights are road surface heights;
// builders add the bus's ride height.

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "traffic/traffic_plan.h"
#include "weather/town_look.h"

namespace scenes {

enum class Mode { City = 1, Parking = 2, Impossible = 3 };

inline constexpr int kCityLevels = 15;
inline constexpr int kParkingLevels = 26;
inline constexpr int kImpossibleLevels = 10;
int LevelCount(Mode mode);

// Length of an impossible-track intro cutscene; the same for every level, so
// the level file does not carry it.
inline constexpr float kImpossibleIntroSeconds = 33.0f;

struct Pose {
  fs::Vec3 position;
  float yawDegrees = 0;
  fs::Quat Rotation() const;
  fs::Vec3 Forward() const;
};

struct Box {
  fs::Vec3 position;  // centre of the bottom face
  fs::Vec3 size;      // width (local x), height (y), length (local z)
  float yawDegrees = 0;

  fs::Vec3 Centre() const { return position + fs::Vec3{0, size.y / 2, 0}; }
  // Whether p lies inside the box's footprint, shrunk by `margin` on every side.
  bool ContainsXZ(fs::Vec3 p, float margin = 0) const;
  bool Contains(fs::Vec3 p, float margin = 0) const;
};

// A strip of road or raised track. It covers the rectangle from `from` to `to`,
// `width` wide, extended by half its width past both ends so that the joints of
// consecutive segments are closed at corners.
struct RoadSegment {
  fs::Vec3 from;
  fs::Vec3 to;
  float widthM = 0;

  // Distance by which p's footprint position lies outside the strip's edges
  // (negative when inside: minus the clearance to the nearest edge).
  float OutsideBy(fs::Vec3 p) const;
  // Surface height of the strip at p's footprint position.
  float HeightAt(fs::Vec3 p) const;
};

struct CameraShot {
  fs::Vec3 position;
  fs::Vec3 lookAt;
};

// One autopilot waypoint: where the bus's centre should pass and how fast.
// Marks name the waypoints at checkpoints ("CP1"...), the stop and the goal.
// A `reverse` waypoint is reached backing up (reversing into a bay); the bus
// changes direction only where it stands, so the waypoint before a change of
// direction is a halt (speed 0).
struct Waypoint {
  fs::Vec3 position;
  float speedMps = 0;
  std::string mark;
  bool reverse = false;
};

// A tagged trigger zone without further props: "png" (fail) or "plane" (stay inside).
struct Zone {
  std::string tag;
  Box box;
};

// The passenger stop: its "PickupPoint" zone, the waiting passengers and the
// boarding time (PassngerWalk_T).
struct Stop {
  Box zone;
  std::vector<fs::Vec3> passengers;
  float passengerWalkSeconds = 0;
};

// The goal zone: tag "EndPoint" or "Finish".
struct Goal {
  std::string tag;
  Box zone;
};

// A row of guide arrows (one ArrowIndicator_VX); `afterBoarding` rows are the
// AftrArrows shown once the passengers are aboard.
struct ArrowGroup {
  Pose pose;
  int count = 0;
  float spacingM = 0;
  bool afterBoarding = false;
};

// An animal by the road (SoundAnimal_VX) and the trigger that shows it.
struct Animal {
  std::string kind;
  Pose pose;
  Box trigger;
};

// A car wash the route drives through, centred on `pose`.
struct CarWash {
  Pose pose;
  float lengthM = 0;
  float widthM = 0;
  float heightM = 0;
};

// A barrier across the road and its "Gate" trigger.
struct Gate {
  Pose pose;
  float widthM = 0;
  Box trigger;
};

// The door at the end point (the Zoo object) and its "EndPointGateTrigger".
struct ZooGate {
  Box trigger;
  Box door;
};

// Houses, trees, lamps, parked cars, track pillars: solid boxes of scenery.
struct Scenery {
  std::string kind;
  Box box;
};

struct Props {
  std::vector<ArrowGroup> arrows;
  std::vector<Animal> animals;
  std::vector<CarWash> carWashes;
  std::vector<Gate> gates;
  std::optional<ZooGate> zoo;
  std::vector<Scenery> scenery;
};

struct Cutscene {
  float seconds = 0;
  CameraShot camera;
};

struct Level {
  int number = 0;      // from 1 within its mode
  std::string name;    // L1..Ln: the level object's name in the saved keys
  std::string description;
  // timeLevels / timeLevelsP; none on impossible-track levels, which run no clock.
  std::optional<float> timeLimitSeconds;
  // The autopilot's time on this level in the real game, from the clock's
  // start to the goal: what a good driver can do (shown on the level panel).
  std::optional<float> parSeconds;
  // CutSceneVX_T / CutSceneVX_TP with its camera; none on impossible-track
  // levels, which share the mode's camera and kImpossibleIntroSeconds.
  std::optional<Cutscene> intro;
  Cutscene endCutscene;  // CutSceneC and the End_CutScene camera
  int collectCoins = 0;
  Pose start;            // LevelPOS / ParkingPOS / ImpossiblePOS
  Box area;              // the ground of the level; everything drivable lies inside
  std::vector<RoadSegment> road;
  std::vector<Box> checkpoints;  // "CP" zones in passing order
  std::optional<Stop> stop;
  std::optional<Goal> goal;      // none only where the stop wins the level
  std::vector<Zone> zones;
  std::vector<fs::Vec3> cones;   // tag "cones"
  Props props;
  std::vector<Waypoint> route;
  // What the level asks of the driver, in words ("slalom", "reverse bay",
  // "parallel", ...): said in the level report.
  std::vector<std::string> manoeuvres;
  // Signals, cars and their lanes; empty where the streets are quiet.
  traffic::TrafficPlan traffic;
  // The light and the weather it is driven in.
  weather::TimeOfDay timeOfDay = weather::TimeOfDay::Noon;
  weather::Weather weather = weather::Weather::Clear;

  // Summed length of the route's legs, in the ground plane.
  float RouteLengthM() const;
  // Seconds to drive the route at its waypoint speeds, taking the slower end
  // of every leg (a leg ending at speed 0 is driven at its start speed).
  float RouteSeconds() const;
  // Whether p lies on some road segment with `margin` to spare.
  bool OnRoad(fs::Vec3 p, float margin = 0) const;
  // How far the slab of `segment` (one of `road`) runs on past its end `end`:
  // half its width where it meets a segment at an angle, so that the joint is
  // closed at the outside of the corner, but only a little where the next
  // segment carries straight on. A long run-on over a neighbour that climbs or
  // falls would stand up from that neighbour's surface as a ledge.
  float RunOnM(const RoadSegment& segment, fs::Vec3 end) const;
};

struct LevelSet {
  Mode mode = Mode::City;
  std::string file;  // as given to the loader, for messages
  std::vector<Level> levels;
  // Impossible-track files: the shared start pose and intro camera.
  std::optional<Pose> sharedStart;
  std::optional<CameraShot> sharedIntroCamera;

  // Level by number from 1; null outside 1..count, never past the array.
  const Level* Find(int number) const;
};

}  // namespace scenes
