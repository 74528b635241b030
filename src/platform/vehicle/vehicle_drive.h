#pragma once
// VehicleDrive: the behaviour that makes a scene object a drivable vehicle.
//
// Put it on an object that has a PhysicsBody (and its colliders). On Start it gives the
// body the tuning's mass and centre of mass, builds a VehicleController on the body's
// Bullet body through the engine's PhysicsSystem service, and registers itself with the
// engine's VehicleRegistry service; the first vehicle registered becomes the player's
// vehicle unless the game has chosen one. Every FixedUpdate (which the engine runs before
// the physics step) the player's vehicle obeys the engine's VehicleControls service, the
// control scheme and states that outlive scenes; any other vehicle obeys SetInput. Every
// LateUpdate, objects under the vehicle named "Wheel0", "Wheel1", ... (if any) are placed on the
// wheels, for drawing.
//
// While the game holds the body kinematic (boarding, driving onto the goal) the vehicle
// drives nothing and the code that moves the object has it to itself.
//
// Without the PhysicsSystem service or a PhysicsBody the behaviour stays quiet and says
// so in the log once. The registry, if any, must outlive the engine.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_tuning.h"

namespace fs {

class PhysicsBody;

class VehicleDrive : public Behaviour, public Vehicle {
 public:
  std::string_view TypeName() const override { return "VehicleDrive"; }

  // Read at Start; later changes need a new VehicleDrive.
  VehicleTuning tuning = VehicleTuning::Bus();

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Vehicle: the game's surface. Engine and fuel settings made before Start hold.
  void SetInput(const VehicleInput& input) override { m_input = input; }
  const VehicleInput& Input() const override;
  void StopEngine() override;
  void StartEngine() override;
  bool EngineRunning() const override { return m_engineRunning; }
  void SetFuelInput(float fuel) override;
  float FuelInput() const override;
  float SpeedMps() const override;

  // The handle in the engine's registry (null before Start or without a registry).
  VehicleHandle Handle() const { return m_handle; }
  // Whether the player's controls drive it: it is the registry's current vehicle, or
  // there is no registry.
  bool IsPlayerVehicle() const;
  // The driving model; null before Start or when quiet.
  VehicleController* Controller() const { return m_controller.get(); }
  int WheelCount() const { return m_controller ? m_controller->WheelCount() : 0; }
  Pose WheelPose(int wheel) const { return m_controller ? m_controller->WheelPose(wheel) : Pose{}; }

 private:
  void BuildController();
  PhysicsBody* Body() const;

  VehicleInput m_input;
  bool m_engineRunning = true;
  float m_fuel = 1.0f;
  VehicleHandle m_handle;
  bool m_warned = false;
  std::vector<SceneObject> m_wheels;
  // Declared before the controller, which must go first.
  std::shared_ptr<PhysicsWorld> m_world;
  std::unique_ptr<VehicleController> m_controller;
};

}  // namespace fs
