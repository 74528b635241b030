#pragma once
// The engine: scene objects and their components, the frame, time, scenes and
// services, for one run of the game (or one test). Everything is main-thread;
// other threads hand work over with Post().
//
// Frame order (Frame()):
//   1. sample the clock once; advance real and game time
//   2. poll platform events (HTTP completions, SDK callbacks, Post()), then
//      the poll-phase frame systems, so every later step sees this frame's
//      clock and input in them: the audio output, and in the window the UI
//      frame (platform/ui/ui_frame.h), which presses the buttons clicked in
//      the last drawn frame and hands the driving input to the vehicle
//      package; click handlers run here, never between frames
//   3. Start for behaviours that have not started
//   4. fixed steps: FixedUpdate, then the physics system, then trigger and
//      contact callbacks collected during the step
//   5. Start again, for behaviours made during the fixed steps
//   6. Update, then the update-phase frame systems (tweens, animators)
//   7. resume due sequences and run due delayed calls
//   8. LateUpdate
//   9. destroy what was destroyed this frame: last, so that every pass above
//      could still read the objects it was handed
//  10. a pending scene load, after the destroys so the old scene ends whole
// The front end draws the frame once Frame() has returned.
//
// Components move through their states (ComponentState) only in the engine's
// lifecycle unit (lifecycle.h), which holds the Start, deferred-awake and
// destroy queues and the per-frame hook lists. Objects and their hierarchy
// live here; their data is internal (engine_internal.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/audio_source.h"
#include "platform/engine/clock.h"
#include "platform/engine/engine_systems.h"
#include "platform/engine/component.h"
#include "platform/engine/render_components.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/scratch_lists.h"
#include "platform/engine/services.h"

namespace fs {

class Collider;
class PrefsStore;
class Lifecycle;
struct ObjectData;
enum class WorldStale : uint8_t;

struct EngineSettings {
  float fixedDeltaSeconds = 1.0f / 60.0f;
  // A long frame (a stall, a debugger) advances game time by at most this.
  float maxGameDeltaSeconds = 0.25f;
  int maxFixedStepsPerFrame = 8;
  uint64_t randomSeed = 1;
};

class Time {
 public:
  double RealTime() const { return m_real; }
  double GameTime() const { return m_game; }
  float DeltaTime() const { return m_gameDelta; }
  float UnscaledDeltaTime() const { return m_realDelta; }
  float FixedDeltaTime() const { return m_fixedDelta; }
  double TimeScale() const { return m_scale; }
  uint64_t FrameCount() const { return m_frame; }
  // The time scale this frame's game delta was taken with (the scale may
  // change during the frame).
  double FrameTimeScale() const { return m_frameScale; }

 private:
  friend class Engine;
  double m_real = 0, m_game = 0, m_scale = 1, m_fixedAccumulator = 0, m_frameScale = 1;
  float m_realDelta = 0, m_gameDelta = 0, m_fixedDelta = 1.0f / 60.0f;
  uint64_t m_frame = 0;
};

// Everything the frame's timing carries from one frame to the next, with the
// clock's last sample: a replay puts an engine back on the timeline a run
// had when its level began, so that waits fall on the same frames.
struct TimeState {
  double real = 0, game = 0, scale = 1, fixedAccumulator = 0;
  double clockSample = 0;
  uint64_t frame = 0;
  bool operator==(const TimeState&) const = default;
};

// Which pass of the frame is running, for code that must tell what came from
// outside the simulation (between frames, or with the platform's events)
// from what the frame's own passes did.
enum class FramePass : uint8_t { BetweenFrames, Poll, Simulation };

using SceneBuilder = std::function<void(Engine&)>;

class Engine {
 public:
  explicit Engine(Clock& clock, EngineSettings settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that the game's class-level accessors (Instance) use: the most
  // recently made live engine on this thread.
  static Engine& Current();
  static bool HasCurrent();
  void MakeCurrent();

  // ---- frame
  void Frame();
  const Time& GetTime() const { return m_time; }
  void SetTimeScale(double scale);
  double TimeScale() const { return m_time.m_scale; }
  [[nodiscard]] TimeState SaveTime() const;
  // Between frames only. The next frame's real delta is the clock's next
  // sample less state.clockSample.
  void RestoreTime(const TimeState& state);
  FramePass CurrentPass() const { return m_pass; }

  // ---- objects
  SceneObject CreateObject(std::string name, SceneObject parent = {});
  SceneObject Find(std::string_view name) const;  // first shown root or descendant
  SceneObject FindIncludingHidden(std::string_view name) const;
  std::vector<SceneObject> Roots() const;
  // The roots one by one, for per-frame passes that must not allocate.
  size_t RootCount() const { return m_roots.size(); }
  SceneObject Root(size_t index) const;
  void MarkPersistent(SceneObject object);  // survives scene loads
  size_t ObjectCount() const { return m_liveObjects; }
  template <class T>
  T* FindObjectOfType(bool includeHidden = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeHidden = false) const;
  // Calls fn(T&) for each, in the order FindObjectsOfType lists them, without
  // making a list (per-frame passes). fn must not add or destroy objects.
  template <class T, class Fn>
  void ForEachObjectOfType(Fn&& fn, bool includeHidden = false) const;
  Component* FindBehaviourByTypeName(std::string_view typeName) const;

  // ---- scenes: build index and name, loaded at the end of the frame
  void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
  void LoadScene(int buildIndex);
  void LoadScene(std::string_view name);
  // Loads at once (start-up and tests); not from inside a frame pass.
  void LoadSceneNow(int buildIndex);
  int ActiveSceneIndex() const { return m_activeScene; }
  std::string_view ActiveSceneName() const;
  bool IsSceneLoadPending() const { return m_pendingScene >= 0; }
  bool IsBuildingScene() const { return m_phase == Phase::BuildingScene; }

  // ---- physics events, from the physics system or tests
  void DispatchTrigger(bool enter, Collider& a, Collider& b);
  void DispatchCollision(Collider& a, Collider& b, Vec3 point, float relativeSpeed);

  // ---- services
  Screen& GetScreen() { return m_screen; }
  Application& GetApplication() { return m_application; }
  Random& GetRandom() { return m_random; }
  RenderSettings& GetRenderSettings() { return m_renderSettings; }
  // Whether anything draws this engine's frames (the window does; headless runs
  // and tests do not): work only an eye would see, the rain's drops falling or
  // a walker's limbs, is left undone where nothing draws.
  bool FramesDrawn() const { return m_framesDrawn; }
  void SetFramesDrawn(bool drawn) { m_framesDrawn = drawn; }
  AudioOutput& Audio() { return *m_audio; }
  // Replaces the output; the engine steps it in the poll phase and tells it
  // of audio sources that end.
  void SetAudioOutput(std::unique_ptr<AudioOutput> audio);
  PrefsStore& Prefs();
  void SetPrefs(PrefsStore* prefs);  // not owned
  Scheduler& GetScheduler() { return m_scheduler; }
  void Log(std::string_view message);

  // Typed slots for services defined outside the engine (ads SDK, HTTP,
  // vehicle package, ...). Not owned; null when not set.
  template <class T>
  T* Service() const {
    auto it = m_services.find(std::type_index(typeid(T)));
    return it == m_services.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <class T>
  void SetService(T* service) { m_services[std::type_index(typeid(T))] = service; }

  // Class-level instances of the game's controllers, per engine.
  template <class T>
  std::shared_ptr<T> GetInstance() const {
    auto it = m_instances.find(std::type_index(typeid(T)));
    return it == m_instances.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  template <class T>
  void SetInstance(std::shared_ptr<T> instance) { m_instances[std::type_index(typeid(T))] = std::move(instance); }

  void AddObserver(EngineObserver* observer);
  void RemoveObserver(EngineObserver* observer);
  void AddFixedStepSystem(FixedStepSystem* system) { m_fixedSystems.push_back(system); }
  void AddFrameSystem(FrameSystem* system, FramePhase phase = FramePhase::AfterUpdate) {
    m_frameSystems.push_back({system, phase});
  }
  void RemoveFixedStepSystem(FixedStepSystem* system) { std::erase(m_fixedSystems, system); }
  void RemoveFrameSystem(FrameSystem* system) {
    std::erase_if(m_frameSystems, [system](const PhasedSystem& s) { return s.system == system; });
  }
  void AddPoller(std::function<void()> poll) { m_pollers.push_back(std::move(poll)); }
  // Thread-safe: runs fn on the main thread at the next frame's poll step.
  void Post(std::function<void()> fn);

  // Used by SceneObject and components.
  SceneObject Handle(ObjectId id) { return SceneObject(this, id); }
  void SetActive(ObjectId id, bool active);
  void SetParent(ObjectId child, ObjectId parent, bool keepWorldPose);
  void Destroy(ObjectId id);
  void SetComponentEnabled(Component& component, bool enabled);
  void NotifySound(std::string_view clip);
  void NoteMissingHook();
  void SetTransformWatched(Component& component, bool watch);
  // Tells the watching components on this object and below that their
  // transform may have changed; cheap when none watches.
  void NotifyTransformChanged(ObjectId id);
  Mat4 WorldMatrix(ObjectId id) const;
  Quat WorldRotation(ObjectId id) const;
  Vec3 LossyScale(ObjectId id) const;

 private:
  friend class SceneObject;
  friend class Lifecycle;

  enum class Phase : uint8_t { Idle, Frame, BuildingScene };

  // The object's data (engine_internal.h), or nullptr for a dead id.
  ObjectData* Data(ObjectId id);
  const ObjectData* Data(ObjectId id) const;
  Component* AddComponentShared(ObjectId id, std::shared_ptr<Component> component);
  // For the FindObject(s)OfType templates: the components of the object in
  // a slot, or nullptr when the slot is empty, pending destroy or (unless
  // includeHidden) hidden.
  size_t SlotCount() const { return m_slots.size(); }
  // Cameras (and kinds derived from them) and colliders are found through the
  // engine's own lists instead of a walk of every object.
  template <class T>
  static constexpr bool kListedType = std::is_base_of_v<Camera, T> || std::is_same_v<Collider, T>;
  // Calls fn(T&) for the listed components that a walk of the slots would
  // find, in its order, while fn returns true.
  template <class T, class Fn>
  void ForEachListed(Fn&& fn, bool includeHidden) const;
  // Whether a walk of the slots looks at this component's object.
  bool SearchFinds(const Component& component, bool includeHidden) const;
  const std::vector<std::shared_ptr<Component>>* SlotComponents(size_t slot, bool includeHidden) const;
  void NotifyComponentRemoved(Component& component);

  void RefreshActive(ObjectId id, bool parentActive, std::vector<ObjectId>& becameActive,
                     std::vector<ObjectId>& becameInactive);
  void ApplyActiveChanges(const std::vector<ObjectId>& on, const std::vector<ObjectId>& off);
  void RunFixedSteps();
  void StepFrameSystems(FramePhase phase);
  void ProcessDestroys();
  // Whether a destroyed object unlinks itself from its parent's children
  // (or the roots). Teardowns of many objects at once say No and sweep the
  // lists once afterwards (SweepDeadLinks).
  enum class Detach { Yes, No };
  void DestroyNow(ObjectId id, Detach detach = Detach::Yes);
  // Drops dead ids from each parent's children; a null or dead parent stands
  // for the roots.
  // Sorts `parents` in place.
  void SweepDeadLinks(std::vector<ObjectId>& parents);
  void PerformSceneLoad(int buildIndex);
  void RemoveFromParent(ObjectData& data, ObjectId id);
  void AdjustTransformWatchers(ObjectId from, int64_t delta);
  void NotifyTransformChangedIn(const ObjectData& data);
  // The object's world pose, brought up to date from its parents' if stale.
  const ObjectData& WorldPose(const ObjectData& data) const;
  // The object's pose changed: its world pose and those below it are stale
  // (the position alone when it only moved).
  void MarkWorldStale(ObjectData& data, WorldStale what);
  void NotifyShownHidden(const std::vector<ObjectId>& shown, const std::vector<ObjectId>& hidden);
  void CollectSubtree(ObjectId id, std::vector<ObjectId>& out) const;
  void DispatchTriggerTo(SceneObject target, bool enter, Collider& other);

  struct Slot {
    std::unique_ptr<ObjectData> data;
    uint32_t generation = 0;
  };
  struct PhasedSystem {
    FrameSystem* system;
    FramePhase phase;
  };
  struct SceneEntry {
    int buildIndex;
    std::string name;
    SceneBuilder builder;
  };

  Clock& m_clock;
  EngineSettings m_settings;
  Time m_time;
  double m_lastClock = 0;
  bool m_firstFrame = true;
  bool m_framesDrawn = false;
  std::vector<Slot> m_slots;
  std::vector<uint32_t> m_freeSlots;
  // Every camera on a live object, by slot and then by age.
  std::vector<Component*> m_cameras;
  std::vector<Component*> m_colliders;
  // The engine's own list for components of this kind, or none.
  std::vector<Component*>* ListOf(ComponentKind kind) {
    return kind == ComponentKind::Camera ? &m_cameras : kind == ComponentKind::Collider ? &m_colliders : nullptr;
  }
  std::vector<ObjectId> m_roots;
  size_t m_liveObjects = 0;
  uint32_t m_nextSerial = 1;
  Scheduler m_scheduler;
  std::unique_ptr<Lifecycle> m_lifecycle;
  std::vector<SceneEntry> m_scenes;
  int m_activeScene = -1;
  int m_pendingScene = -1;
  Phase m_phase = Phase::Idle;
  FramePass m_pass = FramePass::BetweenFrames;
  Screen m_screen;
  Application m_application;
  Random m_random;
  RenderSettings m_renderSettings;
  std::unique_ptr<AudioOutput> m_audio;
  std::unique_ptr<AudioSourceTracker> m_audioSources;
  PrefsStore* m_prefs = nullptr;
  std::unordered_map<std::type_index, void*> m_services;
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_instances;
  std::vector<EngineObserver*> m_observers;
  std::vector<FixedStepSystem*> m_fixedSystems;
  std::vector<PhasedSystem> m_frameSystems;
  std::vector<std::function<void()>> m_pollers;
  std::mutex m_postMutex;
  std::vector<std::function<void()>> m_posted;
  Engine* m_previousCurrent = nullptr;
  // The working lists of SetActive, destroys and event dispatch (and the
  // lifecycle's snapshots), kept so that objects shown, hidden or destroyed
  // and events delivered in play cost no allocation.
  ScratchLists<ObjectId> m_objectLists;
  ScratchLists<std::shared_ptr<Component>> m_componentLists;
};

// In the header: every handle's every read goes through it, millions of times
// a level.
inline ObjectData* Engine::Data(ObjectId id) {
  if (id.index >= m_slots.size()) return nullptr;
  Slot& s = m_slots[id.index];
  return s.generation == id.generation ? s.data.get() : nullptr;
}
inline const ObjectData* Engine::Data(ObjectId id) const {
  if (id.index >= m_slots.size()) return nullptr;
  const Slot& s = m_slots[id.index];
  return s.generation == id.generation ? s.data.get() : nullptr;
}

}  // namespace fs

#include "platform/engine/engine_templates.h"
