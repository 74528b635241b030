#include "platform/physics/touch_tracker.h"

#include <algorithm>
#include <iterator>

#include "platform/physics/room.h"

namespace fs {

void TouchTracker::Observe(ColliderId first, ColliderId second, bool canBegin, uint32_t payload) {
  const Pair pair{first, second};
  // The points of one manifold come one after another: fold them in at once, as
  // Resolve would (the first point that may begin gives the payload).
  if (!m_observed.empty() && m_observed.back().pair == pair) {
    Observation& last = m_observed.back();
    if (canBegin && !last.canBegin) {
      last.canBegin = true;
      last.payload = payload;
    }
    return;
  }
  m_observed.push_back({pair, canBegin, payload, uint32_t(m_observed.size())});
}

void TouchTracker::SortObservations() {
  // A pair that may begin keeps the payload of its first point that may begin.
  // Ordered as a stable sort would order them, without the buffer one allocates.
  std::sort(m_observed.begin(), m_observed.end(), [](const Observation& x, const Observation& y) {
    if (x.pair != y.pair) return x.pair < y.pair;
    if (x.canBegin != y.canBegin) return x.canBegin > y.canBegin;
    return x.order < y.order;
  });
}

void TouchTracker::Forget(ColliderId collider) {
  auto with = [collider](const Held& h) { return h.pair.first == collider || h.pair.second == collider; };
  std::erase_if(m_held, with);
  std::erase_if(m_woken, with);
  for (const Held& h : m_resting)
    if (with(h)) CountResting(h.pair, -1);
  std::erase_if(m_resting, with);
}

void TouchTracker::CountResting(const Pair& pair, int by) {
  for (ColliderId c : {pair.first, pair.second}) {
    if (c.index >= m_restingPairsOf.size()) m_restingPairsOf.resize(std::max<size_t>(c.index + 1, 256), 0);
    m_restingPairsOf[c.index] += uint32_t(by);
  }
}

void TouchTracker::WakePairsOf(ColliderId collider) {
  // Set aside by index; a pair of another generation in that slot wakes too,
  // which only costs it a look.
  const uint32_t index = collider.index;
  size_t kept = 0;
  for (size_t i = 0; i < m_resting.size(); ++i) {
    const Held& h = m_resting[i];
    if (h.pair.first.index == index || h.pair.second.index == index) {
      CountResting(h.pair, -1);
      m_woken.push_back(h);
    } else {
      m_resting[kept++] = h;
    }
  }
  m_resting.resize(kept);
}

void TouchTracker::WakeAll() {
  for (const Held& h : m_resting) {
    CountResting(h.pair, -1);
    m_woken.push_back(h);
  }
  m_resting.clear();
}

void TouchTracker::MergeInto(std::vector<Held>& into, std::vector<Held>& from) {
  m_merged.clear();
  m_merged.reserve(into.size() + from.size());
  std::merge(into.begin(), into.end(), from.begin(), from.end(), std::back_inserter(m_merged),
             [](const Held& a, const Held& b) { return a.pair < b.pair; });
  into.swap(m_merged);
  from.clear();
}

void TouchTracker::Reserve(size_t pairs, size_t colliders) {
  // The held and merged lists trade places, as do the held and next ones.
  for (std::vector<Held>* list : {&m_held, &m_next, &m_resting, &m_woken, &m_settled, &m_merged}) Room(*list, pairs);
  Room(m_observed, pairs);
  Room(m_transitions, pairs);
  if (m_restingPairsOf.size() < colliders) {
    Room(m_restingPairsOf, colliders);
    m_restingPairsOf.resize(colliders, 0);
  }
}

bool TouchTracker::IsTouching(ColliderId first, ColliderId second) const {
  const Pair key{first, second};
  auto in = [&key](const std::vector<Held>& list) {
    auto it = std::lower_bound(list.begin(), list.end(), key, [](const Held& h, const Pair& p) { return h.pair < p; });
    return it != list.end() && it->pair == key;
  };
  return in(m_held) || in(m_resting) || std::any_of(m_woken.begin(), m_woken.end(), [&key](const Held& h) { return h.pair == key; });
}

}  // namespace fs
