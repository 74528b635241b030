/*
 * Turns requests for moves, shakes and punches into tween records and hands them to a pool, which
 * does the stepping and killing. The convenience variants narrow down to three builders, which all
 * finish in one function that reads the start value and adds the record. Handles watch the pool
 * weakly, so they go inactive with it.
 */
#include "platform/tween/tweener.h"

#include <cassert>

namespace fs {

Tweener::Tweener(uint32_t seed) : m_pool(std::make_shared<tween_detail::TweenPool>()), m_rng(seed) {}

Tweener::~Tweener() = default;

void Tweener::SetSeed(uint32_t seed) { m_rng.seed(seed); }

TweenHandle Tweener::Start(tween_detail::Tween tween, const TweenTarget& target) {
  assert(target.get && target.set && "TweenTarget needs both get and set; bind them to the property");
  tween.targetKey = target.key;
  tween.set = target.set;
  // Read now, so a tween started during a running shake takes the displaced value as its start:
  // caught at 1.2 instead of 1, a punch would return to 1.2.
  tween.start = target.get();
  return TweenHandle(m_pool, m_pool->Add(std::move(tween)));
}

TweenHandle Tweener::To(TweenTarget target, Vec3 to, float durationSeconds, Ease ease) {
  tween_detail::Tween tween;
  tween.end = to;
  tween.ease = ease;
  // Zero or less still gives a live handle; the tween jumps to its end on the first step with a
  // positive delta.
  tween.durationSeconds = durationSeconds;
  return Start(std::move(tween), target);
}

TweenHandle Tweener::ScaleTo(TweenTarget target, Vec3 to, float durationSeconds, Ease ease) {
  return To(std::move(target), to, durationSeconds, ease);
}

TweenHandle Tweener::MoveTo(TweenTarget target, Vec3 to, float durationSeconds, Ease ease) {
  return To(std::move(target), to, durationSeconds, ease);
}

TweenHandle Tweener::Shake(TweenTarget target, const ShakeSettings& settings, bool snapping) {
  tween_detail::Tween tween;
  tween.shake = settings;
  // One draw per shake at creation, whether or not it ever moves, so killing one early does not
  // change the seeds of later ones.
  tween.shakeSeed = static_cast<uint32_t>(m_rng());
  tween.shakePending = true;
  tween.usePath = true;
  tween.snapping = snapping;
  tween.durationSeconds = settings.durationSeconds;
  return Start(std::move(tween), target);
}

TweenHandle Tweener::ShakeScale(TweenTarget target, float durationSeconds, float strength, int vibrato,
                                float randomness, bool fadeOut) {
  return ShakeScale(std::move(target), durationSeconds, Vec3{strength, strength, strength}, vibrato,
                    randomness, fadeOut);
}

TweenHandle Tweener::ShakeScale(TweenTarget target, float durationSeconds, Vec3 strength, int vibrato,
                                float randomness, bool fadeOut) {
  // The braces fill ShakeSettings by position, so this order must match its fields. Snapping stays
  // off because rounding would turn a scale of 1.2 into 1.
  return Shake(std::move(target), {durationSeconds, strength, vibrato, randomness, fadeOut}, false);
}

TweenHandle Tweener::ShakePosition(TweenTarget target, float durationSeconds, float strength, int vibrato,
                                   float randomness, bool snapping, bool fadeOut) {
  return ShakePosition(std::move(target), durationSeconds, Vec3{strength, strength, strength}, vibrato,
                       randomness, snapping, fadeOut);
}

TweenHandle Tweener::ShakePosition(TweenTarget target, float durationSeconds, Vec3 strength, int vibrato,
                                   float randomness, bool snapping, bool fadeOut) {
  return Shake(std::move(target), {durationSeconds, strength, vibrato, randomness, fadeOut}, snapping);
}

TweenHandle Tweener::Punch(TweenTarget target, const PunchSettings& settings, bool snapping) {
  tween_detail::Tween tween;
  // One second, vibrato 4, elasticity 0.5 and a punch of 12 on x give offsets 12, -4, 4 and 0.
  // Nothing is drawn from the generator, so punches leave the shakes' seeds alone.
  tween.path = OffsetPath::Punch(settings);
  tween.usePath = true;
  tween.snapping = snapping;
  tween.durationSeconds = settings.durationSeconds;
  return Start(std::move(tween), target);
}

TweenHandle Tweener::PunchPosition(TweenTarget target, Vec3 punch, float durationSeconds, int vibrato,
                                   float elasticity, bool snapping) {
  return Punch(std::move(target), {durationSeconds, punch, vibrato, elasticity}, snapping);
}

TweenHandle Tweener::PunchScale(TweenTarget target, Vec3 punch, float durationSeconds, int vibrato,
                                float elasticity) {
  return Punch(std::move(target), {durationSeconds, punch, vibrato, elasticity}, false);
}

void Tweener::Step(float scaledDeltaSeconds, float unscaledDeltaSeconds) {
  m_pool->Step(scaledDeltaSeconds, unscaledDeltaSeconds);
}

void Tweener::KillAll() { m_pool->KillAll(); }

// Matches by key alone, so targets left at the default key 0 would all end together.
void Tweener::KillTarget(uint64_t targetKey) { m_pool->KillTarget(targetKey); }

size_t Tweener::ActiveCount() const { return m_pool->ActiveCount(); }

}  // namespace fs
