// The lifecycle's states, the observers that follow components, and the
// audio output stepped as a frame system.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio_source.h"
#include "support/engine_fixture.h"

namespace fs {
namespace {

using testing::EngineFixture;
using S = ComponentState;

// Counts its hooks and lets a test run code inside some of them. A callback can only be set once
// AddComponent has returned, and on a shown object Awake and OnEnable have already run by then; to
// catch those, add the component to a hidden object, set the callback, then show it.
class Plain : public Behaviour {
 public:
  std::function<void(Plain&)> onAwake, onEnable, onDestroy;
  int starts = 0, updates = 0, destroys = 0;
  void Awake() override {
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override {
    if (onEnable) onEnable(*this);
  }
  void Start() override { ++starts; }
  void Update() override { ++updates; }
  void OnDestroy() override {
    ++destroys;
    if (onDestroy) onDestroy(*this);
  }
};

// Keeps a component readable after its object has ended.
template <class T>
std::shared_ptr<T> Hold(T* component) {
  // Joins the ownership the engine already has instead of starting a second count, so the
  // component must be held by a shared_ptr. The cast only restores the type the caller passed in.
  return std::static_pointer_cast<T>(component->shared_from_this());
}

TEST(LifecycleState, EachStepMovesTheOneStateField) {
  EngineFixture f;
  Engine& e = f.engine();
  SceneObject hidden = e.CreateObject("hidden");
  hidden.SetActive(false);
  auto b = Hold(hidden.AddComponent<Plain>());
  EXPECT_EQ(b->State(), S::Created) << "on a hidden object Awake waits";
  hidden.SetActive(true);
  EXPECT_EQ(b->State(), S::Enabled) << "awoken and enabled; Start queued";
  // Start does not run inside SetActive; it waits in a queue that the next step drains.
  f.Step();
  EXPECT_EQ(b->State(), S::Running);
  EXPECT_EQ(b->starts, 1);
  b->SetEnabled(false);
  // Paused, not Disabled, because Start has already run. Enabling it again therefore leads
  // straight back to Running.
  EXPECT_EQ(b->State(), S::Paused);
  b->SetEnabled(true);
  EXPECT_EQ(b->State(), S::Running);
  f.Step();
  EXPECT_EQ(b->starts, 1) << "Start runs once, however often it is enabled again";
  hidden.Destroy();
  // Destroy only marks the component. It was enabled, so OnDisable is still owed along with
  // OnDestroy, and both come with the next step.
  EXPECT_EQ(b->State(), S::DisablePending);
  EXPECT_TRUE(b->IsAlive()) << "alive until the frame's end";
  f.Step();
  EXPECT_EQ(b->State(), S::Destroyed);
  EXPECT_EQ(b->destroys, 1);
}

TEST(LifecycleState, DisabledBeforeStartWaitsAndDestroyedUnawokenGetsNoOnDestroy) {
  EngineFixture f;
  Engine& e = f.engine();
  Plain* early = e.CreateObject("early").AddComponent<Plain>();
  early->SetEnabled(false);
  EXPECT_EQ(early->State(), S::Disabled);
  f.Step(2);
  EXPECT_EQ(early->starts, 0);
  // Enabled, disabled and enabled again before the queue drains: one Start.
  early->SetEnabled(true);
  early->SetEnabled(false);
  early->SetEnabled(true);
  f.Step();
  EXPECT_EQ(early->starts, 1);
  // Start and the first Update fall in the same step.
  EXPECT_EQ(early->updates, 1);

  SceneObject hidden = e.CreateObject("hidden");
  hidden.SetActive(false);
  auto never = Hold(hidden.AddComponent<Plain>());
  SceneObject shownOff = e.CreateObject("shownOff");
  auto off = Hold(shownOff.AddComponent<Plain>());
  off->SetEnabled(false);
  hidden.Destroy();
  shownOff.Destroy();
  // Destroy leaves an unawoken component in Created, as it has no hooks to be told with. The
  // awoken but disabled one has had its OnDisable, so only its destruction is pending.
  EXPECT_EQ(never->State(), S::Created);
  EXPECT_EQ(off->State(), S::DestroyPending);
  f.Step();
  EXPECT_EQ(never->destroys, 0) << "never awoken, never told of its end";
  EXPECT_EQ(off->destroys, 1);
  EXPECT_FALSE(never->IsAlive());
}

TEST(LifecycleState, AwakeThatDestroysItsObjectStartsNothing) {
  EngineFixture f;
  SceneObject o = f.engine().CreateObject("o");
  Plain* b = o.AddComponent<Plain>();
  SceneObject p = f.engine().CreateObject("p");
  p.SetActive(false);
  auto doomed = Hold(p.AddComponent<Plain>());
  // Set while p is hidden, so it is in place when SetActive(true) runs Awake.
  doomed->onAwake = [](Plain& me) { me.Object().Destroy(); };
  p.SetActive(true);
  // Destroyed during Awake, before it was ever enabled, so no OnDisable is owed. OnDestroy still
  // follows, since Awake did run.
  EXPECT_EQ(doomed->State(), S::DestroyPending);
  f.Step();
  EXPECT_EQ(doomed->starts, 0);
  EXPECT_EQ(doomed->updates, 0);
  EXPECT_EQ(doomed->destroys, 1);
  // The bystander on the other object still starts in that same step.
  EXPECT_EQ(b->State(), S::Running);
}

TEST(LifecycleState, ComponentsWaitForTheWholeSceneWhileItIsBuilt) {
  EngineFixture f;
  Engine& e = f.engine();
  std::vector<S> seenDuringBuild;
  Plain* built = nullptr;
  // The lambda holds references to this test's locals, so the scene must be loaded while they
  // live.
  e.RegisterScene(0, "Scene", [&](Engine& eng) {
    built = eng.CreateObject("a").AddComponent<Plain>();
    seenDuringBuild.push_back(built->State());
    eng.CreateObject("b");
  });
  e.LoadSceneNow(0);
  // Outside a scene build a component on a shown object is Enabled as soon as AddComponent
  // returns; here it stays Created until the builder is done. It then stops at Enabled, because no
  // step has run Start.
  EXPECT_EQ(seenDuringBuild, std::vector<S>{S::Created});
  EXPECT_EQ(built->State(), S::Enabled);
}

// Records what the observers hear, in order.
class Recorder final : public EngineObserver {
 public:
  std::vector<std::string> log;
  // The state is turned into text at the moment of the call, since the component moves on
  // afterwards and may be gone when the log is compared.
  void OnComponentAdded(Component& c) override { log.push_back("added " + Name(c)); }
  void OnComponentDestroyed(Component& c) override { log.push_back("ended " + Name(c)); }
  void OnActiveChanged(SceneObject o, bool active) override {
    log.push_back(std::string(active ? "shown " : "hidden ") + std::string(o.Name()));
  }

 private:
  static std::string Name(Component& c) {
    return std::string(c.Object().Name()) + "/" + std::string(c.TypeName()) + "/" + ToString(c.State());
  }
  static std::string ToString(S s) {
    // There is no default case, so compilers that check enum switches can point out a state added
    // later; the return below covers values outside the enum.
    switch (s) {
      case S::Created: return "created";
      case S::Disabled: return "disabled";
      case S::Enabled: return "enabled";
      case S::Running: return "running";
      case S::Paused: return "paused";
      case S::DisablePending: return "disable-pending";
      case S::DestroyPending: return "destroy-pending";
      case S::Destroyed: return "destroyed";
    }
    return "?";
  }
};

TEST(EngineObservers, FollowComponentsFromAddedToEndedAndObjectsShownOrHidden) {
  EngineFixture f;
  Engine& e = f.engine();
  Recorder r;
  e.AddObserver(&r);
  SceneObject shown = e.CreateObject("shown");
  shown.AddComponent<Plain>();
  SceneObject hidden = e.CreateObject("hidden");
  hidden.SetActive(false);
  hidden.AddComponent<AudioSource>();
  hidden.SetActive(true);
  f.Step();
  // Ending an object is not reported as hiding it: the log gains an "ended" line but no "hidden
  // shown".
  shown.Destroy();
  f.Step();
  // The engine was given a bare pointer, and r is destroyed before the fixture, so it has to be
  // taken off the list first.
  e.RemoveObserver(&r);
  EXPECT_EQ(r.log, (std::vector<std::string>{
                       "added shown/Behaviour/enabled",  // after Awake and OnEnable
                       "hidden hidden",
                       "added hidden/AudioSource/created",  // waits to be shown
                       "shown hidden",
                       "ended shown/Behaviour/disable-pending",  // after OnDisable and OnDestroy
                   }));
}

TEST(AudioFrameSystem, TheOutputSeesEachFramesTimeAndForgetsEndedSources) {
  EngineFixture f;
  Engine& e = f.engine();
  // The test relies on the fixture installing a recording output by default; with another type the
  // cast gives null and the test ends here.
  auto* out = dynamic_cast<RecordingAudioOutput*>(&e.Audio());
  ASSERT_NE(out, nullptr);
  auto clip = std::make_shared<AudioClipAsset>(AudioClipAsset{"Beep", "click", 0.1f});
  SceneObject a = e.CreateObject("a");
  AudioSource* source = a.AddComponent<AudioSource>();
  SceneObject b = e.CreateObject("b");
  AudioSource* looping = b.AddComponent<AudioSource>();
  looping->clip = clip;
  looping->loop = true;
  looping->Play();
  source->PlayOneShot(clip);
  EXPECT_TRUE(source->IsPlaying());
  // 0.1 s is six frames at 60 per second: still playing after five, done
  // after seven, as every hook of those frames sees.
  f.Step(5);
  EXPECT_TRUE(source->IsPlaying());
  f.Step(2);
  EXPECT_FALSE(source->IsPlaying());
  // The one-shot is gone after seven frames, while the loop of the same 0.1 s clip still holds its
  // voice.
  EXPECT_EQ(out->Voices().size(), 1u);
  b.Destroy();
  f.Step();
  EXPECT_TRUE(out->Voices().empty()) << "a source that ends takes its loop with it";
  // History keeps sounds that have ended, one entry for each start, under the asset's first field
  // "Beep" and not the sound name "click".
  EXPECT_EQ(out->History(), (std::vector<std::string>{"Beep", "Beep"}));
}

}  // namespace
}  // namespace fs
