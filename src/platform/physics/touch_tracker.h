#pragma once
// Turns the pairs seen touching in each step into begin and end transitions, so that a
// crossing raises exactly one begin and one end however many contact points it has.
//
// A pair can begin only when it is observed with `canBegin` (real overlap); once begun it
// stays while it is observed at all (Bullet keeps contact points a little past the
// surface), which gives the hysteresis that stops flicker on a boundary. A tracker made
// with a linger keeps a touch through that many steps without observations, so a body
// shoved along in front of another, which loses its contact points now and then, stays
// one touch. Pairs are kept sorted, so transitions come out in the same order for the
// same inputs.

#include <cstdint>
#include <vector>

#include "platform/physics/physics_types.h"

namespace fs {

class TouchTracker {
public:
  struct Pair {
    ColliderId first;
    ColliderId second;
    constexpr bool operator==(const Pair&) const = default;
    constexpr auto operator<=>(const Pair&) const = default;
  };

  struct Transition {
    Pair pair;
    bool begins = false;  // false: the touch ended
    uint32_t payload = 0; // the observation's payload, for begins
  };

  explicit TouchTracker(int lingerSteps = 0) : m_lingerSteps(lingerSteps) {}

  // Order matters to the caller (trigger, other); contacts pass a normalised order.
  void Observe(ColliderId first, ColliderId second, bool canBegin, uint32_t payload);

  // Compares this step's observations with the pairs held so far; the observations are
  // consumed. The result stays valid until the next call. A pair held and seen in the
  // last step but not in this one stays held as seen when `unchanged(pair)` says its
  // contact points cannot have changed (the caller skipped looking at them). Asked of
  // every pair at rest (cones inside a zone) each step, so it is a template the
  // compiler can fold in.
  template <class Unchanged>
  const std::vector<Transition>& Resolve(const Unchanged& unchanged);
  const std::vector<Transition>& Resolve() {
    return Resolve([](const Pair&) { return false; });
  }

  // Drops every held pair with this collider and raises nothing for them: a collider that
  // is disabled or removed leaves silently.
  void Forget(ColliderId collider);

  bool IsTouching(ColliderId first, ColliderId second) const;
  size_t HeldCount() const { return m_held.size(); }

private:
  // Several contact points of one pair collapse into one observation; sorted by pair.
  void SortObservations();

  struct Observation {
    Pair pair;
    bool canBegin = false;
    uint32_t payload = 0;
    uint32_t order = 0;  // when it came, so equal pairs keep their order in the sort
  };
  struct Held {
    Pair pair;
    int missedSteps = 0;
  };
  int m_lingerSteps = 0;
  std::vector<Observation> m_observed;
  std::vector<Held> m_held;  // sorted by pair
  std::vector<Held> m_next;
  std::vector<Transition> m_transitions;
};

template <class Unchanged>
const std::vector<TouchTracker::Transition>& TouchTracker::Resolve(const Unchanged& unchanged) {
  m_transitions.clear();
  SortObservations();
  m_next.clear();
  // A held pair not seen this step either lingers or ends.
  auto unseen = [&](const Held& h) {
    if (h.missedSteps == 0 && unchanged(h.pair))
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

}  // namespace fs
