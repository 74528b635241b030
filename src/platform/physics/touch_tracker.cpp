#include "platform/physics/touch_tracker.h"

#include <algorithm>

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
  std::erase_if(m_held, [collider](const Held& h) {
    return h.pair.first == collider || h.pair.second == collider;
  });
}

bool TouchTracker::IsTouching(ColliderId first, ColliderId second) const {
  Pair key{first, second};
  auto it = std::lower_bound(m_held.begin(), m_held.end(), key,
                             [](const Held& h, const Pair& p) { return h.pair < p; });
  return it != m_held.end() && it->pair == key;
}

}  // namespace fs
