#pragma once
// Components and behaviours.
//
// A Component is data or behaviour attached to one scene object; the object
// owns it. A Behaviour is a component whose hooks the engine calls at fixed
// moments of the frame (see Engine::Frame for the order):
//   Awake       once, when the object is first shown (at once on AddComponent
//               for a shown object; after the whole scene exists while a scene
//               is being built)
//   OnEnable    each time it becomes enabled on a shown object
//   Start       once, before its first FixedUpdate or Update
//   FixedUpdate every physics step;  Update and LateUpdate every frame
//   OnTriggerEnter / OnTriggerExit / OnCollisionEnter  after the physics step
//   OnDisable   when disabled or its object hidden or destroyed
//   OnDestroy   once, at the end of the frame its object was destroyed in
// Hooks are never called on a behaviour whose object is hidden, disabled or
// waiting to be destroyed. Where a component stands is its one state
// (ComponentState below); the engine's lifecycle unit (lifecycle.h) alone
// moves it and keeps the queues behind the order above.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/engine/scene_object.h"
#include "platform/engine/sequence.h"

namespace fs {

class Engine;
class Collider;
struct Collision;

// Where a component is in its life; only the engine's lifecycle
// (lifecycle.h) moves it on.
enum class ComponentState : uint8_t {
  Created,         // added; Awake waits for a shown object or its scene's build
  Disabled,        // awoken; disabled or on a hidden object; Start not run yet
  Enabled,         // awoken and enabled on a shown object; Start queued
  Running,         // started and enabled on a shown object: per-frame hooks run
  Paused,          // started; disabled or on a hidden object
  DisablePending,  // destroyed while enabled: OnDisable, OnDestroy at frame end
  DestroyPending,  // destroyed while awoken and not enabled: OnDestroy at frame end
  Destroyed,
};

// What a component is, for systems that pick theirs out of an object's
// components without a dynamic_cast. The engine keeps its own list of the
// cameras, so a search for them needs no walk of the scene.
enum class ComponentKind : uint8_t { Other, Collider, PhysicsBody, Camera };

// The kind a component type is known by, for the types that have one.
template <class T>
inline constexpr ComponentKind kKindOf = ComponentKind::Other;

class Component;
// dynamic_cast<T*>, told by the kind for the types that have one: searches
// for colliders and bodies run over every component of a scene.
template <class T>
T* ComponentAs(Component* c);

class Component : public std::enable_shared_from_this<Component> {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // The object this component sits on (a dead handle once destroyed).
  SceneObject Object() const { return m_object; }
  Engine& GetEngine() const;
  bool HasEngine() const { return m_engine != nullptr; }
  // False once the component's object has been destroyed.
  bool IsAlive() const { return m_engine != nullptr && m_state != ComponentState::Destroyed; }

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  // Enabled, on a shown object, and not yet destroyed.
  bool IsActiveAndEnabled() const {
    return m_state == ComponentState::Enabled || m_state == ComponentState::Running;
  }
  ComponentState State() const { return m_state; }

  // The class name used by scenario scripts and traces ("PlayerHandler_VX").
  virtual std::string_view TypeName() const { return "Component"; }
  virtual bool IsBehaviour() const { return false; }

  uint32_t Serial() const { return m_serial; }
  ComponentKind Kind() const { return m_kind; }

 protected:
  explicit Component(ComponentKind kind) : m_kind(kind) {}
  // Called after the enabled or shown state changed; data components use it
  // to tell their system.
  virtual void OnActiveAndEnabledChanged(bool /*now*/) {}
  // While watched, OnTransformChanged runs at once whenever the world pose,
  // scale or layer of this component's object may have changed: a local pose
  // of it or of a parent was set, or it was moved to another parent. Lets a
  // system hear of moves without looking at every object each frame. Needs
  // the component on an object; a destroyed component stops being watched.
  void WatchTransform(bool watch);
  virtual void OnTransformChanged() {}

 private:
  friend class Engine;
  friend class Lifecycle;
  friend class Scheduler;
  SceneObject m_object;
  Engine* m_engine = nullptr;
  uint32_t m_serial = 0;
  // The setting (SetEnabled), apart from the state: a disabled component
  // keeps its place in the lifecycle and picks up where it was.
  bool m_enabled = true;
  ComponentState m_state = ComponentState::Created;
  bool m_watchesTransform = false;
  ComponentKind m_kind = ComponentKind::Other;
  int m_liveSequences = 0;  // the scheduler's count, so most stops cost nothing
};

class Behaviour : public Component {
 public:
  Behaviour() = default;
  bool IsBehaviour() const override { return true; }
  std::string_view TypeName() const override { return "Behaviour"; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The per-frame hooks a class does not override tell the engine so on
  // their first call, and are never called again: a scene full of
  // behaviours pays only for the hooks they have. An override must not call
  // these base versions.
  virtual void FixedUpdate() { NoHook(kHookFixedUpdate); }
  virtual void Update() { NoHook(kHookUpdate); }
  virtual void LateUpdate() { NoHook(kHookLateUpdate); }
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Starts a sequence owned by this behaviour: its first step runs now.
  // A behaviour on a hidden or destroyed object starts nothing.
  SequenceHandle StartSequence(Sequence sequence);
  void StopAllSequences();
  // Runs fn once after delaySeconds of game time, or every periodSeconds after
  // that when periodSeconds > 0. Calls end with the behaviour's object.
  CallHandle Invoke(std::function<void()> fn, float delaySeconds, float periodSeconds = 0);
  CallHandle InvokeReal(std::function<void()> fn, float delaySeconds, float periodSeconds = 0);
  void CancelInvokes();

 protected:
  explicit Behaviour(ComponentKind kind) : Component(kind) {}

 private:
  friend class Lifecycle;
  friend class Scheduler;
  enum : uint8_t { kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4 };
  void NoHook(uint8_t hook);
  uint8_t m_missingHooks = 0;
};

// Ref<T>: a component handle that may outlive its component. Get() gives
// nullptr once the component's object is destroyed. Through operator-> a dead
// Ref reaches a detached stand-in, so a write through a stale Ref changes
// nothing in any scene (the game's own code relies on that when a controller
// outlives its scene). The stand-in is made on the first such use and kept
// for the life of the Ref (its copies share it), so `ref->Set(ref->Get() + 1)`
// reads and writes one live object. Main thread only, like the components.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* component) : m_ptr(component ? std::static_pointer_cast<T>(component->shared_from_this()) : nullptr) {}
  Ref(std::shared_ptr<T> p) : m_ptr(std::move(p)) {}
  T* Get() const { return m_ptr && m_ptr->IsAlive() ? m_ptr.get() : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const {
    if (T* p = Get()) return p;
    if (!m_standIn) m_standIn = std::make_shared<T>();
    return m_standIn.get();
  }
  T& operator*() const { return *operator->(); }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  // The shared pointer, even to a destroyed component (keeps it readable).
  const std::shared_ptr<T>& Shared() const { return m_ptr; }

 private:
  std::shared_ptr<T> m_ptr;
  mutable std::shared_ptr<T> m_standIn;
};

template <class T>
T* ComponentAs(Component* c) {
  if constexpr (kKindOf<T> != ComponentKind::Other)
    return c->Kind() == kKindOf<T> ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

}  // namespace fs
