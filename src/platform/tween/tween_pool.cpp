#include "platform/tween/tween_pool.h"

#include <cassert>
#include <cmath>

namespace fs::tween_detail {
namespace {

Vec3 Snap(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

}  // namespace

Vec3 Tween::ValueAt(float t) const {
  Vec3 value;
  if (usePath) {
    // Pinned ends: the start value comes back to the bit, never start + 0.0001,
    // and unsnapped, so a shake leaves a fractional position as it found it.
    if (!(t > 0.0f && t < 1.0f)) return start;
    value = start + path.Offset(t);
  } else {
    // This blend gives exactly `start` at 0 and exactly `end` at 1.
    float u = EaseValue(ease, t);
    value = start * (1.0f - u) + end * u;
  }
  return snapping ? Snap(value) : value;
}

TweenId TweenPool::Add(Tween tween) {
  uint32_t index;
  if (!m_freeSlots.empty()) {
    index = m_freeSlots.back();
    m_freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(m_slots.size());
    m_slots.emplace_back();
  }
  Slot& slot = m_slots[index];
  if (slot.tween)
    *slot.tween = std::move(tween);
  else
    slot.tween = std::make_unique<Tween>(std::move(tween));
  slot.live = true;
  TweenId id{index, slot.generation};
  m_order.push_back(id);
  ++m_activeCount;
  return id;
}

bool TweenPool::IsLive(TweenId id) const {
  return id.index < m_slots.size() && m_slots[id.index].generation == id.generation && m_slots[id.index].live;
}

void TweenPool::Release(Slot& slot) {
  // What the tween held (its setter's and callback's captures) goes now.
  *slot.tween = Tween{};
}

Tween* TweenPool::Find(TweenId id) { return IsLive(id) ? m_slots[id.index].tween.get() : nullptr; }

const Tween* TweenPool::Find(TweenId id) const {
  return IsLive(id) ? m_slots[id.index].tween.get() : nullptr;
}

void TweenPool::Retire(TweenId id) {
  Slot& slot = m_slots[id.index];
  // Moving the generation on is what makes every handle to it inactive.
  if (++slot.generation == 0) slot.generation = 1;
  --m_activeCount;
  slot.live = false;
  if (m_stepping) {
    m_graveyard.push_back(id.index);
  } else {
    Release(slot);
    m_freeSlots.push_back(id.index);
  }
}

void TweenPool::Kill(TweenId id) {
  if (IsLive(id)) Retire(id);
}

void TweenPool::KillAll() {
  for (TweenId id : m_order)
    if (IsLive(id)) Retire(id);
  if (!m_stepping) m_order.clear();
}

void TweenPool::KillTarget(uint64_t targetKey) {
  for (TweenId id : m_order)
    if (IsLive(id) && m_slots[id.index].tween->targetKey == targetKey) Retire(id);
}

bool TweenPool::Advance(TweenId id, Tween& tween, double deltaSeconds) {
  tween.elapsedSeconds += deltaSeconds;
  bool endless = tween.loops < 0;
  uint64_t totalLoops = endless ? 0 : static_cast<uint64_t>(tween.loops < 1 ? 1 : tween.loops);
  bool finished = false;
  // A zero-length tween jumps to its end; looping it would never end.
  if (tween.durationSeconds <= 0) {
    finished = true;
    tween.completedLoops = endless ? 0 : totalLoops - 1;
  } else if (tween.elapsedSeconds >= tween.durationSeconds) {
    // Whole loops passed in this step (more than one for a long frame).
    double passed = std::floor(tween.elapsedSeconds / tween.durationSeconds);
    if (passed < 1) passed = 1;
    if (!endless && static_cast<double>(tween.completedLoops) + passed >= static_cast<double>(totalLoops)) {
      finished = true;
      tween.completedLoops = totalLoops - 1;
    } else {
      tween.completedLoops += static_cast<uint64_t>(passed);
      tween.elapsedSeconds -= passed * tween.durationSeconds;
      if (tween.elapsedSeconds < 0) tween.elapsedSeconds = 0;
    }
  }
  bool backwards = tween.loopType == LoopType::Yoyo && tween.completedLoops % 2 == 1;
  float t = finished ? 1.0f : static_cast<float>(tween.elapsedSeconds / tween.durationSeconds);
  if (t > 1.0f) t = 1.0f;
  if (tween.shakePending) {
    tween.path = OffsetPath::Shake(tween.shake, tween.shakeSeed);
    tween.shakePending = false;
  }
  tween.set(tween.ValueAt(backwards ? 1.0f - t : t));
  if (!finished) return true;
  // The setter may have killed this tween; a killed tween does not complete.
  if (!IsLive(id)) return false;
  // Retire before the callback so the handle already reads inactive there,
  // and the callback may start a new tween on the same target.
  std::function<void()> onComplete = std::move(tween.onComplete);
  Retire(id);
  if (onComplete) onComplete();
  return false;
}

void TweenPool::Step(float scaledDeltaSeconds, float unscaledDeltaSeconds) {
  assert(!m_stepping && "TweenPool::Step called from inside a tween callback");
  m_stepping = true;
  // Tweens added by callbacks land past this count and wait for the next step.
  size_t count = m_order.size();
  for (size_t i = 0; i < count; ++i) {
    TweenId id = m_order[i];
    // Look up by index every time: a callback may have grown the vectors, but
    // the tween itself lives on the heap and stays put until Compact().
    if (!IsLive(id)) continue;
    Tween& tween = *m_slots[id.index].tween;
    double delta = tween.independentOfTimeScale ? unscaledDeltaSeconds : scaledDeltaSeconds;
    // Time scale 0 (or a paused clock) leaves the value exactly where it is.
    if (!(delta > 0)) continue;
    if (!Advance(id, tween, delta) && IsLive(id)) Retire(id);
  }
  m_stepping = false;
  Compact();
}

void TweenPool::Compact() {
  for (uint32_t index : m_graveyard) {
    Release(m_slots[index]);
    m_freeSlots.push_back(index);
  }
  m_graveyard.clear();
  size_t kept = 0;
  for (TweenId id : m_order)
    if (IsLive(id)) m_order[kept++] = id;
  m_order.resize(kept);
}

}  // namespace fs::tween_detail
