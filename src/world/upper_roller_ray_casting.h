#pragma once
// UpperRollerRayCAsting: the upper roller of a car wash. It sits on a
// ray-casting object placed at the roller's rest place, facing down the
// ray's direction. Every physics step it casts a ray forward; while the side
// rollers are in their active state and the ray meets the bus (tag "Player"
// on the object of the bus's physics body), the roller glides towards the
// point it meets raised by 0.35, and otherwise back to the rest place. The
// glide covers a share 2 x (physics step), at most all, of the way per step.
//
// isReady is one flag for all upper rollers of the engine, set and cleared by
// every carWashSideRollerBehavior. It reads false once the animation that set
// it is gone (a scene load), so a roller in a fresh scene does not follow the
// bus before its side rollers have started.
//
// Ray casts go through the engine's fs::RayCaster service; without one
// nothing is hit and the roller rests.

#include "platform/engine/animator.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

class UpperRollerRayCAsting : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "UpperRollerRayCAsting"; }

  // Scene settings.
  fs::Vec3 direction;  // kept for the scenes; nothing reads it
  fs::SceneObject upperRoller;
  fs::SceneObject upperRollerPrevPosition;

  // The shared flag of this engine.
  static bool isReady(const fs::Engine& engine);
  // Set by the side-roller hook of `animator`.
  static void SetReady(fs::Animator& animator, bool ready);

  void Start() override;
  void FixedUpdate() override;
};
