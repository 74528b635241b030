#pragma once
// What the game asks of a drivable vehicle: inputs, the engine, the fuel input and the
// road speed. VehicleController drives one on Bullet; RecordingVehicle is its stand-in
// for tests of the game's rules.

#include <vector>

#include "platform/vehicle/vehicle_input.h"

namespace fs {

class Vehicle {
public:
  virtual ~Vehicle() = default;
  virtual void SetInput(const VehicleInput& input) = 0;
  virtual const VehicleInput& Input() const = 0;
  // A stopped engine gives no drive; brakes and steering still work.
  virtual void StopEngine() = 0;
  virtual void StartEngine() = 0;
  virtual bool EngineRunning() const = 0;
  // 0..1, scales the drive; 0 gives none even with the engine running.
  virtual void SetFuelInput(float fuel) = 0;
  virtual float FuelInput() const = 0;
  // Signed: negative while rolling backwards.
  virtual float SpeedMps() const = 0;
};

// Records what was asked of it; its speed is whatever a test sets.
class RecordingVehicle : public Vehicle {
public:
  void SetInput(const VehicleInput& input) override { m_input = input; calls.push_back("SetInput"); }
  const VehicleInput& Input() const override { return m_input; }
  void StopEngine() override { m_running = false; calls.push_back("StopEngine"); }
  void StartEngine() override { m_running = true; calls.push_back("StartEngine"); }
  bool EngineRunning() const override { return m_running; }
  void SetFuelInput(float fuel) override { m_fuel = fuel; calls.push_back("SetFuelInput"); }
  float FuelInput() const override { return m_fuel; }
  float SpeedMps() const override { return speedMps; }

  std::vector<const char*> calls;
  float speedMps = 0.0f;

private:
  VehicleInput m_input;
  bool m_running = true;
  float m_fuel = 1.0f;
};

}  // namespace fs
