#include "platform/vehicle/vehicle_controller.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_convert.h"

namespace fs {

namespace {

// Wheel rays meet solid colliders only: never trigger zones (or the wheels would lose
// the ground inside every zone) and never the vehicle's own body.
class WheelRaycaster : public btVehicleRaycaster {
public:
  WheelRaycaster(btDynamicsWorld* world, const btRigidBody* chassis) : m_world(world), m_chassis(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
      Callback(const btVector3& f, const btVector3& t, const btRigidBody* chassis)
          : ClosestRayResultCallback(f, t), m_chassis(chassis) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != m_chassis && object->hasContactResponse() && btRigidBody::upcast(object);
      }
      const btRigidBody* m_chassis;
    };
    Callback callback(from, to, m_chassis);
    // The default convex ray test is off by up to a few centimetres, which the springs
    // turn into a constant judder; GJK is exact.
    callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    m_world->rayTest(from, to, callback);
    if (!callback.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(callback.m_collisionObject);
    if (!body) return nullptr;
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }

private:
  btDynamicsWorld* m_world;
  const btRigidBody* m_chassis;
};

// Lets Bullet call the controller at the start of its action updates, so inputs set
// between steps act in the next one.
class DriveAction : public btActionInterface {
public:
  explicit DriveAction(VehicleController& controller) : m_controller(controller) {}
  void updateAction(btCollisionWorld*, btScalar dt) override { m_controller.Drive(float(dt)); }
  void debugDraw(btIDebugDraw*) override {}

private:
  VehicleController& m_controller;
};

}  // namespace

struct VehicleController::Native {
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  std::unique_ptr<DriveAction> drive;
  btRigidBody* chassis = nullptr;
};

VehicleController::VehicleController(PhysicsWorld& world, BodyId body, const VehicleTuning& tuning)
    : m_world(world), m_body(body), m_tuning(tuning), m_drivetrain(tuning.drivetrain),
      m_native(std::make_unique<Native>()) {
  btRigidBody* chassis = world.NativeBody(body);
  if (!chassis) return;
  Native& n = *m_native;
  n.chassis = chassis;
  n.raycaster = std::make_unique<WheelRaycaster>(world.NativeWorld(), chassis);
  btRaycastVehicle::btVehicleTuning bt;
  bt.m_suspensionStiffness = tuning.suspensionStiffness;
  bt.m_suspensionCompression = tuning.suspensionCompression;
  bt.m_suspensionDamping = tuning.suspensionDamping;
  bt.m_maxSuspensionTravelCm = tuning.maxSuspensionTravelCm;
  bt.m_frictionSlip = tuning.frictionSlip;
  // Bullet's default cap suits a small car; a bus needs its weight carried.
  bt.m_maxSuspensionForce = tuning.massKg * 9.81f * 4.0f;
  n.vehicle = std::make_unique<btRaycastVehicle>(bt, chassis, n.raycaster.get());
  n.vehicle->setCoordinateSystem(0, 1, 2);
  // Wheel points are given in the body's frame; Bullet's chassis frame is centred on
  // the centre of mass.
  for (const WheelDesc& w : tuning.wheels) {
    btWheelInfo& info = n.vehicle->addWheel(ToBt(w.connectionPoint - tuning.centerOfMass),
                                            btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                            tuning.suspensionRestLengthM, w.radiusM, bt, w.steers);
    info.m_rollInfluence = tuning.rollInfluence;
  }
  n.drive = std::make_unique<DriveAction>(*this);
  chassis->setActivationState(DISABLE_DEACTIVATION);
  world.AttachAction(body, n.drive.get());
  world.AttachAction(body, n.vehicle.get());
}

VehicleController::~VehicleController() {
  if (m_native->drive) m_world.DetachAction(m_native->drive.get());
  if (m_native->vehicle) m_world.DetachAction(m_native->vehicle.get());
}

void VehicleController::SetInput(const VehicleInput& input) {
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  m_input.throttle = std::clamp(finite(input.throttle), -1.0f, 1.0f);
  m_input.steer = std::clamp(finite(input.steer), -1.0f, 1.0f);
  m_input.brake = std::clamp(finite(input.brake), 0.0f, 1.0f);
  m_input.handbrake = input.handbrake;
}

void VehicleController::SetFuelInput(float fuel) {
  m_fuel = std::isfinite(fuel) ? std::clamp(fuel, 0.0f, 1.0f) : 0.0f;
}

float VehicleController::SpeedMps() const {
  if (!m_world.IsAlive(m_body) || !m_native->chassis) return 0.0f;
  const btRigidBody& c = *m_native->chassis;
  btVector3 forward = c.getWorldTransform().getBasis().getColumn(2);
  return float(c.getLinearVelocity().dot(forward));
}

float VehicleController::MaxSteerDegreesNow() const {
  float t = std::clamp(std::fabs(SpeedMps()) / std::max(1.0f, m_tuning.maxSpeedMps), 0.0f, 1.0f);
  return m_tuning.maxSteerDegrees + (m_tuning.maxSteerDegreesAtTopSpeed - m_tuning.maxSteerDegrees) * t;
}

int VehicleController::WheelCount() const {
  return m_native->vehicle ? m_native->vehicle->getNumWheels() : 0;
}

Pose VehicleController::WheelPose(int wheel) const {
  if (!m_world.IsAlive(m_body) || wheel < 0 || wheel >= WheelCount()) return {};
  m_native->vehicle->updateWheelTransform(wheel, false);
  return FromBt(m_native->vehicle->getWheelTransformWS(wheel));
}

bool VehicleController::WheelOnGround(int wheel) const {
  if (!m_world.IsAlive(m_body) || wheel < 0 || wheel >= WheelCount()) return false;
  return m_native->vehicle->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

void VehicleController::Drive(float dt) {
  if (!m_world.IsAlive(m_body) || !m_native->vehicle || dt <= 0.0f) return;
  btRaycastVehicle& v = *m_native->vehicle;
  btRigidBody& chassis = *m_native->chassis;
  const int wheels = v.getNumWheels();
  if (m_world.IsKinematic(m_body)) {
    for (int i = 0; i < wheels; ++i) {
      v.applyEngineForce(0, i);
      v.setBrake(0, i);
    }
    return;
  }
  const float speed = SpeedMps();
  const VehicleInput& in = m_input;

  // Pedal: forward drives, reverse drives backwards once nearly stopped; either one
  // pressed against the direction of travel brakes instead.
  float drive = 0.0f;
  float brake = in.brake;
  bool reverse = false;
  if (in.throttle > 0.0f) {
    if (speed < -0.5f) brake = std::max(brake, in.throttle);
    else drive = in.throttle;
  } else if (in.throttle < 0.0f) {
    if (speed > 0.5f) brake = std::max(brake, -in.throttle);
    else { drive = -in.throttle; reverse = true; }
  }
  const bool powered = m_engineRunning && m_fuel > 0.0f;
  float wheelRadius = m_tuning.wheels.empty() ? 0.5f : m_tuning.wheels.front().radiusM;
  float force = m_drivetrain.Update(speed, powered ? drive * m_fuel : 0.0f, reverse, wheelRadius);
  if (!reverse && speed >= m_tuning.maxSpeedMps) force = 0.0f;
  if (reverse && -speed >= m_tuning.maxReverseSpeedMps) force = 0.0f;
  if (brake > 0.0f) force = 0.0f;

  int driven = 0;
  for (const WheelDesc& w : m_tuning.wheels) driven += w.driven;
  // Bullet treats a wheel's brake as the most friction impulse it may spend per step.
  float brakeForce = brake * m_tuning.brakeForceN;
  if (force == 0.0f && brake == 0.0f) brakeForce = m_tuning.coastBrakeForceN;
  for (int i = 0; i < wheels; ++i) {
    const WheelDesc& w = m_tuning.wheels[size_t(i)];
    float engine = (w.driven && driven > 0) ? force / float(driven) : 0.0f;
    float wheelBrake = brakeForce / float(wheels);
    if (in.handbrake && w.handbrake) wheelBrake += m_tuning.handbrakeForceN / 2.0f;
    // Bullet ignores a wheel's brake while it has engine force.
    v.applyEngineForce(wheelBrake > 0.0f && engine == 0.0f ? 0.0f : engine, i);
    v.setBrake(engine != 0.0f ? 0.0f : wheelBrake * dt, i);
  }

  // Steering: the allowed angle narrows with speed; the wheels turn at a limited rate.
  float target = in.steer * MaxSteerDegreesNow();
  float step = m_tuning.steerDegreesPerSecond * dt;
  m_steerDegrees += std::clamp(target - m_steerDegrees, -step, step);
  for (int i = 0; i < wheels; ++i)
    v.setSteeringValue(m_tuning.wheels[size_t(i)].steers ? m_steerDegrees * kDegToRad : 0.0f, i);

  // Air drag against the motion, as an impulse: Bullet clears forces at the end of the
  // step this runs in, before they could act.
  btVector3 velocity = chassis.getLinearVelocity();
  float speedSq = float(velocity.length2());
  if (speedSq > 1e-6f)
    chassis.applyCentralImpulse(-velocity.normalized() * (m_tuning.dragCoefficient * speedSq * dt));
  if (drive > 0.0f || in.steer != 0.0f) chassis.activate(true);
}

BodyId CreateVehicleBody(PhysicsWorld& world, const VehicleTuning& tuning, const Pose& pose,
                         ColliderId* collider, uint64_t userData) {
  BodyDesc bd;
  bd.position = pose.position;
  bd.rotation = pose.rotation;
  bd.mass = tuning.massKg;
  bd.centerOfMass = tuning.centerOfMass;
  bd.angularDamping = 0.1f;
  bd.userData = userData;
  BodyId body = world.CreateBody(bd);
  ColliderDesc box;
  box.shape = ShapeKind::Box;
  box.halfExtents = tuning.bodyHalfExtents;
  box.center = tuning.bodyCenter;
  box.friction = 0.4f;
  box.userData = userData;
  ColliderId made = world.AddCollider(body, box, pose);
  if (collider) *collider = made;
  return body;
}

}  // namespace fs
