#pragma once
// A drivable vehicle on a body of a PhysicsWorld, on Bullet's btRaycastVehicle.
//
// Implements: suspension and tyre friction per wheel (btRaycastVehicle), an engine with a
// torque curve and an automatic gearbox, reverse, foot brake and handbrake, engine
// braking and air drag, a governed top speed, steering that narrows with speed and turns
// at a limited rate, engine stop and start, a fuel input, wheel poses for rendering.
// Does not implement: clutch, manual gears, tyre temperature, differential, sounds.
//
// Ownership: the controller is owned by whoever owns the vehicle's object and must be
// destroyed before its world. Bullet steps it inside PhysicsWorld::Step. If its body is
// destroyed first, the controller goes quiet: every call does nothing. While the body is
// kinematic the controller drives nothing.
//
// Axes: the body's local +z is forward, +y up, +x right.

#include <memory>

#include "platform/physics/physics_world.h"
#include "platform/vehicle/drivetrain.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_tuning.h"

namespace fs {

class VehicleController : public Vehicle {
public:
  // The body should carry the tuning's mass and centre of mass; CreateVehicleBody makes
  // one with a box collider of the tuning's size.
  VehicleController(PhysicsWorld& world, BodyId body, const VehicleTuning& tuning);
  ~VehicleController() override;
  VehicleController(const VehicleController&) = delete;
  VehicleController& operator=(const VehicleController&) = delete;

  void SetInput(const VehicleInput& input) override;
  const VehicleInput& Input() const override { return m_input; }
  void StopEngine() override { m_engineRunning = false; }
  void StartEngine() override { m_engineRunning = true; }
  bool EngineRunning() const override { return m_engineRunning; }
  void SetFuelInput(float fuel) override;
  float FuelInput() const override { return m_fuel; }
  float SpeedMps() const override;

  BodyId Body() const { return m_body; }
  int Gear() const { return m_drivetrain.Gear(); }
  float EngineRpm() const { return m_drivetrain.EngineRpm(); }
  // The current steering angle of the steered wheels, degrees, + to the right.
  float SteerDegrees() const { return m_steerDegrees; }
  // The widest angle allowed at the current speed.
  float MaxSteerDegreesNow() const;
  int WheelCount() const;
  // World pose of a wheel, spun and steered, for drawing.
  Pose WheelPose(int wheel) const;
  bool WheelOnGround(int wheel) const;

  // Called by Bullet before the vehicle's own update in every step.
  void Drive(float dtSeconds);

private:
  struct Native;

  PhysicsWorld& m_world;
  BodyId m_body;
  VehicleTuning m_tuning;
  Drivetrain m_drivetrain;
  VehicleInput m_input;
  bool m_engineRunning = true;
  float m_fuel = 1.0f;
  float m_steerDegrees = 0.0f;
  std::unique_ptr<Native> m_native;
};

// A body for a vehicle: the tuning's mass and centre of mass and a box collider, on the
// given pose. The collider's handle is written to `collider` when asked for.
BodyId CreateVehicleBody(PhysicsWorld& world, const VehicleTuning& tuning, const Pose& pose,
                         ColliderId* collider = nullptr, uint64_t userData = 0);

}  // namespace fs
