#pragma once
// LevelBus: what the level controller asks of the behaviour on a drivable bus.
// The bus behaviour (Player_VX) lives in the world module, which builds on this
// one, so the controller reaches it through this interface: it finds it with
// SceneObject::GetComponent<LevelBus>() on a bus of AllVehicle_VX.

#include "platform/engine/scene_object.h"

class LevelBus {
 public:
  // The bus's checkpoint effect, which the controller hides again after a
  // checkpoint has been counted.
  virtual fs::SceneObject CheckpointEffect() const = 0;
  // Records the running level as won: next level unlocked, this one
  // completed, the store flushed.
  virtual void SaveGameStatus() = 0;

 protected:
  ~LevelBus() = default;
};
