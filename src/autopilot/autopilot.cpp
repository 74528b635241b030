#include "autopilot/autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/physics_components.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_drive.h"
#include "state/autopilot_switch.h"
#include "traffic/traffic_ahead.h"
#include "traffic/traffic_director.h"

namespace fs {
namespace {

// How hard the bus may brake for a signal or a car: a signal turning amber
// is stopped for when that needs no more than kTrafficDecideMps2, and the
// approach to a car is planned a little harder so that the bus stands in
// time. A signal's is planned gentler than the decision: braking starts the
// moment the bus decides to stop, so it never drifts past the point where
// it still could (and runs the red it meant to stop for).
constexpr float kTrafficDecideMps2 = 2.0f;
constexpr float kTrafficPlanMps2 = 2.5f;
constexpr float kSignalPlanMps2 = 1.6f;
// Once it has decided to stop for a signal it keeps to it, braking harder
// if it must, rather than change its mind half-way and run the red.
constexpr float kSignalCommittedMps2 = 4.5f;
// Below this the bus counts as standing.
constexpr float kStandingMps = 0.25f;
// Farther than this from the route, the bus slows while it finds its way back.
constexpr float kOffRouteM = 2.0f;
constexpr float kOffRouteMps = 3.0f;

}  // namespace

Autopilot::Autopilot(const AutopilotSettings& settings) : m_settings(settings) {}

void Autopilot::Install(Engine& engine) {
  m_engine = &engine;
  engine.AddFixedStepSystem(this);
  engine.SetService<Autopilot>(this);
}

void Autopilot::SetRoute(const std::vector<scenes::Waypoint>& waypoints, const Mat4& levelToWorld, float busScale) {
  m_request = AutopilotRouteRequest{waypoints, levelToWorld, std::isfinite(busScale) && busScale > 0 ? busScale : 1.0f};
  RebuildRoute();
}

void Autopilot::ClearRoute() {
  m_request.reset();
  RebuildRoute();
}

void Autopilot::RebuildRoute() {
  RouteLimits limits = m_settings.limits;
  limits.wheelbaseM = m_wheelbaseM;
  m_route = m_request ? AutopilotRoute(m_request->waypoints, m_request->levelToWorld, limits) : AutopilotRoute();
  ResetProgress();
}

void Autopilot::ResetProgress() {
  m_located = false;
  m_progressM = 0;
  m_firstPoint = 0;
  m_standSeconds = 0;
  m_stuckSeconds = 0;
  m_reverseLeftSeconds = 0;
  m_speedIntegral = 0;
  m_stopsReached = 0;
}

void Autopilot::OnVehicleChanged(VehicleDrive* drive) {
  if (drive) {
    // The rear axle: the mean of the wheels that do not steer; the front: of those that do.
    float rear = 0, front = 0;
    int rears = 0, fronts = 0;
    for (const WheelDesc& w : drive->tuning.wheels) {
      if (w.steers) front += w.connectionPoint.z, ++fronts;
      else rear += w.connectionPoint.z, ++rears;
    }
    if (rears > 0 && fronts > 0 && front / float(fronts) > rear / float(rears)) {
      m_rearAxleZ = rear / float(rears);
      m_wheelbaseM = front / float(fronts) - m_rearAxleZ;
    }
    m_settings.limits.maxSteerDegrees = drive->tuning.maxSteerDegrees;
    m_settings.limits.maxSteerDegreesAtTopSpeed = drive->tuning.maxSteerDegreesAtTopSpeed;
    m_settings.limits.topSpeedMps = drive->tuning.maxSpeedMps;
  }
  if (m_source && drive) m_request = m_source(*m_engine);
  RebuildRoute();
}

void Autopilot::Apply(VehicleControls& controls, const VehicleInput& input) {
  controls.SetProgrammaticInput(input);
  m_lastInput = input;
  m_engaged = true;
}

void Autopilot::Release(VehicleControls* controls) {
  if (m_engaged && controls) controls->ClearProgrammaticInput();
  m_engaged = false;
  m_lastInput = {};
}

void Autopilot::FixedStep(float dt) {
  if (!m_engine) return;
  VehicleControls* controls = m_engine->Service<VehicleControls>();
  const AutopilotSwitch* on = m_engine->Service<AutopilotSwitch>();
  if (!controls || !on || !on->on) {
    Release(controls);
    m_state = AutopilotState::Off;
    return;
  }
  const VehicleRegistry* registry = m_engine->Service<VehicleRegistry>();
  const VehicleHandle handle = registry ? registry->CurrentHandle() : VehicleHandle{};
  auto* drive = registry ? dynamic_cast<VehicleDrive*>(registry->Current()) : nullptr;
  if (!(handle == m_vehicle)) {
    m_vehicle = handle;
    OnVehicleChanged(drive);
  }
  if (!drive || m_route.Empty() || !drive->Object().ActiveInHierarchy() || !drive->Controller()) {
    Release(controls);
    m_state = AutopilotState::Idle;
    return;
  }
  const PhysicsBody* body = drive->Object().GetComponent<PhysicsBody>();
  if ((body && body->IsKinematic()) || !drive->EngineRunning() || drive->FuelInput() <= 0.0f) {
    // The level moves the bus now (or it cannot drive): hands off the wheel
    // and pedals, and no stuck clock while waiting.
    Apply(*controls, VehicleInput{});
    m_state = AutopilotState::Held;
    m_stuckSeconds = 0;
    m_reverseLeftSeconds = 0;
    m_speedIntegral = 0;
    return;
  }
  Drive(*drive, dt, on->careless);
  Apply(*controls, m_lastInput);
}

float Autopilot::PursuitSteer(VehicleDrive& drive, float speedMps, bool reverse) const {
  const SceneObject bus = drive.Object();
  const Quat rotation = bus.Rotation();
  const float scale = m_request ? m_request->busScale : 1.0f;
  const float lookAhead = std::clamp(m_settings.lookAheadMinM * scale + m_settings.lookAheadSeconds * std::fabs(speedMps),
                                     m_settings.lookAheadMinM * scale, m_settings.lookAheadMaxM);
  // Pursuit is steered for a point halfway between the rear axle and the
  // centre. Held on the route by the rear axle itself, the long front overhang
  // swings out past the lane on every bend's exit (in narrow cone lanes the
  // nose clipped the first cones after each bend); the point ahead of the axle
  // leads the axle a little to the inside, as a bus driver does.
  // Backing up, the rear axle leads: it is the point whose path the wheel
  // angle sets, and it lies that much further along the route than the centre.
  const float referenceZ = reverse ? m_rearAxleZ : m_rearAxleZ * 0.5f;
  const Vec3 reference = bus.Position() + rotation.Rotate({0, 0, referenceZ});
  const float lead = reverse ? std::fabs(m_rearAxleZ) : 0.0f;
  const Vec3 target = m_route.PointAt(m_progressM + lead + lookAhead);
  const Vec3 local = rotation.Conjugate().Rotate(target - reference);
  const float distance = std::hypot(local.x, local.z);
  const float maxDegrees = std::max(1.0f, drive.Controller()->MaxSteerDegreesNow());
  if (distance < 1e-3f) return 0.0f;
  // On the wrong side of the reference point: turn as hard as allowed towards it.
  if (reverse ? local.z >= 0.0f : local.z <= 0.0f) return local.x >= 0.0f ? 1.0f : -1.0f;
  // The arc from the reference point through the target: curvature 2 sin(alpha) / distance.
  // Backing up the same wheel angle swings the tail the way the wheels point,
  // so the formula holds in reverse with the target behind.
  const float sinAlpha = local.x / distance;
  const float wheelDegrees = std::atan(2.0f * m_wheelbaseM * sinAlpha / distance) * kRadToDeg;
  return std::clamp(wheelDegrees / maxDegrees, -1.0f, 1.0f);
}

float Autopilot::SpeedControl(float targetMps, float speedMps, float dt, VehicleInput& input) {
  const float error = targetMps - speedMps;
  if (error < -0.3f) {
    // Too fast: lift off and brake in proportion (a full pedal is ten times the planned rate).
    m_speedIntegral = 0;
    input.throttle = 0;
    input.brake = std::clamp(0.15f * (-error - 0.3f), 0.0f, 1.0f);
    return input.brake;
  }
  m_speedIntegral = std::clamp(m_speedIntegral + 0.25f * error * dt, -0.2f, 0.5f);
  input.throttle = std::clamp(0.12f + 0.5f * error + m_speedIntegral, 0.0f, 1.0f);
  input.brake = 0;
  return input.throttle;
}

void Autopilot::Drive(VehicleDrive& drive, float dt, bool careless) {
  const SceneObject bus = drive.Object();
  const Vec3 centre = bus.Position();
  const size_t stop = m_route.NextStop(m_firstPoint);
  const size_t stopIndex = std::min(stop, m_route.Size() - 1);
  const bool reverse = m_route.ReverseFrom(m_firstPoint);
  // Only the stretch up to the next halt: a route that doubles back to reverse
  // into a bay must not be read as further on than its turning point.
  const size_t firstLeg = m_firstPoint > 0 ? m_firstPoint - 1 : 0;
  const size_t lastLeg = stopIndex > 0 ? stopIndex - 1 : 0;
  const RouteProjection at =
      m_route.Project(centre, m_located ? m_progressM : 0.0f,
                      m_located ? m_settings.searchWindowM : m_route.LengthM() + 1.0f, firstLeg, lastLeg);
  m_located = true;
  m_progressM = std::max(m_progressM, at.distanceM);
  // Speed in the direction of travel: positive while going the stretch's way.
  const float direction = reverse ? -1.0f : 1.0f;
  const float speed = drive.SpeedMps() * direction;

  VehicleInput input;
  input.steer = PursuitSteer(drive, speed, reverse);

  const bool finalStop = stop + 1 >= m_route.Size();
  const float toStop = m_route.Point(stopIndex).distanceM - m_progressM;
  if (toStop <= m_settings.stopToleranceM) {
    input.throttle = 0;
    input.brake = 1;
    m_speedIntegral = 0;
    m_stuckSeconds = 0;
    m_reverseLeftSeconds = 0;
    if (finalStop) {
      input.steer = 0;
      input.handbrake = true;
      if (m_state != AutopilotState::Arrived) ++m_stopsReached;
      m_state = AutopilotState::Arrived;
    } else {
      m_state = AutopilotState::Halting;
      m_standSeconds = std::fabs(speed) < kStandingMps ? m_standSeconds + dt : 0.0f;
      if (m_standSeconds >= m_settings.standAtStopSeconds) {
        m_firstPoint = stop + 1;
        m_standSeconds = 0;
        ++m_stopsReached;
      }
    }
    m_lastInput = input;
    return;
  }

  if (m_reverseLeftSeconds > 0) {
    m_reverseLeftSeconds -= dt;
    // Backing out of being stuck: the other way from the stretch's, with the
    // wheels turned the other way, which turns the nose towards the route.
    input.throttle = -direction;
    input.brake = 0;
    input.steer = -input.steer;
    m_state = AutopilotState::Reversing;
    m_lastInput = input;
    return;
  }

  float target = 0;
  if (careless) {
    // Foot down all the way, braking only for the halt ahead, late and hard.
    const float maxMps = reverse ? drive.tuning.maxReverseSpeedMps : drive.tuning.maxSpeedMps;
    target = std::min(maxMps + 1.0f, std::sqrt(2.0f * m_settings.carelessBrakeMps2 * std::max(0.0f, toStop)));
    target = std::max(target, m_settings.creepMps);
    if (target > maxMps) {
      input.throttle = 1;
      input.brake = 0;
    } else {
      SpeedControl(target, speed, dt, input);
    }
  } else {
    target = std::max(m_route.TargetSpeedAt(m_progressM, m_firstPoint), m_settings.creepMps);
    if (at.offsetM > kOffRouteM) target = std::min(target, kOffRouteMps);
    // Red lights and cars ahead: stand before them (the careless driver
    // does not look).
    if (const auto* traffic = m_engine->Service<traffic::TrafficAhead>(); traffic && !reverse) {
      const traffic::Hold hold =
          traffic->HoldFor(traffic::FootprintOf(drive), m_stoppingForSignal ? kSignalCommittedMps2 : kTrafficDecideMps2);
      m_stoppingForSignal = hold.redLight;
      if (hold.distanceM <= m_settings.stopToleranceM) {
        input.throttle = 0;
        input.brake = 1;
        m_speedIntegral = 0;
        m_stuckSeconds = 0;
        m_reverseLeftSeconds = 0;
        m_state = AutopilotState::Waiting;
        m_lastInput = input;
        return;
      }
      const float plan = hold.redLight ? kSignalPlanMps2 : kTrafficPlanMps2;
      target = std::min(target, std::sqrt(2.0f * plan * (hold.distanceM - m_settings.stopToleranceM)));
    }
    SpeedControl(target, speed, dt, input);
  }
  input.throttle *= direction;
  m_state = AutopilotState::Driving;

  m_stuckSeconds = std::fabs(speed) < kStandingMps ? m_stuckSeconds + dt : 0.0f;
  if (m_stuckSeconds >= m_settings.stuckSeconds) {
    m_stuckSeconds = 0;
    m_reverseLeftSeconds = m_settings.reverseSeconds;
    m_speedIntegral = 0;
    ++m_reversals;
  }
  m_lastInput = input;
}

}  // namespace fs
