/*
 * Runs a scene object as a vehicle on top of its physics body. Start builds the controller and
 * enters the vehicle in the registry; from then on FixedUpdate hands the controller its input for
 * the coming step, and LateUpdate moves the wheel objects to where the controller has them. Engine
 * state, fuel and the set input live in members of their own, so they can be set while there is no
 * controller.
 */
#include "platform/vehicle/vehicle_drive.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/vehicle/vehicle_controls.h"

namespace fs {

PhysicsBody* VehicleDrive::Body() const { return Object().GetComponent<PhysicsBody>(); }

// The old controller goes first, so every early return leaves the vehicle without one, and
// FixedUpdate and LateUpdate then do nothing.
void VehicleDrive::BuildController() {
  m_controller.reset();
  PhysicsSystem* physics = GetEngine().Service<PhysicsSystem>();
  PhysicsBody* body = Body();
  if (!physics || !body) {
    if (!m_warned)
      GetEngine().Log("VehicleDrive on '" + std::string(Object().Name()) +
                      (physics ? "' has no PhysicsBody" : "': no PhysicsSystem installed"));
    m_warned = true;
    return;
  }
  // The tuning's suspension is set for the tuning's weight.
  body->mass = tuning.massKg;
  // Set before the id is taken: a new centre of mass can make the body again, and the controller
  // must be built on the body that stays.
  physics->SetCenterOfMass(*body, tuning.centerOfMass);
  BodyId id = physics->AcquireBody(*body);
  if (id.IsNull()) return;
  m_world = physics->SharedWorld();
  m_controller = std::make_unique<VehicleController>(*m_world, id, tuning);
  // A new controller knows nothing of earlier calls, so the engine state and fuel kept here are
  // applied to it.
  if (m_engineRunning)
    m_controller->StartEngine();
  else
    m_controller->StopEngine();
  m_controller->SetFuelInput(m_fuel);
}

void VehicleDrive::Start() {
  BuildController();
  if (auto* registry = GetEngine().Service<VehicleRegistry>()) {
    m_handle = registry->Add(*this);
    // Current() is also null once the chosen vehicle has been removed, so the next one to start
    // takes its place.
    if (!registry->Current()) registry->SetCurrent(m_handle);
  }
  m_wheels.clear();
  // Anywhere under the vehicle: a model root may hold them.
  for (int i = 0; i < WheelCount(); ++i) m_wheels.push_back(Object().FindDeep("Wheel" + std::to_string(i)));
}

void VehicleDrive::OnDestroy() {
  if (auto* registry = GetEngine().Service<VehicleRegistry>()) registry->Remove(m_handle);
  m_handle = {};
  m_controller.reset();
  m_world.reset();
}

bool VehicleDrive::IsPlayerVehicle() const {
  const VehicleRegistry* registry = HasEngine() ? GetEngine().Service<VehicleRegistry>() : nullptr;
  return !registry || registry->Current() == static_cast<const Vehicle*>(this);
}

void VehicleDrive::FixedUpdate() {
  if (!m_controller) return;
  // Someone made the body again (a new centre of mass): the old controller is quiet.
  if (PhysicsSystem* physics = GetEngine().Service<PhysicsSystem>())
    if (PhysicsBody* body = Body(); body && !(physics->BodyOf(*body) == m_controller->Body())) BuildController();
  // The rebuild above may have failed.
  if (!m_controller) return;
  const VehicleControls* controls = GetEngine().Service<VehicleControls>();
  // IsPlayerVehicle is tested first, so a vehicle that is not the player's does not use up one of
  // the step hook's inputs.
  m_controller->SetInput(controls && IsPlayerVehicle() ? controls->ForStep() : m_input);
}

void VehicleDrive::LateUpdate() {
  if (!m_controller) return;
  for (size_t i = 0; i < m_wheels.size(); ++i) {
    if (!m_wheels[i]) continue;
    Pose p = m_controller->WheelPose(int(i));
    m_wheels[i].SetPositionAndRotation(p.position, p.rotation);
  }
}

const VehicleInput& VehicleDrive::Input() const { return m_controller ? m_controller->Input() : m_input; }

void VehicleDrive::StopEngine() {
  m_engineRunning = false;
  if (m_controller) m_controller->StopEngine();
}

void VehicleDrive::StartEngine() {
  m_engineRunning = true;
  if (m_controller) m_controller->StartEngine();
}

void VehicleDrive::SetFuelInput(float fuel) {
  // 1.7 becomes 1 and -0.2 becomes 0. NaN has to be caught before the clamp, which would let it
  // through.
  m_fuel = std::isfinite(fuel) ? std::clamp(fuel, 0.0f, 1.0f) : 0.0f;
  if (m_controller) m_controller->SetFuelInput(m_fuel);
}

float VehicleDrive::FuelInput() const { return m_fuel; }

float VehicleDrive::SpeedMps() const { return m_controller ? m_controller->SpeedMps() : 0.0f; }

}  // namespace fs
