#pragma once
// Autopilot: drives the player's bus along the level's route, as a careful
// player would, through the vehicle package's programmatic input.
//
// A fixed-step system rather than a behaviour: it belongs to no scene, so it
// lives for the whole run without a persistent object, and it runs in every
// physics step right after the physics system (install it after that), so it
// steers from the pose the step has just produced and its input acts in the
// next step. It stands still with the physics whenever the time scale is 0.
//
// Each step, while the engine's AutopilotSwitch is on and the registry's
// current vehicle is a VehicleDrive whose object is shown:
//  - the bus's place on the route is the nearest point to its centre among
//    the legs just ahead of where it was; it never moves backwards, and a
//    waypoint it passed to the side counts as passed;
//  - steering is pure pursuit from the rear axle to a point ahead on the
//    route, the look-ahead growing with speed;
//  - speed follows the route's profile (waypoint speeds, corners and braking
//    ahead, see AutopilotRoute) with the throttle, and the foot brake when too
//    fast; it halts on each stop (a speed-0 waypoint), stands a moment, then
//    drives on, and at the last waypoint it halts and holds the brake;
//  - while the bus's body is kinematic (drawn onto the stop or the goal) or its
//    engine is stopped or its fuel cut, it gives a neutral input and waits;
//  - a stretch of `reverse` waypoints (after a halt) it drives backing up,
//    steering the rear axle onto the route, into a bay as a driver does;
//  - it stands before a red light (and an amber one it can stop for) and
//    behind a car in its path, when the level has traffic;
//  - when it wants to move but the bus has stood still for `stuckSeconds`, it
//    drives the other way for `reverseSeconds` with the wheels turned the
//    other way, then tries again.
// With the switch's `careless` set it drives as a careless player: the same
// route and steering, but with the speed profile off, full throttle and
// braking only (late and hard) for the halts.
// When the switch is off (or missing) it clears the programmatic input it set,
// once, and leaves the controls to the player. With no route or no vehicle it
// sets nothing.
//
// The route comes from SetRoute / UseLevel (the play scene's builder or the
// app, when the level starts), or from a route source asked whenever a new
// player vehicle appears (a new scene), see level_route_source.h.
//
// Ownership: one per engine, not owned by it; it must outlive the engine
// (declare it first), like the physics system. Main thread only.

#include <functional>
#include <optional>
#include <vector>

#include "autopilot/autopilot_route.h"
#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_input.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/level_data.h"

namespace fs {

class VehicleDrive;
class VehicleControls;

struct AutopilotSettings {
  // Wheelbase and steering angles here are replaced by the bus's own tuning.
  RouteLimits limits;
  float lookAheadMinM = 4.0f;      // at rest, for a bus of scale 1
  float lookAheadSeconds = 0.8f;   // added per m/s of speed
  float lookAheadMaxM = 16.0f;
  float creepMps = 1.0f;           // slowest approach to a stop
  float stopToleranceM = 0.4f;     // this close to a stop counts as on it
  float standAtStopSeconds = 0.5f;
  float searchWindowM = 25.0f;     // how far ahead the nearest point is looked for
  float stuckSeconds = 3.0f;
  float reverseSeconds = 1.5f;
  // The careless driver's braking for a halt: late, near the bus's hardest.
  float carelessBrakeMps2 = 5.0f;
};

enum class AutopilotState {
  Off,        // the switch is off
  Idle,       // no route or no player vehicle
  Held,       // the body is kinematic or the engine cannot drive
  Driving,
  Halting,    // standing on a stop before driving on
  Waiting,    // standing for a red light or a car ahead
  Reversing,  // backing out of being stuck
  Arrived,    // on the last waypoint, brake held
};

struct AutopilotRouteRequest {
  std::vector<scenes::Waypoint> waypoints;
  Mat4 levelToWorld;
  float busScale = 1.0f;
};
// Asked for the route when a new player vehicle appears; nullopt keeps none.
using AutopilotRouteSource = std::function<std::optional<AutopilotRouteRequest>(Engine&)>;

class Autopilot final : public FixedStepSystem {
 public:
  explicit Autopilot(const AutopilotSettings& settings = {});
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // Registers as a fixed-step system and as the engine's Autopilot service.
  // Once, after the physics system's Install.
  void Install(Engine& engine);

  // The route to follow from now on, in the level's frame placed by
  // `levelToWorld`. `busScale` is the bus's drawn size (parking buses are
  // smaller); it shortens the least look-ahead. Starts again from the nearest
  // point of the new route.
  void SetRoute(const std::vector<scenes::Waypoint>& waypoints, const Mat4& levelToWorld = Mat4::Identity(),
                float busScale = 1.0f);
  void UseLevel(const scenes::Level& level, float busScale = 1.0f) { SetRoute(level.route, Mat4::Identity(), busScale); }
  void ClearRoute();
  void SetRouteSource(AutopilotRouteSource source) { m_source = std::move(source); }

  // FixedStepSystem
  void FixedStep(float dtSeconds) override;

  AutopilotState State() const { return m_state; }
  const AutopilotRoute& Route() const { return m_route; }
  // Metres along the route of the bus's centre, as far as it has got.
  float ProgressM() const { return m_progressM; }
  // Stops (speed-0 waypoints, the last one included) stood on so far.
  int StopsReached() const { return m_stopsReached; }
  int Reversals() const { return m_reversals; }
  const VehicleInput& LastInput() const { return m_lastInput; }

 private:
  void OnVehicleChanged(VehicleDrive* drive);
  void RebuildRoute();
  void Drive(VehicleDrive& drive, float dt, bool careless);
  float PursuitSteer(VehicleDrive& drive, float speedMps, bool reverse) const;
  float SpeedControl(float targetMps, float speedMps, float dt, VehicleInput& input);
  void Apply(VehicleControls& controls, const VehicleInput& input);
  void Release(VehicleControls* controls);
  void ResetProgress();

  AutopilotSettings m_settings;
  Engine* m_engine = nullptr;
  AutopilotRouteSource m_source;
  std::optional<AutopilotRouteRequest> m_request;
  AutopilotRoute m_route;
  VehicleHandle m_vehicle;
  // From the bus's tuning: the rear axle's place along the body, and the wheelbase.
  float m_rearAxleZ = -3.4f;
  float m_wheelbaseM = 7.2f;

  AutopilotState m_state = AutopilotState::Off;
  bool m_engaged = false;  // we set the programmatic input and have not cleared it
  bool m_located = false;
  float m_progressM = 0;
  size_t m_firstPoint = 0;  // points before it (and the stops among them) are done
  float m_standSeconds = 0;
  float m_stuckSeconds = 0;
  float m_reverseLeftSeconds = 0;
  float m_speedIntegral = 0;
  bool m_stoppingForSignal = false;  // the last hold was a signal's
  int m_stopsReached = 0;
  int m_reversals = 0;
  VehicleInput m_lastInput;
};

}  // namespace fs
