/*
 * Runs the game's objects: it stores them in reusable slots, links them into trees, drives each
 * frame and loads scenes. Objects are named by slot index and generation, and Data turns such an
 * id into the object or null, so code looks ids up again after hooks that may have ended them.
 * Frame samples the clock, runs posted work and polls, then starts, fixed steps, updates,
 * scheduled calls and late updates, and last ends destroyed objects and loads a requested scene.
 * Hooks and component states are left to the lifecycle, while observers are told of changes.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine/engine_internal.h"
#include "platform/engine/lifecycle.h"
#include "platform/engine/physics_components.h"

namespace fs {

namespace {
// One current engine per thread. Each constructor remembers the engine it replaces, so nested
// engines can hand the place back.
thread_local Engine* t_current = nullptr;

using ObjectList = ScratchLists<ObjectId>::Lease;
using ComponentList = ScratchLists<std::shared_ptr<Component>>::Lease;
}  // namespace

// The audio tracker is registered twice: as an observer it hears of destroyed sources, and as a
// Poll system it moves the audio clock on before the frame's hooks run.
Engine::Engine(Clock& clock, EngineSettings settings)
    : m_clock(clock), m_settings(settings), m_scheduler(*this, m_time.m_frame),
      m_lifecycle(std::make_unique<Lifecycle>(*this)), m_random(settings.randomSeed),
      m_audio(std::make_unique<RecordingAudioOutput>()), m_audioSources(std::make_unique<AudioSourceTracker>(*this)) {
  m_time.m_fixedDelta = settings.fixedDeltaSeconds;
  AddObserver(m_audioSources.get());
  AddFrameSystem(m_audioSources.get(), FramePhase::Poll);
  m_previousCurrent = t_current;
  t_current = this;
}

Engine::~Engine() {
  // End every object while the engine's services still exist, so OnDisable
  // and OnDestroy can run as they would at a scene change.
  std::vector<ObjectId> roots = m_roots;
  // Works on a copy because OnDestroy may change m_roots. The objects need not unlink themselves,
  // as the list is cleared right after.
  for (ObjectId id : roots) DestroyNow(id, Detach::No);
  m_roots.clear();
  m_lifecycle->Clear();
  m_instances.clear();
  // Only an engine that is still current gives the place back; if another has taken over since,
  // that one stays.
  if (t_current == this) t_current = m_previousCurrent;
}

Engine& Engine::Current() {
  assert(t_current && "No live engine: make an fs::Engine before using the game's Instance accessors");
  return *t_current;
}
bool Engine::HasCurrent() { return t_current != nullptr; }
void Engine::MakeCurrent() { t_current = this; }

// ---------------------------------------------------------------- objects

SceneObject Engine::CreateObject(std::string name, SceneObject parent) {
  // Takes the slot freed last before growing the list. The generation rose when the slot was
  // freed, so old ids no longer match: slot 3 freed at generation 1 comes back as {3, 2}.
  uint32_t index;
  if (!m_freeSlots.empty()) {
    index = m_freeSlots.back();
    m_freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(m_slots.size());
    m_slots.emplace_back();
  }
  Slot& slot = m_slots[index];
  slot.data = std::make_unique<ObjectData>();
  slot.data->name = std::move(name);
  // Marks the object as part of an unfinished scene, so that Awake waits until the builder is
  // done.
  if (m_phase == Phase::BuildingScene) slot.data->state = ObjectState::Building;
  ObjectId id{index, slot.generation};
  ++m_liveObjects;
  // A parent that is dead or belongs to another engine is ignored, and the object becomes a root.
  ObjectData* parentData = parent.GetEngine() == this ? Data(parent.Id()) : nullptr;
  if (parentData) {
    slot.data->parent = parent.Id();
    parentData->children.push_back(id);
    slot.data->activeInHierarchy = parentData->activeInHierarchy;
  } else {
    m_roots.push_back(id);
    slot.data->activeInHierarchy = true;
  }
  return SceneObject(this, id);
}

// Searches in slot order, which is not creation order once slots are reused. Among shown objects
// of the same name, the one in the lowest slot is found.
SceneObject Engine::Find(std::string_view name) const {
  for (size_t i = 0; i < m_slots.size(); ++i) {
    const ObjectData* d = m_slots[i].data.get();
    if (d && d->Shown() && d->name == name)
      return SceneObject(const_cast<Engine*>(this), ObjectId{uint32_t(i), m_slots[i].generation});
  }
  return {};
}

SceneObject Engine::FindIncludingHidden(std::string_view name) const {
  for (size_t i = 0; i < m_slots.size(); ++i) {
    const ObjectData* d = m_slots[i].data.get();
    if (d && !d->PendingDestroy() && d->name == name)
      return SceneObject(const_cast<Engine*>(this), ObjectId{uint32_t(i), m_slots[i].generation});
  }
  return {};
}

std::vector<SceneObject> Engine::Roots() const {
  std::vector<SceneObject> out;
  for (ObjectId id : m_roots) out.emplace_back(const_cast<Engine*>(this), id);
  return out;
}

SceneObject Engine::Root(size_t index) const {
  return index < m_roots.size() ? SceneObject(const_cast<Engine*>(this), m_roots[index]) : SceneObject();
}

// Prefers an active behaviour and falls back to any that is still alive, such as a disabled one.
Component* Engine::FindBehaviourByTypeName(std::string_view typeName) const {
  const std::vector<Behaviour*>& behaviours = m_lifecycle->Behaviours();
  for (Behaviour* b : behaviours)
    if (b->IsActiveAndEnabled() && b->TypeName() == typeName) return b;
  for (Behaviour* b : behaviours)
    if (b->IsAlive() && b->TypeName() == typeName) return b;
  return nullptr;
}

// Null means the slot is empty or to be skipped. The list sits in the object's own allocation, so
// the pointer survives growth of m_slots but not the end of the object.
const std::vector<std::shared_ptr<Component>>* Engine::SlotComponents(size_t slot, bool includeHidden) const {
  const ObjectData* d = m_slots[slot].data.get();
  if (!d || d->PendingDestroy() || (!includeHidden && !d->activeInHierarchy)) return nullptr;
  return &d->components;
}

void Engine::MarkPersistent(SceneObject object) {
  ObjectData* d = object.GetEngine() == this ? Data(object.Id()) : nullptr;
  // Only whole trees survive a load: mark the root.
  while (d && !d->parent.IsNull()) {
    ObjectData* p = Data(d->parent);
    if (!p) break;
    d = p;
  }
  if (d) {
    d->persistent = true;
    // A manager made on demand while a scene is being built wakes at once;
    // it belongs to no scene, so it need not wait for one to finish.
    if (d->state == ObjectState::Building) d->state = ObjectState::Live;
  }
}

// Sets the object's own flag; whether it is shown also depends on its parents. An object without a
// live parent counts as having a shown one.
void Engine::SetActive(ObjectId id, bool active) {
  ObjectData* d = Data(id);
  if (!d || d->activeSelf == active) return;
  d->activeSelf = active;
  bool parentActive = true;
  if (ObjectData* p = Data(d->parent)) parentActive = p->activeInHierarchy;
  ObjectList on(m_objectLists), off(m_objectLists);
  RefreshActive(id, parentActive, *on, *off);
  ApplyActiveChanges(*on, *off);
  SceneObject handle(this, id);
  // Reports the object's own flag, even when a hidden parent means that nothing became visible.
  // Hooks have run by now and may have ended the object, so d is no longer used.
  for (EngineObserver* obs : m_observers) obs->OnActiveChanged(handle, active);
}

// The ids are checked again because hooks or earlier observers may have ended some of these
// objects.
void Engine::NotifyShownHidden(const std::vector<ObjectId>& shown, const std::vector<ObjectId>& hidden) {
  if (m_observers.empty()) return;
  for (ObjectId o : hidden)
    if (Data(o))
      for (EngineObserver* obs : m_observers) obs->OnObjectHidden(SceneObject(this, o));
  for (ObjectId o : shown)
    if (Data(o))
      for (EngineObserver* obs : m_observers) obs->OnObjectShown(SceneObject(this, o));
}

// Collects the objects whose shown state really changes. When a hidden parent with children A
// (active) and B (inactive) is shown, the parent and A go into on, while B and all below it stay
// hidden and are not listed.
void Engine::RefreshActive(ObjectId id, bool parentActive, std::vector<ObjectId>& on,
                           std::vector<ObjectId>& off) {
  ObjectData* d = Data(id);
  if (!d) return;
  bool now = parentActive && d->activeSelf;
  if (now != d->activeInHierarchy) {
    d->activeInHierarchy = now;
    (now ? on : off).push_back(id);
  }
  // Only flags change on the way down (no hook runs), so the list holds still.
  for (size_t i = 0; i < d->children.size(); ++i) RefreshActive(d->children[i], now, on, off);
}

// The lists hold ids rather than pointers, as a hook run for one object may end another that is
// still to come.
void Engine::ApplyActiveChanges(const std::vector<ObjectId>& on, const std::vector<ObjectId>& off) {
  // Those hidden first, so nothing shown hears of a neighbour still running.
  for (ObjectId o : off)
    if (ObjectData* od = Data(o)) m_lifecycle->Deactivate(*od);
  for (ObjectId o : on)
    if (ObjectData* od = Data(o)) m_lifecycle->Activate(*od, m_phase == Phase::BuildingScene);
  NotifyShownHidden(on, off);
}

Component* Engine::AddComponentShared(ObjectId id, std::shared_ptr<Component> component) {
  ObjectData* d = Data(id);
  if (!d) return nullptr;
  Component* c = component.get();
  // The component is fully wired and listed before Added runs, since that may call Awake at once,
  // and Awake may use the engine, the object or a search.
  c->m_object = SceneObject(this, id);
  c->m_engine = this;
  c->m_serial = m_nextSerial++;
  d->components.push_back(std::move(component));
  if (std::vector<Component*>* list = ListOf(c->Kind())) {
    // Newer than every listed component of its own object, so it goes after
    // them and before those of later slots.
    auto after = std::upper_bound(list->begin(), list->end(), id.index,
                                  [](uint32_t slot, const Component* listed) { return slot < listed->m_object.Id().index; });
    // With listed components from slots 1, 4, 4 and 9, a new one on slot 4 goes in just before
    // that of slot 9.
    list->insert(after, c);
  }
  m_lifecycle->Added(*c, *d, m_phase == Phase::BuildingScene);
  // Awake may already have ended the object; observers hear only of components still alive.
  if (c->IsAlive())
    for (EngineObserver* obs : m_observers) obs->OnComponentAdded(*c);
  return c;
}

void Engine::SetComponentEnabled(Component& c, bool enabled) { m_lifecycle->SetEnabled(c, enabled); }

void Engine::NoteMissingHook() { m_lifecycle->NoteMissingHook(); }

// Has to run while the object's data and its parent links still exist, because giving up the watch
// lowers the counts on every ancestor.
void Engine::NotifyComponentRemoved(Component& c) {
  for (EngineObserver* obs : m_observers) obs->OnComponentDestroyed(c);
  SetTransformWatched(c, false);
  if (std::vector<Component*>* list = ListOf(c.Kind())) std::erase(*list, &c);
}

bool Engine::SearchFinds(const Component& c, bool includeHidden) const {
  const ObjectData* d = Data(c.m_object.Id());
  return d && !d->PendingDestroy() && (includeHidden || d->activeInHierarchy);
}

// Moves an object under a new parent, or among the roots when the parent is null or dead. With A
// above B above C, moving A under C walks from C over B to A and is refused.
void Engine::SetParent(ObjectId child, ObjectId parent, bool keepWorldPose) {
  ObjectData* c = Data(child);
  if (!c || child == parent) return;
  // Refuse cycles: the new parent must not be a descendant of the child.
  for (ObjectId p = parent; !p.IsNull();) {
    if (p == child) return;
    const ObjectData* pd = Data(p);
    if (!pd) break;
    p = pd->parent;
  }
  // The world pose has to be read before relinking; afterwards it would be worked out from the new
  // parent.
  Mat4 world = WorldMatrix(child);
  Vec3 worldPos = world.TransformPoint({});
  Quat worldRot = WorldRotation(child);
  RemoveFromParent(*c, child);
  ObjectData* p = Data(parent);
  if (p) {
    c->parent = parent;
    p->children.push_back(child);
    // RemoveFromParent took the subtree's watchers off the old ancestors, and here they are added
    // to the new ones.
    if (c->transformWatchers) AdjustTransformWatchers(parent, c->transformWatchers);
  } else {
    c->parent = {};
    m_roots.push_back(child);
  }
  MarkWorldStale(*c, WorldStale::All);
  // Only position and rotation are kept; the world scale follows the new parent.
  if (keepWorldPose) SceneObject(this, child).SetPositionAndRotation(worldPos, worldRot);
  // Without keepWorldPose the world pose moves with the new parent, and with
  // it the scale.
  NotifyTransformChanged(child);
  // Moving under a hidden parent hides the subtree, and moving out from under one can show it.
  ObjectList on(m_objectLists), off(m_objectLists);
  RefreshActive(child, p ? p->activeInHierarchy : true, *on, *off);
  ApplyActiveChanges(*on, *off);
}

// Takes the object out of its old list only; the caller must link it somewhere else or free it.
// The watcher count has to come off before the parent link is cleared, since the walk upwards
// starts there.
void Engine::RemoveFromParent(ObjectData& data, ObjectId id) {
  if (ObjectData* p = Data(data.parent)) {
    std::erase(p->children, id);
    if (data.transformWatchers) AdjustTransformWatchers(data.parent, -int64_t(data.transformWatchers));
  } else {
    std::erase(m_roots, id);
  }
  data.parent = {};
}

// transformWatchers counts the watchers on an object and on everything below it, so a change runs
// up to the root. One watcher on a grandchild gives 1 on the grandchild, its parent and the root.
void Engine::AdjustTransformWatchers(ObjectId from, int64_t delta) {
  for (ObjectData* d = Data(from); d; d = Data(d->parent)) d->transformWatchers = uint32_t(int64_t(d->transformWatchers) + delta);
}

void Engine::SetTransformWatched(Component& c, bool watch) {
  ObjectData* d = Data(c.m_object.Id());
  // A repeated request stops here, which keeps the counts exact. Ending a watch is allowed for a
  // destroyed component as long as its object's data exists.
  if (c.m_watchesTransform == watch || (watch && !c.IsAlive()) || !d) return;
  c.m_watchesTransform = watch;
  d->ownTransformWatchers = watch ? d->ownTransformWatchers + 1 : d->ownTransformWatchers - 1;
  AdjustTransformWatchers(c.m_object.Id(), watch ? 1 : -1);
}

void Engine::NotifyTransformChanged(ObjectId id) {
  if (const ObjectData* d = Data(id); d && d->transformWatchers) NotifyTransformChangedIn(*d);
}

void Engine::NotifyTransformChangedIn(const ObjectData& data) {
  // Watchers only take note (they must not change the scene), so no snapshot.
  if (data.ownTransformWatchers)
    for (const auto& c : data.components)
      if (c->m_watchesTransform) c->OnTransformChanged();
  // The difference is the number of watchers further down. With 1 own watcher out of 1 in total,
  // the children are not visited at all.
  if (data.transformWatchers > data.ownTransformWatchers)
    for (ObjectId child : data.children)
      if (const ObjectData* d = Data(child); d && d->transformWatchers) NotifyTransformChangedIn(*d);
}

void Engine::CollectSubtree(ObjectId id, std::vector<ObjectId>& out) const {
  const ObjectData* d = Data(id);
  if (!d) return;
  out.push_back(id);
  for (ObjectId c : d->children) CollectSubtree(c, out);
}

// Marks the whole subtree now and leaves the ending to ProcessDestroys. Only the top object is
// queued, because DestroyNow takes its children along; an object already marked through its parent
// is not queued again.
void Engine::Destroy(ObjectId id) {
  ObjectData* d = Data(id);
  if (!d || d->PendingDestroy()) return;
  ObjectList subtree(m_objectLists);
  CollectSubtree(id, *subtree);
  for (ObjectId o : *subtree) {
    ObjectData* od = Data(o);
    od->state = ObjectState::PendingDestroy;
    m_lifecycle->MarkDestroyed(*od);
  }
  m_lifecycle->QueueDestroy(id);
}

// Ends an object at once, children before parents, and frees its slot. An id that is already dead
// is ignored, so an object queued both alone and below its parent ends once.
void Engine::DestroyNow(ObjectId id, Detach detach) {
  ObjectData* d = Data(id);
  if (!d) return;
  // A copy: an OnDestroy below may give this object new children.
  ObjectList children(m_objectLists);
  children->assign(d->children.begin(), d->children.end());
  // The children go with their parent: none of them unlinks itself from the
  // parent's list (a search per child made a large scene's teardown
  // quadratic); the list is emptied once they are all gone.
  for (ObjectId c : *children) DestroyNow(c, Detach::No);
  // Looked up again, here and after End, because the hooks just run may have ended this very
  // object.
  d = Data(id);
  if (!d) return;
  d->children.clear();
  m_lifecycle->End(*d);
  d = Data(id);
  if (!d) return;
  // With Detach::No the dead id stays in the parent's or root list, and the caller has to clear or
  // sweep that list.
  if (detach == Detach::Yes)
    RemoveFromParent(*d, id);
  else
    d->parent = {};
  Slot& slot = m_slots[id.index];
  slot.data.reset();
  // From here on every id handed out for this object is dead, even once the slot is in use again.
  ++slot.generation;
  m_freeSlots.push_back(id.index);
  --m_liveObjects;
}

// Removes dead ids from the children of the given parents. An id that is null or itself dead
// stands for the root list.
void Engine::SweepDeadLinks(std::vector<ObjectId>& parents) {
  std::sort(parents.begin(), parents.end(), [](ObjectId a, ObjectId b) {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
  });
  // Sorting has put equal ids side by side, so a parent that lost a hundred children is swept
  // once.
  parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
  auto dead = [this](ObjectId id) { return Data(id) == nullptr; };
  bool roots = false;
  for (ObjectId p : parents) {
    if (ObjectData* pd = Data(p))
      std::erase_if(pd->children, dead);
    else
      roots = true;
  }
  if (roots) std::erase_if(m_roots, dead);
}

void Engine::ProcessDestroys() {
  // Destroying may destroy more (OnDestroy of one object ends another).
  for (;;) {
    ObjectList queue(m_objectLists);
    m_lifecycle->TakeDestroyQueue(*queue);
    if (queue->empty()) break;
    // Each parent's list (or the roots) is swept once for all of its
    // destroyed children, not searched once per child.
    ObjectList parents(m_objectLists);
    // The parents must be noted before the objects end, since their links go with them.
    for (ObjectId id : *queue)
      if (const ObjectData* d = Data(id)) parents->push_back(d->parent);
    for (ObjectId id : *queue) DestroyNow(id, Detach::No);
    SweepDeadLinks(*parents);
  }
  // Ended components are let go only after the last round, when no more OnDestroy hooks are to
  // come from this queue.
  m_lifecycle->ReleaseEnded();
}

// ---------------------------------------------------------------- frame

void Engine::SetTimeScale(double scale) {
  // Written as a negation so that NaN, for which every comparison is false, also becomes 0.
  if (!(scale >= 0)) scale = 0;
  if (scale == m_time.m_scale) return;
  m_time.m_scale = scale;
  for (EngineObserver* obs : m_observers) obs->OnTimeScaleChanged(scale);
}

void Engine::StepFrameSystems(FramePhase phase) {
  for (const PhasedSystem& s : m_frameSystems)
    if (s.phase == phase) s.system->FrameStep(m_time.m_gameDelta, m_time.m_realDelta);
}

// Runs one whole frame. The order of the calls below is what the hooks rely on, so moving one
// changes what game code sees.
void Engine::Frame() {
  m_phase = Phase::Frame;
  double now = m_clock.NowSeconds();
  // The first frame has no earlier sample and gets a step of 0. A clock that went back also gives
  // 0.
  double realDelta = m_firstFrame ? 0.0 : std::max(0.0, now - m_lastClock);
  m_firstFrame = false;
  m_lastClock = now;
  m_time.m_realDelta = float(realDelta);
  m_time.m_real += realDelta;
  // Keeps the scale this frame began with, as SetTimeScale may change m_scale partway through.
  m_time.m_frameScale = m_time.m_scale;
  // The cap applies before the scale. With a cap of 0.1 and a scale of 0.5, a real step of 0.4
  // gives 0.05 of game time, while real time still moves on by the full 0.4.
  double gameDelta = std::min(realDelta, double(m_settings.maxGameDeltaSeconds)) * m_time.m_scale;
  m_time.m_gameDelta = float(gameDelta);
  m_time.m_game += gameDelta;
  ++m_time.m_frame;

  m_pass = FramePass::Poll;
  // The list is swapped out under the lock and run without it, so a posted function may itself
  // call Post; what it posts runs in the next frame.
  std::vector<std::function<void()>> posted;
  {
    std::lock_guard lock(m_postMutex);
    posted.swap(m_posted);
  }
  for (auto& fn : posted) fn();
  for (auto& poll : m_pollers) poll();
  StepFrameSystems(FramePhase::Poll);
  m_pass = FramePass::Simulation;

  m_lifecycle->RunStarts();
  m_time.m_fixedAccumulator += gameDelta;
  RunFixedSteps();
  // A second pass, so that behaviours added or enabled during the fixed steps get Start before
  // their first Update.
  m_lifecycle->RunStarts();
  m_lifecycle->RunUpdate();
  StepFrameSystems(FramePhase::AfterUpdate);
  m_scheduler.RunDue();
  m_lifecycle->RunLateUpdate();
  ProcessDestroys();
  if (m_pendingScene >= 0) {
    // Cleared before the load, so a LoadScene called while the new scene is built or awoken stays
    // pending for the next frame.
    int scene = m_pendingScene;
    m_pendingScene = -1;
    PerformSceneLoad(scene);
  }
  m_phase = Phase::Idle;
  m_pass = FramePass::BetweenFrames;
}

TimeState Engine::SaveTime() const {
  return {m_time.m_real, m_time.m_game, m_time.m_scale, m_time.m_fixedAccumulator, m_lastClock, m_time.m_frame};
}

// The next frame measures its step from the saved clock sample, so the clock has to go on from
// there: a sample of 12.25 and a reading of 12.5 give 0.25.
void Engine::RestoreTime(const TimeState& state) {
  assert(m_phase == Phase::Idle && "RestoreTime inside a frame: call it between frames");
  m_time.m_real = state.real;
  m_time.m_game = state.game;
  m_time.m_fixedAccumulator = state.fixedAccumulator;
  m_time.m_frame = state.frame;
  m_lastClock = state.clockSample;
  m_firstFrame = false;
  // Goes through the setter so that observers hear of a scale that differs.
  SetTimeScale(state.scale);
}

void Engine::RunFixedSteps() {
  // Keep the accumulator in step units with a small tolerance: sixty steps
  // of 1/60 do not add up to exactly one second in floating point.
  const double dt = m_time.m_fixedDelta;
  int steps = 0;
  // With a step of 0.02 and 0.05 saved up, two steps run and about 0.01 is left for the next
  // frame.
  while (m_time.m_fixedAccumulator + 1e-9 >= dt) {
    // At the limit the remaining time is dropped rather than carried over, so one slow frame does
    // not burden the following ones.
    if (steps == m_settings.maxFixedStepsPerFrame) {
      m_time.m_fixedAccumulator = 0;
      break;
    }
    m_time.m_fixedAccumulator -= dt;
    ++steps;
    // FixedUpdate comes before the fixed systems, which therefore work with what the behaviours
    // set in this step.
    m_lifecycle->RunFixedUpdate();
    for (FixedStepSystem* s : m_fixedSystems) s->FixedStep(float(dt));
  }
  // The tolerance can let a step run slightly early and leave a tiny negative rest.
  if (m_time.m_fixedAccumulator < 0) m_time.m_fixedAccumulator = 0;
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
  m_scenes.push_back({buildIndex, std::move(name), std::move(builder)});
}

// Only notes the request; Frame carries it out at its end. The last valid request wins, and an
// unknown index is logged and leaves an earlier request in place.
void Engine::LoadScene(int buildIndex) {
  for (const SceneEntry& s : m_scenes)
    if (s.buildIndex == buildIndex) {
      m_pendingScene = buildIndex;
      return;
    }
  Log("LoadScene: no scene with build index " + std::to_string(buildIndex));
}

void Engine::LoadScene(std::string_view name) {
  for (const SceneEntry& s : m_scenes)
    if (s.name == name) {
      m_pendingScene = s.buildIndex;
      return;
    }
  Log("LoadScene: no scene named " + std::string(name));
}

void Engine::LoadSceneNow(int buildIndex) {
  assert(m_phase != Phase::Frame && "LoadSceneNow inside a frame: use LoadScene, which loads at the frame's end");
  PerformSceneLoad(buildIndex);
}

std::string_view Engine::ActiveSceneName() const {
  for (const SceneEntry& s : m_scenes)
    if (s.buildIndex == m_activeScene) return s.name;
  return {};
}

// Ends every root that is not persistent, builds the new scene and then wakes it. An unknown index
// changes nothing.
void Engine::PerformSceneLoad(int buildIndex) {
  const SceneEntry* entry = nullptr;
  for (const SceneEntry& s : m_scenes)
    if (s.buildIndex == buildIndex) entry = &s;
  if (!entry) return;
  // A copy, because OnDestroy hooks may add or remove roots during the loop.
  std::vector<ObjectId> roots = m_roots;
  for (ObjectId id : roots) {
    const ObjectData* d = Data(id);
    if (d && !d->persistent) DestroyNow(id, Detach::No);
  }
  {
    ObjectList theRoots(m_objectLists);
    // The null id makes SweepDeadLinks clean the root list, where the objects just ended left
    // their ids.
    theRoots->push_back(ObjectId{});
    SweepDeadLinks(*theRoots);
  }
  // Finishes destroys still queued, including those asked for by the hooks above, before the new
  // scene exists.
  ProcessDestroys();
  m_activeScene = buildIndex;
  const Phase outer = m_phase;
  m_phase = Phase::BuildingScene;
  // Builder and name are copied because the builder may register scenes, which can move m_scenes
  // and leave entry dangling.
  SceneBuilder builder = entry->builder;
  std::string name = entry->name;
  builder(*this);
  // The phase is put back before the waiting Awake calls run, so objects made in an Awake are not
  // treated as part of an unfinished scene.
  m_phase = outer;
  m_lifecycle->FlushDeferredAwakes();
  for (EngineObserver* obs : m_observers) obs->OnSceneLoaded(buildIndex, name);
}

// ---------------------------------------------------------------- physics events

void Engine::DispatchTriggerTo(SceneObject target, bool enter, Collider& other) {
  const ObjectData* d = Data(target.Id());
  if (!d || !d->Shown()) return;
  // A snapshot: a handler may add components or end the object.
  ComponentList comps(m_componentLists);
  comps->assign(d->components.begin(), d->components.end());
  for (auto& c : *comps) {
    // Checked for each component in turn, as an earlier handler may have disabled it or ended its
    // object.
    if (!c->IsBehaviour() || !c->IsActiveAndEnabled()) continue;
    auto* b = static_cast<Behaviour*>(c.get());
    if (enter)
      b->OnTriggerEnter(other);
    else
      b->OnTriggerExit(other);
  }
}

void Engine::DispatchTrigger(bool enter, Collider& a, Collider& b) {
  // Both sides hear of it: the collider's own object and, when different,
  // the object of the body it moves with.
  auto deliver = [&](Collider& self, Collider& other) {
    SceneObject own = self.Object();
    DispatchTriggerTo(own, enter, other);
    if (PhysicsBody* body = self.AttachedBody())
      if (!(body->Object() == own)) DispatchTriggerTo(body->Object(), enter, other);
  };
  // Holds both colliders until the end, as a handler may destroy either one while references to it
  // are still in use.
  auto keepA = a.shared_from_this();
  auto keepB = b.shared_from_this();
  deliver(a, b);
  // The second side is skipped when handlers on the first have destroyed either collider.
  if (b.IsAlive() && a.IsAlive()) deliver(b, a);
}

void Engine::DispatchCollision(Collider& a, Collider& b, Vec3 point, float relativeSpeed) {
  auto keepA = a.shared_from_this();
  auto keepB = b.shared_from_this();
  auto deliver = [&](Collider& self, Collider& other) {
    Collision col{&other, other.Object(), point, relativeSpeed};
    // Both targets are settled before any handler runs, so a handler that moves the collider to
    // another body does not change who is told.
    SceneObject targets[2] = {self.Object(), {}};
    size_t targetCount = 1;
    if (PhysicsBody* body = self.AttachedBody())
      if (!(body->Object() == self.Object())) targets[targetCount++] = body->Object();
    for (size_t t = 0; t < targetCount; ++t) {
      const ObjectData* d = Data(targets[t].Id());
      if (!d || !d->Shown()) continue;
      ComponentList comps(m_componentLists);
      comps->assign(d->components.begin(), d->components.end());
      for (auto& c : *comps)
        if (c->IsBehaviour() && c->IsActiveAndEnabled()) static_cast<Behaviour*>(c.get())->OnCollisionEnter(col);
    }
  };
  deliver(a, b);
  if (a.IsAlive() && b.IsAlive()) deliver(b, a);
}

// ---------------------------------------------------------------- services

void Engine::SetAudioOutput(std::unique_ptr<AudioOutput> audio) {
  // A null output is ignored, which keeps the current one in place, so Audio users need no check.
  if (audio) m_audio = std::move(audio);
}

PrefsStore& Engine::Prefs() {
  assert(m_prefs && "Engine::Prefs: call SetPrefs with a store (a MemoryPrefsStore in tests) first");
  return *m_prefs;
}

// Keeps a plain pointer and does not own the store, which has to outlive its use here.
void Engine::SetPrefs(PrefsStore* prefs) { m_prefs = prefs; }

void Engine::Log(std::string_view message) {
  for (EngineObserver* obs : m_observers) obs->OnLog(message);
}

void Engine::NotifySound(std::string_view clip) {
  for (EngineObserver* obs : m_observers) obs->OnSound(clip);
}

// Observers are not owned and are called in the order they were added; each must be removed before
// it is destroyed.
void Engine::AddObserver(EngineObserver* observer) { m_observers.push_back(observer); }
void Engine::RemoveObserver(EngineObserver* observer) { std::erase(m_observers, observer); }

// May be called from another thread, as the lock guards the list; fn itself runs on the engine's
// thread early in a later Frame.
void Engine::Post(std::function<void()> fn) {
  std::lock_guard lock(m_postMutex);
  m_posted.push_back(std::move(fn));
}

// ---------------------------------------------------------------- transforms

// Worked out as a walk to the root did it, one parent at a time, so the
// numbers are the same to the last bit; each parent's pose is kept, so a walk
// ends at the first object already up to date.
const ObjectData& Engine::WorldPose(const ObjectData& d) const {
  if (d.worldStale == WorldStale::None) return d;
  const ObjectData* p = d.parent.IsNull() ? nullptr : Data(d.parent);
  // Brings the parent up to date first, and through it every stale ancestor; the code below reads
  // its pose directly.
  if (p) WorldPose(*p);
  if (d.worldStale == WorldStale::Position && (d.parent.IsNull() || p)) {
    // Only the position column, computed as the full product computes it.
    // The other columns took the parent's position times zero, which adds
    // nothing while every number is finite; otherwise all is worked out.
    Mat4& m = d.worldMatrix;
    const Vec3 t = d.localPosition;
    bool finite = true;
    // Entries 0 to 11 are the first three columns, which hold rotation and scale; 12 to 15 are the
    // position column.
    for (int i = 0; i < 12; ++i) finite = finite && std::isfinite(m.m[i]);
    if (p)
      for (int i = 12; i < 16; ++i) finite = finite && std::isfinite(p->worldMatrix.m[i]);
    if (finite) {
      if (!p) {
        m.m[12] = t.x;
        m.m[13] = t.y;
        m.m[14] = t.z;
        m.m[15] = 1;
      } else {
        const float column[4] = {t.x, t.y, t.z, 1};
        for (int r = 0; r < 4; ++r) {
          float sum = 0;
          // For an unturned, unscaled parent at (10, 0, 0) and a local position of (1, 2, 3), the
          // sums are 11, 2, 3 and 1.
          for (int k = 0; k < 4; ++k) sum += p->worldMatrix.m[k * 4 + r] * column[k];
          m.m[12 + r] = sum;
        }
      }
      d.worldStale = WorldStale::None;
      return d;
    }
  }
  const Mat4 local = Mat4::Trs(d.localPosition, d.localRotation, d.localScale);
  if (d.parent.IsNull()) {
    d.worldMatrix = local;
    d.worldRotation = d.localRotation;
    d.worldScale = d.localScale;
  } else if (p) {
    d.worldMatrix = p->worldMatrix * local;
    d.worldRotation = p->worldRotation * d.localRotation;
    d.worldScale = Scale(p->worldScale, d.localScale);
  } else {
    // A parent that is gone stands for the identity.
    d.worldMatrix = Mat4::Identity() * local;
    d.worldRotation = Quat{} * d.localRotation;
    d.worldScale = Scale(Vec3::One(), d.localScale);
  }
  d.worldStale = WorldStale::None;
  return d;
}

void Engine::MarkWorldStale(ObjectData& d, WorldStale what) {
  // Stopping here relies on everything below being at least as stale already. That holds because
  // marking goes down the whole subtree and WorldPose refreshes parents before children.
  if (d.worldStale >= what) return;
  d.worldStale = what;
  for (ObjectId child : d.children)
    if (ObjectData* c = Data(child)) MarkWorldStale(*c, what);
}

// A dead id gives the identity, as a missing parent does in WorldPose; the two getters below
// follow the same rule.
Mat4 Engine::WorldMatrix(ObjectId id) const {
  const ObjectData* d = Data(id);
  return d ? WorldPose(*d).worldMatrix : Mat4::Identity();
}

Quat Engine::WorldRotation(ObjectId id) const {
  const ObjectData* d = Data(id);
  return d ? WorldPose(*d).worldRotation : Quat{};
}

Vec3 Engine::LossyScale(ObjectId id) const {
  const ObjectData* d = Data(id);
  return d ? WorldPose(*d).worldScale : Vec3::One();
}

}  // namespace fs
