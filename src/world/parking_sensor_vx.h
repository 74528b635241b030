#pragma once
// ParkingSensor_VX: the bus's parking sensor, an addition of ours beside the
// game's bus behaviours. While the bus backs up it measures the gap from its
// rear bumper to the nearest solid thing behind it (cones, parked cars,
// lamps, walls; never trigger zones or the road under it) and beeps through
// the sound manager, quicker as the gap closes and without a pause in the
// last few tens of centimetres. Silent when driving forwards, standing, or
// with nothing within reach. Beeps are timed in game time, so they stop
// with the game at pause. On the bus's own object, beside its Player_VX.

#include <optional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace fs {
class VehicleDrive;
}

class ParkingSensor_VX : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "ParkingSensor_VX"; }

  // Farther than this, nothing is heard.
  static constexpr float kReachM = 3.0f;
  // Closer than this, the beeps run together.
  static constexpr float kSolidToneM = 0.3f;

  // Seconds between beeps for a gap behind the bumper; none past kReachM.
  static std::optional<float> BeepIntervalSeconds(float gapM);

  // Something solid near the bus: its centre and the radius of a circle
  // round its footprint, in the ground plane.
  struct Obstacle {
    fs::Vec3 centre;
    float radiusM = 0;
  };
  // The gap from the rear bumper of a bus at `pose` (its centre and
  // rotation; `halfWidthM` and `rearM` the half width and the distance from
  // centre to rear bumper) to the nearest obstacle behind it, or none.
  static std::optional<float> GapBehind(fs::Vec3 busCentre, fs::Quat busRotation, float halfWidthM, float rearM,
                                        const std::vector<Obstacle>& obstacles);

  // Room for the things near a bay from the start, so the first time the bus
  // backs up takes nothing from the heap.
  ParkingSensor_VX() { m_nearby.reserve(64); }

  void Update() override;

  int BeepsPlayed() const { return m_beeps; }

 private:
  // The solid things near the bus, in a list kept between frames: the sensor
  // looks every frame the bus backs up.
  const std::vector<Obstacle>& NearbyObstacles();

  float m_sinceBeepSeconds = 0;
  bool m_beeping = false;
  int m_beeps = 0;
  // The bus's vehicle, found once: asked for every frame.
  fs::Ref<fs::VehicleDrive> m_drive;
  std::vector<Obstacle> m_nearby;
};
