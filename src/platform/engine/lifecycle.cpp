#include "platform/engine/lifecycle.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/engine_internal.h"

namespace fs {

namespace {

using S = ComponentState;
using ComponentList = ScratchLists<std::shared_ptr<Component>>::Lease;

bool Awoken(const Component& c) { return c.State() != S::Created && c.State() != S::Destroyed; }
bool Started(const Component& c) { return c.State() == S::Running || c.State() == S::Paused; }
bool Ended(const Component& c) { return c.State() == S::Destroyed; }
bool DestroyMarked(const Component& c) { return c.State() == S::DisablePending || c.State() == S::DestroyPending; }

}  // namespace

void Lifecycle::Added(Component& c, ObjectData& object, bool sceneBuilding) {
  if (c.IsBehaviour()) {
    auto* b = static_cast<Behaviour*>(&c);
    m_behaviours.push_back(b);
    m_fixedList.push_back(b);
    m_updateList.push_back(b);
    m_lateList.push_back(b);
  }
  if (object.state == ObjectState::Building && sceneBuilding) {
    m_deferredAwake.push_back(&c);
  } else if (object.activeInHierarchy) {
    Awake(c);
    // Awake may have hidden or destroyed the object; look again.
    Refresh(c);
  }
}

void Lifecycle::SetEnabled(Component& c, bool enabled) {
  if (c.m_enabled == enabled) return;
  c.m_enabled = enabled;
  Refresh(c);
}

void Lifecycle::Awake(Component& c) {
  // Awoken before the hook runs: an Awake that hides or destroys its own
  // object finds the component already past Created.
  c.m_state = S::Disabled;
  if (c.IsBehaviour()) static_cast<Behaviour&>(c).Awake();
}

void Lifecycle::Refresh(Component& c) {
  if (!Awoken(c) || DestroyMarked(c)) return;
  const ObjectData* d = m_engine.Data(c.m_object.Id());
  const bool now = d && d->Shown() && c.m_enabled;
  if (now == c.IsActiveAndEnabled()) return;
  if (!now) {
    Disable(c);
    return;
  }
  const bool started = Started(c);
  c.m_state = started ? S::Running : S::Enabled;
  if (c.IsBehaviour()) {
    static_cast<Behaviour&>(c).OnEnable();
    // Queued even when OnEnable disabled it again: Start runs only for one
    // still enabled when the queue is drained.
    if (!started) m_startQueue.push_back(&c);
  }
  c.OnActiveAndEnabledChanged(true);
}

void Lifecycle::Disable(Component& c) {
  c.m_state = Started(c) ? S::Paused : S::Disabled;
  if (c.IsBehaviour()) static_cast<Behaviour&>(c).OnDisable();
  c.OnActiveAndEnabledChanged(false);
}

void Lifecycle::Activate(ObjectData& object, bool sceneBuilding) {
  // A snapshot: Awake and OnEnable may add components.
  ComponentList comps(m_engine.m_componentLists);
  comps->assign(object.components.begin(), object.components.end());
  for (auto& c : *comps) {
    if (Ended(*c)) continue;
    if (object.state == ObjectState::Building && sceneBuilding) continue;
    if (c->m_state == S::Created) Awake(*c);
    Refresh(*c);
  }
}

void Lifecycle::Deactivate(ObjectData& object) {
  ComponentList comps(m_engine.m_componentLists);
  comps->assign(object.components.begin(), object.components.end());
  for (auto& c : *comps) {
    if (c->IsActiveAndEnabled()) Disable(*c);
    // A hidden object's sequences end; its delayed calls wait for destroy.
    if (c->IsBehaviour()) m_engine.GetScheduler().StopSequencesOf(static_cast<Behaviour*>(c.get()));
  }
}

void Lifecycle::MarkDestroyed(ObjectData& object) {
  // No hook runs on it again this frame; OnDisable and OnDestroy follow at
  // the frame's end, and systems see it gone at once.
  for (auto& c : object.components) {
    if (c->IsActiveAndEnabled()) {
      c->m_state = S::DisablePending;
      c->OnActiveAndEnabledChanged(false);
    } else if (Awoken(*c) && !DestroyMarked(*c)) {
      c->m_state = S::DestroyPending;
    }
    if (c->IsBehaviour()) m_engine.GetScheduler().StopSequencesOf(static_cast<Behaviour*>(c.get()));
  }
}

void Lifecycle::End(ObjectData& object) {
  Scheduler& scheduler = m_engine.GetScheduler();
  ComponentList comps(m_engine.m_componentLists);
  comps->assign(object.components.begin(), object.components.end());
  // OnDisable first for every component of the object, then OnDestroy.
  for (auto& c : *comps) {
    if (c->IsActiveAndEnabled()) {
      Disable(*c);
    } else if (c->m_state == S::DisablePending && c->IsBehaviour()) {
      static_cast<Behaviour*>(c.get())->OnDisable();
    }
    if (c->IsBehaviour()) {
      auto* b = static_cast<Behaviour*>(c.get());
      scheduler.StopSequencesOf(b);
      scheduler.CancelCallsOf(b);
    }
  }
  for (auto& c : *comps) {
    if (c->IsBehaviour()) {
      auto* b = static_cast<Behaviour*>(c.get());
      scheduler.StopSequencesOf(b);
      scheduler.CancelCallsOf(b);
      if (Awoken(*c)) b->OnDestroy();
      // OnDestroy may have started or scheduled more; none of it may run.
      scheduler.StopSequencesOf(b);
      scheduler.CancelCallsOf(b);
    }
    m_engine.NotifyComponentRemoved(*c);
    c->m_state = S::Destroyed;
    // Left in the start and awake queues (which skip it) until ReleaseEnded
    // sweeps them once: a search per component made large teardowns
    // quadratic.
    m_behavioursDirty = true;
    m_ended.push_back(c);
  }
}

void Lifecycle::FlushDeferredAwakes() {
  std::vector<Component*> pending;
  pending.swap(m_deferredAwake);
  for (Component* c : pending)
    if (ObjectData* d = m_engine.Data(c->m_object.Id()))
      if (d->state == ObjectState::Building) d->state = ObjectState::Live;
  for (Component* c : pending) {
    if (c->m_state != S::Created) continue;
    const ObjectData* d = m_engine.Data(c->m_object.Id());
    if (!d || !d->activeInHierarchy) continue;
    Awake(*c);
    Refresh(*c);
  }
}

void Lifecycle::RunStarts() {
  // Starts queued by a Start run in the next round. Nothing a Start does
  // runs this pass again, so the one kept list is enough.
  while (!m_startQueue.empty()) {
    m_startRun.clear();
    m_startRun.swap(m_startQueue);
    for (Component* c : m_startRun) {
      if (c->m_state != S::Enabled) continue;
      c->m_state = S::Running;
      static_cast<Behaviour*>(c)->Start();
    }
  }
  m_startRun.clear();
}

void Lifecycle::RunPass(std::vector<Behaviour*>& list, void (Behaviour::*hook)()) {
  // Hooks may add behaviours (which join the lists at the end and start on
  // their own schedule), so the count is taken first. Ended ones stay in
  // memory until ReleaseEnded, so the pointers hold for the whole pass.
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = list[i];
    if (b->m_state == S::Running) (b->*hook)();
  }
  if (m_hookListsDirty) PruneHookLists();
}

void Lifecycle::PruneHookLists() {
  m_hookListsDirty = false;
  std::erase_if(m_fixedList, [](Behaviour* b) { return b->m_missingHooks & Behaviour::kHookFixedUpdate; });
  std::erase_if(m_updateList, [](Behaviour* b) { return b->m_missingHooks & Behaviour::kHookUpdate; });
  std::erase_if(m_lateList, [](Behaviour* b) { return b->m_missingHooks & Behaviour::kHookLateUpdate; });
}

void Lifecycle::TakeDestroyQueue(std::vector<ObjectId>& into) {
  into.clear();
  into.swap(m_destroyQueue);
}

void Lifecycle::ReleaseEnded() {
  if (m_behavioursDirty) {
    auto ended = [](Behaviour* b) { return b->m_state == S::Destroyed; };
    std::erase_if(m_behaviours, ended);
    std::erase_if(m_fixedList, ended);
    std::erase_if(m_updateList, ended);
    std::erase_if(m_lateList, ended);
    auto gone = [](Component* c) { return c->m_state == S::Destroyed; };
    std::erase_if(m_startQueue, gone);
    std::erase_if(m_deferredAwake, gone);
    m_behavioursDirty = false;
  }
  m_ended.clear();
}

void Lifecycle::Clear() {
  m_behaviours.clear();
  m_fixedList.clear();
  m_updateList.clear();
  m_lateList.clear();
  m_startQueue.clear();
  m_deferredAwake.clear();
  m_ended.clear();
}

}  // namespace fs
