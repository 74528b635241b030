/*
 * Finds the player's bus through the vehicle registry and gives its pose, or boils its state down
 * to one number that a replay compares with the recorded one. The values go into the hash in a
 * fixed order, so adding, dropping or moving one makes the hashes in existing replays differ.
 */
#include "replay/bus_state.h"

#include <bit>

#include "level/player_handler_vx.h"
#include "platform/engine/physics_components.h"
#include "platform/vehicle/vehicle_drive.h"
#include "platform/vehicle/vehicle_registry.h"
#include "world/player_vx.h"

namespace fs::replay {

namespace {

VehicleDrive* CurrentBus(Engine& engine) {
  const VehicleRegistry* registry = engine.Service<VehicleRegistry>();
  // Null as well when the current vehicle is not a VehicleDrive.
  return registry ? dynamic_cast<VehicleDrive*>(registry->Current()) : nullptr;
}

// FNV-1a, 32 bits: xor a byte, then multiply. Shifts take the bytes from the low end, so the
// machine's byte order does not matter.
class Fnv {
 public:
  void Add(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      m_h ^= (v >> (8 * i)) & 0xff;
      m_h *= 16777619u;
    }
  }
  // -0.0 equals 0.0 but has other bits; both are hashed as 0.0.
  void Add(float v) { Add(std::bit_cast<uint32_t>(v == 0.0f ? 0.0f : v)); }
  void Add(Vec3 v) { Add(v.x), Add(v.y), Add(v.z); }
  uint32_t Value() const { return m_h; }

 private:
  uint32_t m_h = 2166136261u;
};

}  // namespace

uint32_t HashBusState(Engine& engine) {
  VehicleDrive* bus = CurrentBus(engine);
  if (!bus) return 0;
  Fnv h;
  const SceneObject o = bus->Object();
  h.Add(o.Position());
  const Quat q = o.Rotation();
  h.Add(q.x), h.Add(q.y), h.Add(q.z), h.Add(q.w);
  if (const PhysicsBody* body = o.GetComponent<PhysicsBody>()) {
    h.Add(body->Velocity());
    h.Add(body->AngularVelocity());
  }
  if (const Player_VX* player = o.GetComponent<Player_VX>()) h.Add(uint32_t(player->HitCount()));
  if (const PlayerHandler_VX* level = PlayerHandler_VX::Instance(); level && level->IsAlive()) {
    h.Add(uint32_t(level->CurrentCheckPointCount));
    h.Add(level->VX_time);
  }
  // Never 0, which stands for "no bus".
  return h.Value() ? h.Value() : 1;
}

std::optional<Pose> BusPose(Engine& engine) {
  VehicleDrive* bus = CurrentBus(engine);
  if (!bus) return std::nullopt;
  return Pose{bus->Object().Position(), bus->Object().Rotation()};
}

}  // namespace fs::replay
