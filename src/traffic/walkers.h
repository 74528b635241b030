#pragma once
// The town's people on foot. Drawn only: they carry no collider, so nobody
// on foot ever changes how the bus drives.
//
// BoardingWalk: on a waiting passenger. Once its animation's "Walk" is set
// (the bus has come to the stop), it waits its turn, walks to the door of
// the bus in play, turning to face it, and is gone (shrunk to nothing) once
// it reaches it. Nothing is shown or hidden, so the boarding's own steps are
// all the level sees.
//
// PavementWalker: walks to and fro along a stretch of pavement, standing a
// moment at each end.
//
// Both walk in game time, so they stand still while the game is paused.

#include "platform/engine/component.h"

namespace traffic {

class BoardingWalk : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "BoardingWalk"; }

  fs::Vec3 doorLocal{1.7f, 0, 3.8f};  // in the bus's frame, at full size
  float speedMps = 1.5f;
  float delaySeconds = 0;  // after the walk begins

  void Update() override;
  bool Boarded() const { return m_boarded; }

 private:
  float m_walkedSeconds = 0;
  bool m_boarded = false;
};

class PavementWalker : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "PavementWalker"; }

  fs::Vec3 from, to;
  float speedMps = 1.3f;
  float pauseSeconds = 2.0f;
  float startAlong = 0;  // 0..1 of the way, where it starts

  void Start() override;
  void Update() override;

 private:
  float m_along = 0;  // metres from `from`
  float m_direction = 1;
  float m_pauseLeft = 0;
};

}  // namespace traffic
