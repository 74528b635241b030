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

#include <algorithm>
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
  const std::vector<Transition>& Resolve(const Unchanged& unchanged) {
    return ResolveStep<false>(unchanged);
  }
  const std::vector<Transition>& Resolve() {
    return Resolve([](const Pair&) { return false; });
  }

  // As Resolve, but a pair held, unseen and unchanged is set aside instead of being
  // asked about again every step (a level's cones rest in their zones and on the
  // ground for minutes). It comes back when Wake names one of its colliders, or on
  // WakeAll: the caller must name, before each call, every collider for which
  // `unchanged` may have turned false since its pairs were set aside.
  template <class Unchanged>
  const std::vector<Transition>& ResolveSettling(const Unchanged& unchanged) {
    return ResolveStep<true>(unchanged);
  }
  void Wake(ColliderId collider) {
    if (collider.index < m_restingPairsOf.size() && m_restingPairsOf[collider.index] != 0) WakePairsOf(collider);
  }
  void WakeAll();

  // Drops every held pair with this collider and raises nothing for them: a collider that
  // is disabled or removed leaves silently.
  void Forget(ColliderId collider);

  // Room for this many pairs held at once among colliders with slots below
  // `colliders`, so that pairs coming, settling and waking in play grow no list.
  void Reserve(size_t pairs, size_t colliders);

  bool IsTouching(ColliderId first, ColliderId second) const;
  size_t HeldCount() const { return m_held.size() + m_resting.size(); }

private:
  struct Held;
  // Several contact points of one pair collapse into one observation; sorted by pair.
  void SortObservations();
  template <bool kSetAside, class Unchanged>
  const std::vector<Transition>& ResolveStep(const Unchanged& unchanged);
  void WakePairsOf(ColliderId collider);
  // Merges sorted `from` into sorted `into`.
  void MergeInto(std::vector<Held>& into, std::vector<Held>& from);
  void CountResting(const Pair& pair, int by);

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
  // Pairs set aside at rest, sorted by pair; how many of them each collider (by
  // index) is in; those woken for the next call and those set aside by this one.
  std::vector<Held> m_resting;
  std::vector<uint32_t> m_restingPairsOf;
  std::vector<Held> m_woken;
  std::vector<Held> m_settled;
  std::vector<Held> m_merged;
};

template <bool kSetAside, class Unchanged>
const std::vector<TouchTracker::Transition>& TouchTracker::ResolveStep(const Unchanged& unchanged) {
  m_transitions.clear();
  SortObservations();
  if (!m_woken.empty()) {
    // Back among the held, where they would have stayed all along.
    std::sort(m_woken.begin(), m_woken.end(), [](const Held& a, const Held& b) { return a.pair < b.pair; });
    MergeInto(m_held, m_woken);
  }
  m_next.clear();
  // A held pair not seen this step either lingers or ends.
  auto unseen = [&](const Held& h) {
    if (h.missedSteps == 0 && unchanged(h.pair)) {
      if constexpr (kSetAside) {
        m_settled.push_back({h.pair, 0});
        CountResting(h.pair, +1);
      } else {
        m_next.push_back({h.pair, 0});
      }
    } else if (h.missedSteps < m_lingerSteps) {
      m_next.push_back({h.pair, h.missedSteps + 1});
    } else {
      m_transitions.push_back({h.pair, false, 0});
    }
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
  if (!m_settled.empty()) MergeInto(m_resting, m_settled);
  return m_transitions;
}

}  // namespace fs
