#pragma once
// The town's people on foot. They move in game time, so they stand still
// while the game is paused. (The scene gives them colliders tagged as cones:
// a bus that runs into someone counts a touch as it would for a cone.)
//
// PavementWalker: walks to and fro along a stretch of pavement, standing a
// moment at each end.
//
// CrossingWalker: crosses the street at a zebra crossing, to and fro. It
// waits at the kerb while the bus comes towards the crossing within
// `clearM` (so it never steps out in front of a bus that could not stop),
// or while a car could not stop for it; it crosses in front of a bus that
// stands still short of the crossing. Once it is on the crossing the cars
// and the autopilot's bus wait for it (TrafficDirector).
//
// All of them walk in game time, so they stand still while the game is paused.

#include "platform/engine/component.h"

namespace traffic {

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
  // The way it faces on this leg (from, to and the direction it was worked
  // out for): the same every frame until it turns.
  fs::Quat m_facing;
  fs::Vec3 m_facingFrom, m_facingTo;
  float m_facingDirection = 0;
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
  // The way it walks now, on the ground.
  fs::Vec3 Way() const;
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
