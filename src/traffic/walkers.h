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
// CrossingWalker: crosses the street at a zebra crossing, to and fro. It
// waits at the kerb while the bus comes towards the crossing within
// `clearM` (so it never steps out in front of a bus that could not stop),
// and crosses in front of a bus that stands still short of the crossing.
//
// All of them walk in game time, so they stand still while the game is paused.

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

class CrossingWalker : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "CrossingWalker"; }

  fs::Vec3 from, to;  // the two kerbs
  float speedMps = 1.4f;
  float clearM = 120.0f;
  float waitSeconds = 3.0f;  // at the kerb, at the least, before each crossing

  void Update() override;
  bool Crossing() const { return m_crossing; }
  // Whether the bus at `centre`, facing `forward`, moving at `speedMps`,
  // leaves the crossing at `at` free to walk over.
  static bool SafeToCross(fs::Vec3 at, fs::Vec3 centre, fs::Vec3 forward, float speedMps, float clearM);

 private:
  float m_along = 0;  // metres from the kerb it set out from
  bool m_crossing = false;
  bool m_outbound = true;  // from `from` to `to`
  float m_waited = 0;
};

}  // namespace traffic
