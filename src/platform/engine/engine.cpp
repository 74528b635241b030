#include "platform/engine/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine/physics_components.h"

namespace fs {

namespace {
thread_local Engine* t_current = nullptr;
}

Engine::Engine(Clock& clock, EngineSettings settings)
    : m_clock(clock), m_settings(settings), m_scheduler(*this, m_time.m_frame), m_random(settings.randomSeed),
      m_audio(std::make_unique<RecordingAudioOutput>()) {
  m_time.m_fixedDelta = settings.fixedDeltaSeconds;
  m_previousCurrent = t_current;
  t_current = this;
}

Engine::~Engine() {
  // End every object while the engine's services still exist, so OnDisable
  // and OnDestroy can run as they would at a scene change.
  std::vector<ObjectId> roots = m_roots;
  for (ObjectId id : roots) DestroyNow(id);
  m_behaviours.clear();
  m_fixedList.clear();
  m_updateList.clear();
  m_lateList.clear();
  m_graveyard.clear();
  m_instances.clear();
  if (t_current == this) t_current = m_previousCurrent;
}

Engine& Engine::Current() {
  assert(t_current && "No live engine: make an fs::Engine before using the game's Instance accessors");
  return *t_current;
}
bool Engine::HasCurrent() { return t_current != nullptr; }
void Engine::MakeCurrent() { t_current = this; }

// ---------------------------------------------------------------- objects

ObjectData* Engine::Data(ObjectId id) {
  if (id.index >= m_slots.size()) return nullptr;
  Slot& s = m_slots[id.index];
  return s.generation == id.generation ? s.data.get() : nullptr;
}
const ObjectData* Engine::Data(ObjectId id) const {
  if (id.index >= m_slots.size()) return nullptr;
  const Slot& s = m_slots[id.index];
  return s.generation == id.generation ? s.data.get() : nullptr;
}

SceneObject Engine::CreateObject(std::string name, SceneObject parent) {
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
  slot.data->deferAwake = m_building;
  ObjectId id{index, slot.generation};
  ++m_liveObjects;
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

SceneObject Engine::Find(std::string_view name) const {
  for (size_t i = 0; i < m_slots.size(); ++i) {
    const ObjectData* d = m_slots[i].data.get();
    if (d && d->activeInHierarchy && !d->pendingDestroy && d->name == name)
      return SceneObject(const_cast<Engine*>(this), ObjectId{uint32_t(i), m_slots[i].generation});
  }
  return {};
}

SceneObject Engine::FindIncludingHidden(std::string_view name) const {
  for (size_t i = 0; i < m_slots.size(); ++i) {
    const ObjectData* d = m_slots[i].data.get();
    if (d && !d->pendingDestroy && d->name == name)
      return SceneObject(const_cast<Engine*>(this), ObjectId{uint32_t(i), m_slots[i].generation});
  }
  return {};
}

std::vector<SceneObject> Engine::Roots() const {
  std::vector<SceneObject> out;
  for (ObjectId id : m_roots) out.emplace_back(const_cast<Engine*>(this), id);
  return out;
}

Component* Engine::FindBehaviourByTypeName(std::string_view typeName) const {
  for (Behaviour* b : m_behaviours)
    if (b->IsActiveAndEnabled() && b->TypeName() == typeName) return b;
  for (Behaviour* b : m_behaviours)
    if (!b->m_destroyed && b->TypeName() == typeName) return b;
  return nullptr;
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
    d->deferAwake = false;
  }
}

void Engine::SetActive(ObjectId id, bool active) {
  ObjectData* d = Data(id);
  if (!d || d->activeSelf == active) return;
  d->activeSelf = active;
  bool parentActive = true;
  if (ObjectData* p = Data(d->parent)) parentActive = p->activeInHierarchy;
  std::vector<ObjectId> on, off;
  RefreshActive(id, parentActive, on, off);
  for (ObjectId o : off)
    if (ObjectData* od = Data(o)) DeactivateComponents(*od, false);
  for (ObjectId o : on)
    if (ObjectData* od = Data(o)) ActivateComponents(*od);
  SceneObject handle(this, id);
  for (EngineObserver* obs : m_observers) obs->OnActiveChanged(handle, active);
}

void Engine::RefreshActive(ObjectId id, bool parentActive, std::vector<ObjectId>& on,
                           std::vector<ObjectId>& off) {
  ObjectData* d = Data(id);
  if (!d) return;
  bool now = parentActive && d->activeSelf;
  if (now != d->activeInHierarchy) {
    d->activeInHierarchy = now;
    (now ? on : off).push_back(id);
  }
  std::vector<ObjectId> children = d->children;
  for (ObjectId c : children) RefreshActive(c, now, on, off);
}

void Engine::ActivateComponents(ObjectData& data) {
  // A snapshot: Awake and OnEnable may add components.
  std::vector<std::shared_ptr<Component>> comps = data.components;
  for (auto& c : comps) {
    if (c->m_destroyed) continue;
    if (data.deferAwake && m_building) continue;
    if (!c->m_awoken) AwakeComponent(*c);
    UpdateActiveAndEnabled(*c);
  }
}

void Engine::DeactivateComponents(ObjectData& data, bool destroying) {
  std::vector<std::shared_ptr<Component>> comps = data.components;
  for (auto& c : comps) {
    if (c->m_activeAndEnabled) {
      c->m_activeAndEnabled = false;
      if (c->IsBehaviour()) static_cast<Behaviour*>(c.get())->OnDisable();
      c->OnActiveAndEnabledChanged(false);
    } else if (destroying && c->m_disableOnDestroy) {
      c->m_disableOnDestroy = false;
      if (c->IsBehaviour()) static_cast<Behaviour*>(c.get())->OnDisable();
    }
    // A hidden object's sequences end; its delayed calls wait for destroy.
    if (c->IsBehaviour()) {
      auto* b = static_cast<Behaviour*>(c.get());
      m_scheduler.StopSequencesOf(b);
      if (destroying) m_scheduler.CancelCallsOf(b);
    }
  }
}

void Engine::AwakeComponent(Component& c) {
  c.m_awoken = true;
  if (c.IsBehaviour()) static_cast<Behaviour&>(c).Awake();
}

void Engine::UpdateActiveAndEnabled(Component& c) {
  const ObjectData* d = Data(c.m_object.Id());
  bool now = d && d->activeInHierarchy && !d->pendingDestroy && c.m_enabled && !c.m_destroyed && c.m_awoken;
  if (now == c.m_activeAndEnabled) return;
  c.m_activeAndEnabled = now;
  if (c.IsBehaviour()) {
    auto& b = static_cast<Behaviour&>(c);
    if (now) {
      b.OnEnable();
      if (!c.m_started && !c.m_startQueued) {
        c.m_startQueued = true;
        m_startQueue.push_back(&c);
      }
    } else {
      b.OnDisable();
    }
  }
  c.OnActiveAndEnabledChanged(now);
}

Component* Engine::AddComponentShared(ObjectId id, std::shared_ptr<Component> component) {
  ObjectData* d = Data(id);
  if (!d) return nullptr;
  Component* c = component.get();
  c->m_object = SceneObject(this, id);
  c->m_engine = this;
  c->m_serial = m_nextSerial++;
  d->components.push_back(std::move(component));
  if (c->IsBehaviour()) {
    auto* b = static_cast<Behaviour*>(c);
    m_behaviours.push_back(b);
    m_fixedList.push_back(b);
    m_updateList.push_back(b);
    m_lateList.push_back(b);
  }
  if (d->deferAwake && m_building) {
    c->m_deferredAwake = true;
    m_deferredAwake.push_back(c);
  } else if (d->activeInHierarchy) {
    AwakeComponent(*c);
    // Awake may have hidden or destroyed the object; look again.
    UpdateActiveAndEnabled(*c);
  }
  return c;
}

void Engine::SetComponentEnabled(Component& c, bool enabled) {
  if (c.m_enabled == enabled) return;
  c.m_enabled = enabled;
  UpdateActiveAndEnabled(c);
}

void Engine::FlushDeferredAwakes() {
  std::vector<Component*> pending;
  pending.swap(m_deferredAwake);
  for (Component* c : pending) {
    if (ObjectData* d = Data(c->m_object.Id())) d->deferAwake = false;
  }
  for (Component* c : pending) {
    c->m_deferredAwake = false;
    if (c->m_destroyed || c->m_awoken) continue;
    const ObjectData* d = Data(c->m_object.Id());
    if (!d || !d->activeInHierarchy) continue;
    AwakeComponent(*c);
    UpdateActiveAndEnabled(*c);
  }
}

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
  Mat4 world = WorldMatrix(child);
  Vec3 worldPos = world.TransformPoint({});
  Quat worldRot = WorldRotation(child);
  RemoveFromParent(*c, child);
  ObjectData* p = Data(parent);
  if (p) {
    c->parent = parent;
    p->children.push_back(child);
  } else {
    c->parent = {};
    m_roots.push_back(child);
  }
  if (keepWorldPose) SceneObject(this, child).SetPositionAndRotation(worldPos, worldRot);
  std::vector<ObjectId> on, off;
  RefreshActive(child, p ? p->activeInHierarchy : true, on, off);
  for (ObjectId o : off)
    if (ObjectData* od = Data(o)) DeactivateComponents(*od, false);
  for (ObjectId o : on)
    if (ObjectData* od = Data(o)) ActivateComponents(*od);
}

void Engine::RemoveFromParent(ObjectData& data, ObjectId id) {
  if (ObjectData* p = Data(data.parent)) {
    std::erase(p->children, id);
  } else {
    std::erase(m_roots, id);
  }
  data.parent = {};
}

void Engine::CollectSubtree(ObjectId id, std::vector<ObjectId>& out) const {
  const ObjectData* d = Data(id);
  if (!d) return;
  out.push_back(id);
  for (ObjectId c : d->children) CollectSubtree(c, out);
}

void Engine::Destroy(ObjectId id) {
  ObjectData* d = Data(id);
  if (!d || d->pendingDestroy) return;
  std::vector<ObjectId> subtree;
  CollectSubtree(id, subtree);
  for (ObjectId o : subtree) {
    ObjectData* od = Data(o);
    od->pendingDestroy = true;
    // No hook runs on it again this frame; OnDisable and OnDestroy follow at
    // the frame's end, and systems see it gone at once.
    for (auto& c : od->components) {
      if (c->m_activeAndEnabled) {
        c->m_activeAndEnabled = false;
        c->m_disableOnDestroy = true;
        c->OnActiveAndEnabledChanged(false);
      }
      if (c->IsBehaviour()) m_scheduler.StopSequencesOf(static_cast<Behaviour*>(c.get()));
    }
  }
  m_destroyQueue.push_back(id);
}

void Engine::DestroyNow(ObjectId id) {
  ObjectData* d = Data(id);
  if (!d) return;
  std::vector<ObjectId> children = d->children;
  for (ObjectId c : children) DestroyNow(c);
  d = Data(id);
  if (!d) return;
  DeactivateComponents(*d, true);
  std::vector<std::shared_ptr<Component>> comps = d->components;
  for (auto& c : comps) {
    if (c->IsBehaviour()) {
      auto* b = static_cast<Behaviour*>(c.get());
      m_scheduler.StopSequencesOf(b);
      m_scheduler.CancelCallsOf(b);
      if (c->m_awoken) b->OnDestroy();
      m_scheduler.StopSequencesOf(b);
      m_scheduler.CancelCallsOf(b);
    }
    for (EngineObserver* obs : m_observers) obs->OnComponentDestroyed(*c);
    if (auto* source = dynamic_cast<AudioSource*>(c.get())) m_audio->SourceGone(*source);
    c->m_destroyed = true;
    if (c->m_startQueued) std::erase(m_startQueue, c.get());
    if (c->m_deferredAwake) std::erase(m_deferredAwake, c.get());
    m_behavioursDirty = true;
    // Kept until the behaviour list has let go of it.
    m_graveyard.push_back(c);
  }
  d = Data(id);
  if (!d) return;
  RemoveFromParent(*d, id);
  Slot& slot = m_slots[id.index];
  slot.data.reset();
  ++slot.generation;
  m_freeSlots.push_back(id.index);
  --m_liveObjects;
}

void Engine::ProcessDestroys() {
  while (!m_destroyQueue.empty()) {
    std::vector<ObjectId> queue;
    queue.swap(m_destroyQueue);
    for (ObjectId id : queue) DestroyNow(id);
  }
  if (m_behavioursDirty) {
    auto dead = [](Behaviour* b) { return b->m_destroyed; };
    std::erase_if(m_behaviours, dead);
    std::erase_if(m_fixedList, dead);
    std::erase_if(m_updateList, dead);
    std::erase_if(m_lateList, dead);
    m_behavioursDirty = false;
  }
  m_graveyard.clear();
}

// ---------------------------------------------------------------- frame

void Engine::SetTimeScale(double scale) {
  if (!(scale >= 0)) scale = 0;
  if (scale == m_time.m_scale) return;
  m_time.m_scale = scale;
  for (EngineObserver* obs : m_observers) obs->OnTimeScaleChanged(scale);
}

void Engine::Frame() {
  m_inFrame = true;
  double now = m_clock.NowSeconds();
  double realDelta = m_firstFrame ? 0.0 : std::max(0.0, now - m_lastClock);
  m_firstFrame = false;
  m_lastClock = now;
  m_time.m_realDelta = float(realDelta);
  m_time.m_real += realDelta;
  double gameDelta = std::min(realDelta, double(m_settings.maxGameDeltaSeconds)) * m_time.m_scale;
  m_time.m_gameDelta = float(gameDelta);
  m_time.m_game += gameDelta;
  ++m_time.m_frame;

  std::vector<std::function<void()>> posted;
  {
    std::lock_guard lock(m_postMutex);
    posted.swap(m_posted);
  }
  for (auto& fn : posted) fn();
  for (auto& poll : m_pollers) poll();
  m_audio->Update(m_time.m_real);

  RunStarts();
  m_time.m_fixedAccumulator += gameDelta;
  RunFixedSteps();
  RunStarts();
  RunBehaviourPass(m_updateList, &Behaviour::Update);
  for (FrameSystem* s : m_frameSystems) s->FrameStep(m_time.m_gameDelta, m_time.m_realDelta);
  m_scheduler.RunDue();
  RunBehaviourPass(m_lateList, &Behaviour::LateUpdate);
  ProcessDestroys();
  if (m_pendingScene >= 0) {
    int scene = m_pendingScene;
    m_pendingScene = -1;
    PerformSceneLoad(scene);
  }
  m_inFrame = false;
  if (m_render) m_render(*this);
}

void Engine::RunStarts() {
  while (!m_startQueue.empty()) {
    std::vector<Component*> queue;
    queue.swap(m_startQueue);
    for (Component* c : queue) {
      c->m_startQueued = false;
      if (c->m_destroyed || c->m_started || !c->m_activeAndEnabled) continue;
      c->m_started = true;
      static_cast<Behaviour*>(c)->Start();
    }
  }
}

void Engine::RunFixedSteps() {
  // Keep the accumulator in step units with a small tolerance: sixty steps
  // of 1/60 do not add up to exactly one second in floating point.
  const double dt = m_time.m_fixedDelta;
  int steps = 0;
  while (m_time.m_fixedAccumulator + 1e-9 >= dt) {
    if (steps == m_settings.maxFixedStepsPerFrame) {
      m_time.m_fixedAccumulator = 0;
      break;
    }
    m_time.m_fixedAccumulator -= dt;
    ++steps;
    m_time.m_inFixedStep = true;
    RunBehaviourPass(m_fixedList, &Behaviour::FixedUpdate);
    for (FixedStepSystem* s : m_fixedSystems) s->FixedStep(float(dt));
    m_time.m_inFixedStep = false;
  }
  if (m_time.m_fixedAccumulator < 0) m_time.m_fixedAccumulator = 0;
}

void Engine::RunBehaviourPass(std::vector<Behaviour*>& list, void (Behaviour::*hook)()) {
  // Hooks may add behaviours (which join the lists at the end and start on
  // their own schedule), so the count is taken first. Destroyed ones stay in
  // memory until ProcessDestroys, so the pointers hold for the whole pass.
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = list[i];
    if (b->m_activeAndEnabled && b->m_started) (b->*hook)();
  }
  if (m_hookListsDirty) PruneHookLists();
}

void Engine::PruneHookLists() {
  m_hookListsDirty = false;
  std::erase_if(m_fixedList, [](Behaviour* b) { return b->m_missingHooks & Behaviour::kHookFixedUpdate; });
  std::erase_if(m_updateList, [](Behaviour* b) { return b->m_missingHooks & Behaviour::kHookUpdate; });
  std::erase_if(m_lateList, [](Behaviour* b) { return b->m_missingHooks & Behaviour::kHookLateUpdate; });
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
  m_scenes.push_back({buildIndex, std::move(name), std::move(builder)});
}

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
  assert(!m_inFrame && "LoadSceneNow inside a frame: use LoadScene, which loads at the frame's end");
  PerformSceneLoad(buildIndex);
}

std::string_view Engine::ActiveSceneName() const {
  for (const SceneEntry& s : m_scenes)
    if (s.buildIndex == m_activeScene) return s.name;
  return {};
}

void Engine::PerformSceneLoad(int buildIndex) {
  const SceneEntry* entry = nullptr;
  for (const SceneEntry& s : m_scenes)
    if (s.buildIndex == buildIndex) entry = &s;
  if (!entry) return;
  std::vector<ObjectId> roots = m_roots;
  for (ObjectId id : roots) {
    const ObjectData* d = Data(id);
    if (d && !d->persistent) DestroyNow(id);
  }
  ProcessDestroys();
  m_activeScene = buildIndex;
  m_building = true;
  SceneBuilder builder = entry->builder;
  std::string name = entry->name;
  builder(*this);
  m_building = false;
  FlushDeferredAwakes();
  for (EngineObserver* obs : m_observers) obs->OnSceneLoaded(buildIndex, name);
}

// ---------------------------------------------------------------- physics events

void Engine::DispatchTriggerTo(SceneObject target, bool enter, Collider& other) {
  const ObjectData* d = Data(target.Id());
  if (!d || !d->activeInHierarchy || d->pendingDestroy) return;
  std::vector<std::shared_ptr<Component>> comps = d->components;
  for (auto& c : comps) {
    if (!c->IsBehaviour() || !c->m_activeAndEnabled) continue;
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
  auto keepA = a.shared_from_this();
  auto keepB = b.shared_from_this();
  deliver(a, b);
  if (b.IsAlive() && a.IsAlive()) deliver(b, a);
}

void Engine::DispatchCollision(Collider& a, Collider& b, Vec3 point, float relativeSpeed) {
  auto keepA = a.shared_from_this();
  auto keepB = b.shared_from_this();
  auto deliver = [&](Collider& self, Collider& other) {
    Collision col{&other, other.Object(), point, relativeSpeed};
    std::vector<SceneObject> targets{self.Object()};
    if (PhysicsBody* body = self.AttachedBody())
      if (!(body->Object() == self.Object())) targets.push_back(body->Object());
    for (SceneObject t : targets) {
      const ObjectData* d = Data(t.Id());
      if (!d || !d->activeInHierarchy || d->pendingDestroy) continue;
      std::vector<std::shared_ptr<Component>> comps = d->components;
      for (auto& c : comps)
        if (c->IsBehaviour() && c->m_activeAndEnabled) static_cast<Behaviour*>(c.get())->OnCollisionEnter(col);
    }
  };
  deliver(a, b);
  if (a.IsAlive() && b.IsAlive()) deliver(b, a);
}

// ---------------------------------------------------------------- services

void Engine::SetAudioOutput(std::unique_ptr<AudioOutput> audio) {
  if (audio) m_audio = std::move(audio);
}

PrefsStore& Engine::Prefs() {
  assert(m_prefs && "Engine::Prefs: call SetPrefs with a store (a MemoryPrefsStore in tests) first");
  return *m_prefs;
}

void Engine::SetPrefs(PrefsStore* prefs) { m_prefs = prefs; }

void Engine::Log(std::string_view message) {
  for (EngineObserver* obs : m_observers) obs->OnLog(message);
}

void Engine::NotifySound(std::string_view clip) {
  for (EngineObserver* obs : m_observers) obs->OnSound(clip);
}

void Engine::AddObserver(EngineObserver* observer) { m_observers.push_back(observer); }
void Engine::RemoveObserver(EngineObserver* observer) { std::erase(m_observers, observer); }

void Engine::Post(std::function<void()> fn) {
  std::lock_guard lock(m_postMutex);
  m_posted.push_back(std::move(fn));
}

// ---------------------------------------------------------------- transforms

Mat4 Engine::WorldMatrix(ObjectId id) const {
  const ObjectData* d = Data(id);
  if (!d) return Mat4::Identity();
  Mat4 local = Mat4::Trs(d->localPosition, d->localRotation, d->localScale);
  if (d->parent.IsNull()) return local;
  return WorldMatrix(d->parent) * local;
}

Quat Engine::WorldRotation(ObjectId id) const {
  const ObjectData* d = Data(id);
  if (!d) return {};
  if (d->parent.IsNull()) return d->localRotation;
  return WorldRotation(d->parent) * d->localRotation;
}

Vec3 Engine::LossyScale(ObjectId id) const {
  const ObjectData* d = Data(id);
  if (!d) return Vec3::One();
  if (d->parent.IsNull()) return d->localScale;
  return Scale(LossyScale(d->parent), d->localScale);
}

}  // namespace fs
