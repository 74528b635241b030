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

const std::vector<TouchTracker::Transition>& TouchTracker::Resolve(Unchanged unchanged, const void* context) {
  m_transitions.clear();
  // Several contact points of one pair collapse into one observation; a pair that may
  // begin keeps the payload of its first point that may begin.
  // Ordered as a stable sort would order them, without the buffer one allocates.
  std::sort(m_observed.begin(), m_observed.end(), [](const Observation& x, const Observation& y) {
    if (x.pair != y.pair) return x.pair < y.pair;
    if (x.canBegin != y.canBegin) return x.canBegin > y.canBegin;
    return x.order < y.order;
  });
  m_next.clear();
  // A held pair not seen this step either lingers or ends.
  auto unseen = [&](const Held& h) {
    if (h.missedSteps == 0 && unchanged && unchanged(context, h.pair))
      m_next.push_back({h.pair, 0});
    else if (h.missedSteps < m_lingerSteps)
      m_next.push_back({h.pair, h.missedSteps + 1});
    else
      m_transitions.push_back({h.pair, false, 0});
  };
  size_t held = 0;
  size_t i = 0;
  while (i < m_observed.size()) {
    const Observation& obs = m_observed[i];
    while (held < m_held.size() && m_held[held].pair < obs.pair) unseen(m_held[held++]);
    bool wasHeld = held < m_held.size() && m_held[held].pair == obs.pair;
    if (wasHeld) {
      m_next.push_back({obs.pair, 0});
      ++held;
    } else if (obs.canBegin) {
      m_next.push_back({obs.pair, 0});
      m_transitions.push_back({obs.pair, true, obs.payload});
    }
    while (i < m_observed.size() && m_observed[i].pair == obs.pair) ++i;
  }
  while (held < m_held.size()) unseen(m_held[held++]);
  m_held.swap(m_next);
  m_observed.clear();
  return m_transitions;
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
