/*
 * Forwards requests made on a component to the engine that owns its object: enabling and transform
 * watching go to the engine itself, sequences and delayed calls to its scheduler. A component
 * learns its engine when it is added to an object, so most methods first check for one and
 * otherwise do nothing or return an empty handle. The handles and awaiters at the end reach the
 * scheduler directly, by slot and generation or through the promise of the waiting sequence.
 */
#include "platform/engine/component.h"

#include <cassert>

#include "platform/engine/engine.h"

namespace fs {

Engine& Component::GetEngine() const {
  assert(m_engine && "Component::GetEngine on a component that was never added to an object");
  return *m_engine;
}

void Component::WatchTransform(bool watch) {
  if (m_engine) m_engine->SetTransformWatched(*this, watch);
}

// Before the component is added, or after it is destroyed, only the setting is stored. On a live
// one the engine's lifecycle makes the change, so that its state and hooks follow.
void Component::SetEnabled(bool enabled) {
  if (IsAlive())
    m_engine->SetComponentEnabled(*this, enabled);
  else
    m_enabled = enabled;
}

SequenceHandle Behaviour::StartSequence(Sequence sequence) {
  // Like a hidden object's sequences, one started on it would end at once.
  if (!IsAlive() || !Object().ActiveInHierarchy()) return {};
  return GetEngine().GetScheduler().Start(sequence.Release(), this);
}

// Called by the base versions of the per-frame hooks. The bits add up: a class without Update (2)
// and LateUpdate (4) ends with 6.
void Behaviour::NoHook(uint8_t hook) {
  m_missingHooks |= hook;
  if (IsAlive()) GetEngine().NoteMissingHook();
}

void Behaviour::StopAllSequences() {
  if (IsAlive()) GetEngine().GetScheduler().StopSequencesOf(this);
}

CallHandle Behaviour::Invoke(std::function<void()> fn, float delaySeconds, float periodSeconds) {
  if (!IsAlive()) return {};
  return GetEngine().GetScheduler().Invoke(this, std::move(fn), delaySeconds, periodSeconds, TimeKind::Game);
}

CallHandle Behaviour::InvokeReal(std::function<void()> fn, float delaySeconds, float periodSeconds) {
  if (!IsAlive()) return {};
  return GetEngine().GetScheduler().Invoke(this, std::move(fn), delaySeconds, periodSeconds, TimeKind::Real);
}

void Behaviour::CancelInvokes() {
  if (IsAlive()) GetEngine().GetScheduler().CancelCallsOf(this);
}

// ---------------------------------------------------------------- sequences

std::shared_ptr<const void> Sequence::promise_type::KeepAliveOf(const Component& c) {
  // Components are always owned by shared pointers; one made outside an
  // object (a test's stack instance) has none, and is then not kept.
  std::weak_ptr<const Component> weak = c.weak_from_this();
  return weak.lock();
}

// Returning false resumes the parent at once instead of suspending it; the scheduler decides
// which.
bool Sequence::ChildAwaiter::await_suspend(Handle parent) {
  Scheduler* scheduler = parent.promise().scheduler;
  assert(scheduler && "co_await of a sequence outside a started sequence");
  return scheduler->WaitChild(parent.promise().slot, child);
}

// Takes the condition out of the awaiter and clears its pointer first, so the heap object has one
// owner, which is deleted here. A null condition is passed on as an empty function.
void WaitUntil::await_suspend(Sequence::Handle h) {
  std::function<bool()>* condition = m_condition;
  m_condition = nullptr;
  h.promise().scheduler->WaitCondition(h.promise().slot, condition ? std::move(*condition) : nullptr);
  delete condition;
}

// A handle without a scheduler reads as not running, and stopping it does nothing.
bool SequenceHandle::IsRunning() const { return m_scheduler && m_scheduler->IsRunning(m_slot, m_generation); }
void SequenceHandle::Stop() const {
  if (m_scheduler) m_scheduler->Stop(m_slot, m_generation);
}
bool CallHandle::IsPending() const { return m_scheduler && m_scheduler->IsPending(m_slot, m_generation); }
void CallHandle::Cancel() const {
  if (m_scheduler) m_scheduler->Cancel(m_slot, m_generation);
}

}  // namespace fs
