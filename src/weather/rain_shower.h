#pragma once
// RainShower: the drops of a rainy level. A fixed set of drop objects (made
// by the scene builder) falls through the view of the camera in use: a drop
// that falls past the ground or is left behind by the camera starts again
// above the road ahead of it. Drawn only; no collider, no physics. Game
// time, so the rain stands still while the game is paused; the places come
// from a small generator of its own, so runs repeat.
//
// Wipers: the windscreen wipers seen from the cab. The blades (children of
// the object it sits on, which rides with the camera) sweep to and fro while
// `visible` says the cab view is in use; otherwise they shrink to nothing, so
// no other view sees them and nothing is shown or hidden.

#include <functional>
#include <vector>

#include "platform/engine/component.h"

namespace weather {

class RainShower : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "RainShower"; }

  std::vector<fs::SceneObject> drops;  // scene settings
  float fallMps = 16.0f;

  void Start() override;
  void Update() override;

 private:
  void Drop(fs::SceneObject drop, fs::Vec3 eye, fs::Vec3 forward, bool anywhere);
  float Uniform(float lo, float hi);
  uint32_t m_rng = 12345;
};

class Wipers : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "Wipers"; }

  // Scene settings: each blade pivots at its object's origin, its rubber
  // along its local +y.
  std::vector<fs::SceneObject> blades;
  std::function<bool()> visible;
  float sweepSeconds = 1.4f;

  void Update() override;
  float AngleDegrees() const { return m_angle; }

 private:
  float m_seconds = 0;
  float m_angle = 0;
};

}  // namespace weather
