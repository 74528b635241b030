#pragma once
// The lifecycle of components: the one place that moves a component from
// state to state (ComponentState, component.h), calls its hooks in their
// fixed order, and keeps the queues that make changes during a pass safe.
//
//   Created --Awake--> Disabled <--enable/disable--> Enabled --Start--> Running
//                                                                  ^      |
//                                                                  +------+-- Paused
//   any live state --Destroy--> DisablePending (was enabled) or DestroyPending
//   --end of frame: OnDisable, then OnDestroy when it was awoken--> Destroyed
//
// Queues, each drained at its fixed moment of the frame (see engine.h):
// awakes deferred while a scene is built, Starts, objects to destroy, and the
// per-frame hook lists (registration order; a class that lacks a hook leaves
// that list the first time it is called). Owned by the engine; main thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object_id.h"

namespace fs {

class Engine;
struct ObjectData;

class Lifecycle {
 public:
  explicit Lifecycle(Engine& engine) : m_engine(engine) {}
  Lifecycle(const Lifecycle&) = delete;
  Lifecycle& operator=(const Lifecycle&) = delete;

  // A component joined an object: Awake (and OnEnable) now when the object
  // is shown, after the build when it was made during a scene build.
  void Added(Component& c, ObjectData& object, bool sceneBuilding);
  void SetEnabled(Component& c, bool enabled);
  // The object became shown or hidden in the hierarchy.
  void Activate(ObjectData& object, bool sceneBuilding);
  void Deactivate(ObjectData& object);
  // Marks the components of a destroyed object (OnDisable and OnDestroy
  // follow at the frame's end, from End).
  void MarkDestroyed(ObjectData& object);
  // Ends every component of an object that is going away now.
  void End(ObjectData& object);
  // Awakes held back while a scene was being built.
  void FlushDeferredAwakes();

  void RunStarts();
  void RunFixedUpdate() { RunPass(m_fixedList, &Behaviour::FixedUpdate); }
  void RunUpdate() { RunPass(m_updateList, &Behaviour::Update); }
  void RunLateUpdate() { RunPass(m_lateList, &Behaviour::LateUpdate); }
  // After the destroys: lets go of ended components.
  void ReleaseEnded();
  void NoteMissingHook() { m_hookListsDirty = true; }

  // Live behaviours in registration order.
  const std::vector<Behaviour*>& Behaviours() const { return m_behaviours; }

  // The objects destroyed this frame, in the order they were destroyed.
  void QueueDestroy(ObjectId id) { m_destroyQueue.push_back(id); }
  // Swaps the queue into `into` (emptied first), so both keep their room.
  void TakeDestroyQueue(std::vector<ObjectId>& into);

  // On engine shutdown, after every object ended.
  void Clear();

 private:
  void Awake(Component& c);
  void Refresh(Component& c);
  void Disable(Component& c);
  void RunPass(std::vector<Behaviour*>& list, void (Behaviour::*hook)());
  void PruneHookLists();

  Engine& m_engine;
  std::vector<Behaviour*> m_behaviours;  // registration order, live only
  // Those that (may) have each per-frame hook, in registration order.
  std::vector<Behaviour*> m_fixedList, m_updateList, m_lateList;
  bool m_hookListsDirty = false;
  bool m_behavioursDirty = false;
  // May hold a component twice (enabled, disabled, enabled again before its
  // Start); RunStarts looks at the state, so the second entry does nothing.
  std::vector<Component*> m_startQueue;
  // The starts being run, taken from the queue; kept with its room.
  std::vector<Component*> m_startRun;
  std::vector<Component*> m_deferredAwake;
  std::vector<ObjectId> m_destroyQueue;
  // Ended components, kept until the behaviour lists have let go of them.
  std::vector<std::shared_ptr<Component>> m_ended;
};

}  // namespace fs
