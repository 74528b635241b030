#pragma once
// Value animation: plain tweens towards a target value, shakes and punches,
// with loops (restart or yoyo), easing, completion callbacks and a choice of
// scaled or unscaled time per tween.
//
// A Tweener owns every tween it starts. Whoever owns the Tweener (the engine)
// calls Step once per frame with both the scaled and the unscaled delta;
// nothing here reads a clock. Randomness for shakes comes from a generator
// seeded at construction, so the same seed and the same calls give the same
// motion. Main thread only.
//
// Not provided: delays, sequences of tweens, rotation or colour tweens,
// speed-based durations, pausing single tweens.

#include <cstdint>
#include <memory>
#include <random>

#include "platform/tween/ease.h"
#include "platform/tween/offset_path.h"
#include "platform/tween/tween_handle.h"
#include "platform/tween/tween_target.h"

namespace fs {

class Tweener {
 public:
  static constexpr uint32_t kDefaultSeed = 0x7ee9u;

  explicit Tweener(uint32_t seed = kDefaultSeed);
  Tweener(const Tweener&) = delete;
  Tweener& operator=(const Tweener&) = delete;
  ~Tweener();

  // Reseeds the generator for shakes created from now on.
  void SetSeed(uint32_t seed);

  // Every tween reads its start value through target.get when created (not
  // on its first step) and returns to that value when a loop restarts, so an
  // endless loop never drifts. Each ends exactly on its final value: `to`
  // for To/ScaleTo/MoveTo, the start value for shakes and punches.

  TweenHandle To(TweenTarget target, Vec3 to, float durationSeconds, Ease ease = Ease::OutQuad);
  // Same motion as To; the names say which property the target is bound to.
  TweenHandle ScaleTo(TweenTarget target, Vec3 to, float durationSeconds, Ease ease = Ease::OutQuad);
  TweenHandle MoveTo(TweenTarget target, Vec3 to, float durationSeconds, Ease ease = Ease::OutQuad);

  // Shakes oscillate around the start value; see ShakeSettings for the
  // meaning of strength (largest offset), vibrato (swings per second) and
  // randomness (degrees of turn between swings).
  TweenHandle Shake(TweenTarget target, const ShakeSettings& settings, bool snapping = false);
  TweenHandle ShakeScale(TweenTarget target, float durationSeconds, float strength = 1.0f,
                         int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
  TweenHandle ShakeScale(TweenTarget target, float durationSeconds, Vec3 strength, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true);
  // snapping rounds every value set to whole units (pixels for UI elements).
  TweenHandle ShakePosition(TweenTarget target, float durationSeconds, float strength = 1.0f,
                            int vibrato = 10, float randomness = 90.0f, bool snapping = false,
                            bool fadeOut = true);
  TweenHandle ShakePosition(TweenTarget target, float durationSeconds, Vec3 strength,
                            int vibrato = 10, float randomness = 90.0f, bool snapping = false,
                            bool fadeOut = true);

  // A punch strikes towards start + punch and springs back and forth around
  // the start with shrinking swings, ending exactly at the start.
  TweenHandle Punch(TweenTarget target, const PunchSettings& settings, bool snapping = false);
  TweenHandle PunchPosition(TweenTarget target, Vec3 punch, float durationSeconds, int vibrato = 10,
                            float elasticity = 1.0f, bool snapping = false);
  TweenHandle PunchScale(TweenTarget target, Vec3 punch, float durationSeconds, int vibrato = 10,
                         float elasticity = 1.0f);

  // Advances each tween by the delta it asked for (see
  // TweenHandle::SetUpdate). A non-positive delta leaves a tween where it
  // is. Callbacks run inside Step and may start or kill tweens freely.
  void Step(float scaledDeltaSeconds, float unscaledDeltaSeconds);

  void KillAll();
  // Ends every tween whose target carries this key; the engine calls it as
  // an object is destroyed, so no setter touches a dead object.
  void KillTarget(uint64_t targetKey);

  size_t ActiveCount() const;

 private:
  TweenHandle Start(tween_detail::Tween tween, const TweenTarget& target);

  std::shared_ptr<tween_detail::TweenPool> m_pool;
  std::mt19937 m_rng;
};

}  // namespace fs
