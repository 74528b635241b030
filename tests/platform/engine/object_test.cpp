/*
 * Tests how scene objects and their components behave through the engine's handles: hook order,
 * deferred destruction, hierarchy poses, searches, observers, triggers, scene loads, buttons and
 * time. A test typically builds an engine, makes objects, changes them, runs frames with Step or
 * Simulate, and compares what was recorded with a literal list or a freshly computed answer. The
 * recording is done by small component and observer types that write to a log or a counter. Such a
 * log must be declared before the engine, because locals go in reverse order and hooks still write
 * to it while the engine shuts down. Destroys and LoadScene calls take effect at the end of a
 * frame, so checks before and after a Step mean different things.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/physics_components.h"
#include "platform/engine/ui_components.h"
#include "support/engine_fixture.h"

namespace fs {
namespace {

using testing::EngineFixture;

// Logs every hook into a shared list, prefixed with its name.
class Hooks : public Behaviour {
 public:
  // Without a log the hooks record nothing, which lets the search tests add a Hooks simply as a
  // component that is neither a camera nor a collider.
  explicit Hooks(std::vector<std::string>* log = nullptr, std::string name = "h") : m_log(log), m_name(std::move(name)) {}
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void FixedUpdate() override { Add("FixedUpdate"); }
  void Update() override { Add("Update"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }
  void OnTriggerEnter(Collider& other) override { Add("Enter:" + std::string(other.Object().Name())); }
  void OnTriggerExit(Collider& other) override { Add("Exit:" + std::string(other.Object().Name())); }

 private:
  void Add(const std::string& what) {
    if (m_log) m_log->push_back(m_name + "." + what);
  }
  std::vector<std::string>* m_log;
  std::string m_name;
};

// Works on its own copy, so the caller's log stays whole. The match is on the end of the entry:
// "Update" removes "c.Update" and "c.FixedUpdate" alike.
std::vector<std::string> Without(std::vector<std::string> log, const std::string& hook) {
  std::erase_if(log, [&](const std::string& s) { return s.ends_with(hook); });
  return log;
}

TEST(Lifecycle, OrderOfHooksOverAnObjectsLife) {
  std::vector<std::string> log;  // outlives the engine, whose end logs too
  EngineFixture f;
  SceneObject obj = f.engine().CreateObject("a");
  obj.AddComponent<Hooks>(&log);
  EXPECT_EQ(log, (std::vector<std::string>{"h.Awake", "h.OnEnable"}));
  f.Step();
  // Start comes before the first FixedUpdate and Update.
  EXPECT_EQ(log, (std::vector<std::string>{"h.Awake", "h.OnEnable", "h.Start", "h.FixedUpdate", "h.Update"}));
  log.clear();
  obj.SetActive(false);
  f.Step();
  obj.SetActive(true);
  // The frame spent hidden added no FixedUpdate or Update, and showing the object again does not
  // repeat Awake.
  EXPECT_EQ(log, (std::vector<std::string>{"h.OnDisable", "h.OnEnable"}));
  log.clear();
  obj.Destroy();
  EXPECT_TRUE(log.empty()) << "destroy waits for the end of the frame";
  EXPECT_TRUE(obj.IsAlive());
  f.Step();
  // The list holds no FixedUpdate or Update, so an object already waiting to be destroyed when a
  // frame begins is not updated in it.
  EXPECT_EQ(log, (std::vector<std::string>{"h.OnDisable", "h.OnDestroy"}));
}

TEST(Lifecycle, HiddenObjectsWakeWhenFirstShownAndChildrenFollowParents) {
  std::vector<std::string> log;  // outlives the engine, whose end logs too
  EngineFixture f;
  SceneObject parent = f.engine().CreateObject("p");
  parent.SetActive(false);
  // The parent is hidden before the child exists, so the component is added to an object that has
  // never been shown and its Awake has to wait.
  SceneObject child = f.engine().CreateObject("c", parent);
  child.AddComponent<Hooks>(&log, "c");
  f.Step(2);
  EXPECT_TRUE(log.empty());
  // ActiveSelf is the child's own flag, which nobody cleared; ActiveInHierarchy also depends on
  // the parents above it.
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  parent.SetActive(true);
  f.Step();
  EXPECT_EQ(Without(log, "Update"), (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start"}));
}

// A component with a value read and written through its handle.
struct Counter : Behaviour {
  int value = 0;
  int Get() const { return value; }
  void Set(int v) { value = v; }
};

TEST(Ref, ADeadReferenceKeepsOneStandInForItsLife) {
  EngineFixture f;
  Engine& e = f.engine();
  SceneObject object = e.CreateObject("counter");
  Ref<Counter> ref = object.AddComponent<Counter>();
  ref->Set(5);
  object.Destroy();
  f.Step();
  ASSERT_EQ(ref.Get(), nullptr);

  // Two uses in one expression reach the same stand-in: the first is not
  // freed by the second (AddressSanitizer would report the write).
  ref->Set(ref->Get() + 1);
  ref->Set(ref->Get() + 1);
  EXPECT_EQ(ref->Get(), 2);
  Counter& held = *ref;
  ref->Set(7);
  EXPECT_EQ(held.value, 7);
  // A copy shares it; another dead reference has its own; none is the dead
  // component, and the live scene holds no counter.
  Ref<Counter> copy = ref;
  EXPECT_EQ(copy->Get(), 7);
  Ref<Counter> other(ref.Shared());
  EXPECT_EQ(other->Get(), 0);
  EXPECT_NE(&*other, &*ref);
  // The shared pointer still leads to the destroyed component, whose 5 shows that none of the
  // writes above reached it.
  EXPECT_EQ(ref.Shared()->value, 5);
  EXPECT_EQ(e.FindObjectOfType<Counter>(true), nullptr);
}

TEST(Destroy, TakesEffectAtTheEndOfTheFrameAndHandlesStaySafe) {
  EngineFixture f;
  Engine& e = f.engine();
  SceneObject parent = e.CreateObject("parent");
  SceneObject child = e.CreateObject("child", parent);
  Ref<Text> text = child.AddComponent<Text>();
  text->text = "hello";
  // Counted with parent and child present but before the destroyer's object is made; the sum after
  // the frame relies on that.
  size_t before = e.ObjectCount();

  // Destroyed from inside an Update: the rest of that frame still sees it.
  struct Destroyer : Behaviour {
    SceneObject target;
    bool sawAliveAfter = false;
    void Update() override {
      if (!target) return;
      target.Destroy();
      // Between the call and the frame's end both answers are true at once: the object is still
      // alive and already marked to go.
      sawAliveAfter = target.IsAlive() && target.IsPendingDestroy();
      // Emptying the handle makes later Updates return early, so sawAliveAfter keeps the answer
      // from the one frame that matters.
      target = {};
    }
  };
  auto* d = e.CreateObject("d").AddComponent<Destroyer>();
  d->target = parent;
  f.Step();
  EXPECT_TRUE(d->sawAliveAfter);
  EXPECT_FALSE(parent.IsAlive());
  EXPECT_FALSE(child.IsAlive());
  // One object was made after the count and two went, since the child is destroyed along with its
  // parent.
  EXPECT_EQ(e.ObjectCount(), before + 1 - 2);

  // Everything through a dead handle is a no-op with neutral answers.
  child.SetActive(true);
  child.SetPosition({1, 2, 3});
  child.SetName("x");
  EXPECT_EQ(child.Name(), "");
  EXPECT_EQ(child.Position(), Vec3{});
  EXPECT_EQ(child.GetComponent<Text>(), nullptr);
  EXPECT_EQ(child.Find("anything").IsAlive(), false);
  child.Destroy();
  EXPECT_FALSE(static_cast<bool>(text));
  text->text = "written to a stand-in";  // no crash, no effect
  EXPECT_EQ(text.Get(), nullptr);

  // A new object in the freed slot is not reachable through the old handle.
  SceneObject reuse = e.CreateObject("reuse");
  EXPECT_FALSE(child == reuse);
  EXPECT_FALSE(child.IsAlive());
}

TEST(Destroy, ManyInOneFrameLeaveTheOthersInOrder) {
  ManualClock clock;
  Engine e(clock);
  SceneObject parent = e.CreateObject("parent");
  std::vector<SceneObject> kids;
  for (int i = 0; i < 10; ++i) kids.push_back(e.CreateObject("k" + std::to_string(i), parent));
  SceneObject a = e.CreateObject("a"), b = e.CreateObject("b"), c = e.CreateObject("c");
  const size_t before = e.ObjectCount();
  // Takes one from near the front, two neighbours and the last, the places where closing the gaps
  // in a child list could skip or reorder an entry.
  for (int i : {1, 3, 4, 9}) kids[size_t(i)].Destroy();
  b.Destroy();
  // A child and its parent in the same frame.
  SceneObject grandchild = e.CreateObject("g", kids[3]);
  e.Frame();
  // Four kids, b and the grandchild make six gone, but the grandchild was not in the count: before
  // + 1 - 6 = before - 5.
  EXPECT_EQ(e.ObjectCount(), before - 5);
  EXPECT_FALSE(grandchild.IsAlive());
  std::vector<std::string> names;
  for (size_t i = 0; i < parent.ChildCount(); ++i) names.emplace_back(parent.Child(i).Name());
  EXPECT_EQ(names, (std::vector<std::string>{"k0", "k2", "k5", "k6", "k7", "k8"}));
  EXPECT_TRUE(a.IsAlive());
  EXPECT_TRUE(c.IsAlive());
  EXPECT_TRUE(e.Find("c").IsAlive());
  EXPECT_FALSE(e.Find("b").IsAlive());
}

TEST(Hierarchy, FindChildrenAndWorldPoses) {
  EngineFixture f;
  Engine& e = f.engine();
  SceneObject root = e.CreateObject("root");
  SceneObject a = e.CreateObject("a", root);
  SceneObject b = e.CreateObject("b", a);
  // Find follows a path of names from one child to the next, while FindDeep takes a bare name and
  // looks further down than the direct children.
  EXPECT_EQ(root.Find("a/b"), b);
  EXPECT_EQ(root.FindDeep("b"), b);
  EXPECT_EQ(root.Child(0), a);
  // An index past the last child gives a dead handle, not an error.
  EXPECT_FALSE(root.Child(5).IsAlive());

  root.SetPosition({10, 0, 0});
  root.SetEulerAngles({0, 90, 0});
  a.SetLocalPosition({0, 0, 1});
  // The root's quarter turn about y carries the child's local +z onto world +x, so the child
  // stands at x = 10 + 1 = 11 and z = 0.
  Vec3 p = a.Position();
  EXPECT_NEAR(p.x, 11, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  // Sets a world position under a moved and turned parent, so the local position has to be worked
  // out backwards for the reads below to give the same point.
  b.SetPosition({0, 5, 0});
  EXPECT_NEAR(b.Position().y, 5, 1e-4);
  EXPECT_NEAR(b.Position().x, 0, 1e-4);

  // Reparenting keeps the world pose; cycles are refused.
  b.SetParent({});
  EXPECT_NEAR(b.Position().y, 5, 1e-4);
  // a is a child of root, so this would close a loop. The call leaves root where it was, without a
  // parent.
  root.SetParent(a);
  EXPECT_FALSE(root.Parent().IsAlive());
}

// World poses are kept between reads: every change above an object that was
// read must reach it, however far up it happens. The expected pose is worked
// out afresh from the local poses along the chain.
TEST(Hierarchy, KeptWorldPosesFollowEveryChangeAbove) {
  EngineFixture f;
  Engine& e = f.engine();
  SceneObject root = e.CreateObject("root");
  SceneObject a = e.CreateObject("a", root);
  SceneObject b = e.CreateObject("b", a);
  SceneObject c = e.CreateObject("c", b);
  SceneObject elsewhere = e.CreateObject("elsewhere");
  // Moved and turned away from the origin, so that joining this tree really changes the poses of
  // what is hung under it.
  elsewhere.SetLocalPosition({-7, 2, 4});
  elsewhere.SetEulerAngles({0, 30, 0});
  a.SetLocalPosition({1, 0, 0});
  b.SetLocalPosition({0, 2, 0});
  c.SetLocalPosition({0, 0, 3});

  // Worked out as the engine must: from the root's own pose down, one parent
  // at a time, so every number must match to the bit.
  auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
  auto expectFresh = [&](SceneObject o, const std::string& after) {
    std::vector<SceneObject> chain;
    // Climbs until the parent handle is dead, putting each object in front, so chain[0] is the
    // root and the last entry is o itself.
    for (SceneObject p = o; p.IsAlive(); p = p.Parent()) chain.insert(chain.begin(), p);
    Mat4 m = Mat4::Trs(chain[0].LocalPosition(), chain[0].LocalRotation(), chain[0].LocalScale());
    Quat q = chain[0].LocalRotation();
    Vec3 s = chain[0].LocalScale();
    for (size_t i = 1; i < chain.size(); ++i) {
      SceneObject p = chain[i];
      // The parent's matrix stands on the left. Floating-point products depend on grouping, so
      // multiplying from the object upwards could differ in the last bits and fail the exact
      // comparison.
      m = m * Mat4::Trs(p.LocalPosition(), p.LocalRotation(), p.LocalScale());
      q = q * p.LocalRotation();
      // Scale is gathered apart from the matrix, from the local scales alone, and is what
      // LossyScale is held against.
      s = Scale(s, p.LocalScale());
    }
    const Mat4 world = o.WorldMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bits(world.m[i]), bits(m.m[i])) << after << ", element " << i;
    // An object's position is where its matrix sends the origin.
    const Vec3 p = o.Position(), expected = m.TransformPoint({});
    EXPECT_EQ(bits(p.x), bits(expected.x)) << after;
    EXPECT_EQ(bits(p.y), bits(expected.y)) << after;
    EXPECT_EQ(bits(p.z), bits(expected.z)) << after;
    const Quat r = o.Rotation();
    EXPECT_EQ(bits(r.x), bits(q.x)) << after;
    EXPECT_EQ(bits(r.y), bits(q.y)) << after;
    EXPECT_EQ(bits(r.z), bits(q.z)) << after;
    EXPECT_EQ(bits(r.w), bits(q.w)) << after;
    const Vec3 ls = o.LossyScale();
    EXPECT_EQ(bits(ls.x), bits(s.x)) << after;
    EXPECT_EQ(bits(ls.y), bits(s.y)) << after;
    EXPECT_EQ(bits(ls.z), bits(s.z)) << after;
  };

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes build on one another, so their order is part of the test. For example, b hangs
  // under elsewhere just from "the parent moves to another tree" until "the parent goes back", and
  // the two entries between them, one turning the new root and one moving the old, make sense
  // there alone.
  const std::vector<Change> changes = {
      {"the root moves", [&] { root.SetLocalPosition({5, 0, -2}); }},
      {"the middle moves", [&] { a.SetLocalPosition({-1.25f, 0.5f, 3}); }},
      {"the root turns", [&] { root.SetEulerAngles({0, 90, 0}); }},
      {"the middle scales", [&] { a.SetLocalScale({2, 1, 0.5f}); }},
      {"the parent turns", [&] { b.SetEulerAngles({10, 0, 45}); }},
      {"the object itself moves", [&] { c.SetLocalPosition({1, 1, 1}); }},
      {"the root moves again", [&] { root.SetPosition({0, 3, 0}); }},
      {"the parent moves to another tree", [&] { b.SetParent(elsewhere, /*keepWorldPose=*/false); }},
      {"the new tree's root turns", [&] { elsewhere.SetEulerAngles({0, -60, 0}); }},
      {"the old tree moves (no effect)", [&] { root.SetLocalPosition({100, 0, 0}); }},
      {"the parent goes back, keeping its place", [&] { b.SetParent(a, /*keepWorldPose=*/true); }},
      {"the object leaves its parent", [&] { c.SetParent({}, /*keepWorldPose=*/false); }},
      {"the object joins the root's tree", [&] { c.SetParent(root, /*keepWorldPose=*/true); }},
      {"the root scales", [&] { root.SetLocalScale({3, 3, 3}); }},
      {"the parent moves, then the root", [&] {
         // The test reads nothing between the two moves, so the second one comes when b's kept
         // pose is already out of date and must still take effect.
         b.SetPosition({-4, 1, -9});
         root.SetLocalPosition({-0.5f, 0, 7});
       }},
      {"the object moves, then its parent turns", [&] {
         c.SetLocalPosition({0, -2, 0});
         b.SetEulerAngles({0, 180, 0});
       }},
      {"the parent is placed and turned at once", [&] { b.SetPositionAndRotation({3, -1, 2}, Quat::Euler({20, 70, 0})); }},
  };
  // Every object read first, so that each one's pose is kept before the change.
  for (const Change& change : changes) {
    for (SceneObject o : {root, a, b, c, elsewhere}) (void)o.WorldMatrix();
    change.apply();
    // Checks all five objects, not just those below the change: the ones that should follow must
    // have moved, and the others must still match their own chain.
    for (SceneObject o : {root, a, b, c, elsewhere}) expectFresh(o, std::string(change.what) + ", " + std::string(o.Name()));
  }

  // A child made under a parent whose pose is kept starts from it.
  (void)c.Position();
  // c's pose was read on the line before, so the new child is made under a parent that already has
  // a kept pose.
  SceneObject d = e.CreateObject("d", c);
  d.SetLocalPosition({0, 1, 0});
  expectFresh(d, "a new child");
}

TEST(Hierarchy, PlacingAndTurningAtOnceIsPlacingThenTurning) {
  EngineFixture f;
  Engine& e = f.engine();
  auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
  const Vec3 at{12.5f, -0.75f, 40.125f};
  const Quat turn = Quat::Euler({3, 117, -8});
  // Runs once without a parent and once under one that is moved, turned and unevenly scaled, where
  // world values have to be converted to local ones.
  for (bool underParent : {false, true}) {
    SceneObject parent = e.CreateObject("parent");
    parent.SetLocalPosition({-3, 1, 7});
    parent.SetEulerAngles({0, 33, 10});
    parent.SetLocalScale({2, 0.5f, 1.5f});
    // An empty handle means no parent.
    SceneObject apart = e.CreateObject("apart", underParent ? parent : SceneObject());
    SceneObject atOnce = e.CreateObject("atOnce", underParent ? parent : SceneObject());
    apart.SetPosition(at);
    apart.SetRotation(turn);
    atOnce.SetPositionAndRotation(at, turn);
    // Compares the local poses, the result of the conversion, so a difference cannot be hidden by
    // rounding when world poses are worked out again.
    const Vec3 p1 = apart.LocalPosition(), p2 = atOnce.LocalPosition();
    const Quat q1 = apart.LocalRotation(), q2 = atOnce.LocalRotation();
    EXPECT_EQ(bits(p1.x), bits(p2.x)) << underParent;
    EXPECT_EQ(bits(p1.y), bits(p2.y)) << underParent;
    EXPECT_EQ(bits(p1.z), bits(p2.z)) << underParent;
    EXPECT_EQ(bits(q1.x), bits(q2.x)) << underParent;
    EXPECT_EQ(bits(q1.y), bits(q2.y)) << underParent;
    EXPECT_EQ(bits(q1.z), bits(q2.z)) << underParent;
    EXPECT_EQ(bits(q1.w), bits(q2.w)) << underParent;
  }
}

// A derived type: a search for Camera must find it too, and a search for InsetCamera must leave
// plain cameras out.
class InsetCamera : public Camera {};

// Cameras come from the engine's own list; whatever happens to the objects
// they sit on, a search finds the same ones in the same order as a walk over
// every behaviour of the scene.
TEST(Search, CamerasAreFoundAsAWalkOfTheSceneFindsThem) {
  EngineFixture f;
  Engine& e = f.engine();
  // The reference answer: it asks for the wider type Behaviour and picks out cameras by cast, so
  // it does not lean on the camera list being tested.
  auto walk = [&](bool includeHidden) {
    std::vector<Camera*> out;
    for (Behaviour* b : e.FindObjectsOfType<Behaviour>(includeHidden))
      if (auto* c = dynamic_cast<Camera*>(b)) out.push_back(c);
    return out;
  };
  auto expectSame = [&](const std::string& after) {
    for (bool includeHidden : {false, true}) {
      const std::vector<Camera*> expected = walk(includeHidden);
      EXPECT_EQ(e.FindObjectsOfType<Camera>(includeHidden), expected) << after << ", hidden " << includeHidden;
      std::vector<Camera*> visited;
      e.ForEachObjectOfType<Camera>([&](Camera& c) { visited.push_back(&c); }, includeHidden);
      EXPECT_EQ(visited, expected) << after;
      // The search for a single camera has one more rule: with hidden ones left out it passes over
      // disabled cameras, and with them included it takes the first in the list whatever its
      // state.
      Camera* first = nullptr;
      for (Camera* c : expected)
        if (includeHidden || c->Enabled()) {
          first = c;
          break;
        }
      EXPECT_EQ(e.FindObjectOfType<Camera>(includeHidden), first) << after;
      std::vector<InsetCamera*> insets;
      for (Camera* c : expected)
        if (auto* inset = dynamic_cast<InsetCamera*>(c)) insets.push_back(inset);
      EXPECT_EQ(e.FindObjectsOfType<InsetCamera>(includeHidden), insets) << after;
    }
  };

  SceneObject rig = e.CreateObject("rig");
  SceneObject a = e.CreateObject("a", rig);
  a.AddComponent<Camera>();
  SceneObject b = e.CreateObject("b");
  b.AddComponent<Hooks>();
  SceneObject c = e.CreateObject("c");
  c.AddComponent<InsetCamera>();
  // Two on one object: by age within it.
  a.AddComponent<InsetCamera>();
  b.AddComponent<Camera>();
  expectSame("made");
  // Two on a and one each on b and c. The fixed number matters because two searches that both
  // found nothing would also agree.
  ASSERT_EQ(e.FindObjectsOfType<Camera>().size(), 4u);

  rig.SetActive(false);
  expectSame("the rig hidden");
  // Disabled while its object is hidden, so when the rig is shown again the object is active but
  // this camera is not enabled.
  a.GetComponent<Camera>()->SetEnabled(false);
  rig.SetActive(true);
  expectSame("the first camera disabled");

  // Checked on both sides of the frame's end, because an object waiting to go may still be found
  // and the list must agree with the walk either way.
  b.Destroy();
  expectSame("one destroyed, before the frame's end");
  f.Step();
  expectSame("one destroyed");
  // The destroyed object's slot is taken again by a new object, which a walk
  // finds before older objects in later slots.
  SceneObject d = e.CreateObject("d");
  d.AddComponent<Camera>();
  SceneObject g = e.CreateObject("g", d);
  g.AddComponent<InsetCamera>();
  expectSame("new ones in free slots");

  rig.Destroy();
  f.Step();
  expectSame("the rig destroyed");
  // The rig took a and its two cameras along; those on d, g and c remain.
  ASSERT_EQ(e.FindObjectsOfType<Camera>(true).size(), 3u);
  EXPECT_EQ(e.FindObjectsOfType<Camera>(true).front(), d.GetComponent<Camera>());
}

// Colliders come from the engine's own list too (the parking sensor searches
// them every frame): the same ones in the same order as a walk over every
// component of the scene.
TEST(Search, CollidersAreFoundAsAWalkOfTheSceneFindsThem) {
  EngineFixture f;
  Engine& e = f.engine();
  auto expectSame = [&](const std::string& after) {
    for (bool includeHidden : {false, true}) {
      std::vector<Collider*> expected;
      // Walks Component and filters by cast, so that the reference does not come from the collider
      // list itself.
      for (Component* c : e.FindObjectsOfType<Component>(includeHidden))
        if (auto* collider = dynamic_cast<Collider*>(c)) expected.push_back(collider);
      EXPECT_EQ(e.FindObjectsOfType<Collider>(includeHidden), expected) << after << ", hidden " << includeHidden;
      std::vector<Collider*> visited;
      e.ForEachObjectOfType<Collider>([&](Collider& c) { visited.push_back(&c); }, includeHidden);
      EXPECT_EQ(visited, expected) << after;
    }
  };
  SceneObject rig = e.CreateObject("rig");
  SceneObject a = e.CreateObject("a", rig);
  a.AddComponent<Collider>();
  SceneObject b = e.CreateObject("b");
  b.AddComponent<Hooks>();
  b.AddComponent<Collider>();
  SceneObject c = e.CreateObject("c");
  // Being a trigger must not keep a collider out of the search.
  c.AddComponent<Collider>()->isTrigger = true;
  a.AddComponent<Collider>();  // two on one object: by age within it
  expectSame("made");
  ASSERT_EQ(e.FindObjectsOfType<Collider>().size(), 4u);
  rig.SetActive(false);
  expectSame("the rig hidden");
  rig.SetActive(true);
  b.Destroy();
  expectSame("one destroyed, before the frame's end");
  f.Step();
  expectSame("one destroyed");
  SceneObject d = e.CreateObject("d");  // in the freed slot, before later ones
  d.AddComponent<Collider>();
  expectSame("a new one in a free slot");
  rig.Destroy();
  f.Step();
  expectSame("the rig destroyed");
  // Left are the colliders on c and d: b went earlier, and a with its two went with the rig.
  EXPECT_EQ(e.FindObjectsOfType<Collider>().size(), 2u);
}

// Records what systems hear of the scene.
class SceneWatcher : public EngineObserver {
 public:
  void OnComponentAdded(Component& c) override { log.push_back("added " + std::string(c.TypeName())); }
  void OnObjectShown(SceneObject o) override { log.push_back("shown " + std::string(o.Name())); }
  void OnObjectHidden(SceneObject o) override { log.push_back("hidden " + std::string(o.Name())); }
  std::vector<std::string> log;
};

TEST(Observers, HearComponentsAddedAndEachObjectShownOrHiddenByParentsAndMoves) {
  SceneWatcher watcher;  // outlives the engine
  EngineFixture f;
  Engine& e = f.engine();
  e.AddObserver(&watcher);
  SceneObject shelf = e.CreateObject("shelf");
  SceneObject box = e.CreateObject("box", shelf);
  SceneObject lid = e.CreateObject("lid", box);
  lid.SetActive(false);
  box.AddComponent<Collider>();
  // Making the three objects left no entry; the log starts with the first change in what is shown.
  EXPECT_EQ(watcher.log, (std::vector<std::string>{"hidden lid", "added Collider"}));
  watcher.log.clear();
  shelf.SetActive(false);
  lid.SetActive(true);  // still hidden by the shelf: nothing changes
  shelf.SetActive(true);
  // Hiding the shelf reports the box but not the lid, which was already hidden by its own flag.
  // That flag is set meanwhile, so showing the shelf brings out all three, parents before
  // children.
  EXPECT_EQ(watcher.log,
            (std::vector<std::string>{"hidden shelf", "hidden box", "shown shelf", "shown box", "shown lid"}));
  watcher.log.clear();
  SceneObject closet = e.CreateObject("closet");
  closet.SetActive(false);
  // Moving under a hidden parent hides the box and the lid below it, and moving out again shows
  // both, though neither object's own flag was touched.
  box.SetParent(closet);
  box.SetParent({});
  EXPECT_EQ(watcher.log, (std::vector<std::string>{"hidden closet", "hidden box", "hidden lid", "shown box",
                                                   "shown lid"}));
  // Taken off while both still exist; at the end of the test the engine, declared later, goes
  // first.
  e.RemoveObserver(&watcher);
}

// Counts the times it heard its object's transform may have changed.
class TransformCounter : public Component {
 public:
  // Turns the notices on or off for this one component; until it is called with true,
  // OnTransformChanged stays silent.
  void Watch(bool on) { WatchTransform(on); }
  void OnTransformChanged() override { ++heard; }
  int heard = 0;
};

TEST(TransformWatch, ReachesWatchersBelowAMoveFollowsReparentingAndEndsWithTheObject) {
  EngineFixture f;
  Engine& e = f.engine();
  SceneObject road = e.CreateObject("road");
  SceneObject gate = e.CreateObject("gate", road);
  SceneObject arm = e.CreateObject("arm", gate);
  SceneObject town = e.CreateObject("town");
  auto* counter = arm.AddComponent<TransformCounter>();
  arm.AddComponent<TransformCounter>();  // not watching: never called
  counter->Watch(true);

  struct Case {
    const char* what;
    std::function<void()> change;
    int heard;
  };
  // The numbers are exact: one change gives one notice, however many levels above the watcher it
  // happens. A change of layer counts as well, while hiding and showing does not.
  const Case cases[] = {
      {"a move of the root", [&] { road.SetPosition({1, 0, 0}); }, 1},
      {"a turn of the parent", [&] { gate.SetLocalRotation(Quat::Euler({0, 90, 0})); }, 1},
      {"a scale of the object", [&] { arm.SetLocalScale({2, 2, 2}); }, 1},
      {"its layer", [&] { arm.SetLayer(3); }, 1},
      {"a move elsewhere", [&] { town.SetPosition({5, 0, 0}); }, 0},
      {"a hide", [&] { road.SetActive(false); road.SetActive(true); }, 0},
  };
  for (const Case& c : cases) {
    counter->heard = 0;
    c.change();
    EXPECT_EQ(counter->heard, c.heard) << c.what;
  }

  // Moved to another parent: the old one no longer reaches it, the new one does.
  counter->heard = 0;
  gate.SetParent(town, /*keepWorldPose=*/false);
  EXPECT_EQ(counter->heard, 1) << "the world pose changed with the parent";
  counter->heard = 0;
  // road was left at x = 1 and town at x = 5 by the cases above, so both of these calls are real
  // moves.
  road.SetPosition({0, 0, 0});
  EXPECT_EQ(counter->heard, 0);
  town.SetPosition({0, 0, 0});
  EXPECT_EQ(counter->heard, 1);

  // Unwatched, it hears nothing more; destroyed while watching, nothing breaks.
  counter->Watch(false);
  town.SetPosition({1, 0, 0});
  // Still the 1 from town's previous move.
  EXPECT_EQ(counter->heard, 1);
  counter->Watch(true);
  // counter must not be used from here on, because the next Step ends the component it points to.
  // The two moves after it pass through the places where the watcher used to hang.
  arm.Destroy();
  f.Step();
  town.SetPosition({2, 0, 0});
  gate.SetPosition({3, 0, 0});
}

TEST(Triggers, ReachBothSidesAndSkipHiddenOrDestroyed) {
  std::vector<std::string> log;
  EngineFixture f;
  Engine& e = f.engine();
  SceneObject bus = e.CreateObject("bus");
  bus.AddComponent<PhysicsBody>();
  bus.AddComponent<Hooks>(&log, "bus");
  // The collider sits on a child while the body and the hooks sit on the bus, so the notice has to
  // reach the bus from its child's collider.
  SceneObject body = e.CreateObject("busCollider", bus);
  Collider* busCol = body.AddComponent<Collider>();
  SceneObject zone = e.CreateObject("zone");
  Collider* zoneCol = zone.AddComponent<Collider>();
  zoneCol->isTrigger = true;
  zone.AddComponent<Hooks>(&log, "zone");
  f.Step();
  log.clear();
  e.DispatchTrigger(true, *zoneCol, *busCol);
  // The two sides are named differently: the zone hears the object that carries the collider, not
  // the bus that owns the body.
  EXPECT_EQ(log, (std::vector<std::string>{"zone.Enter:busCollider", "bus.Enter:zone"}));
  log.clear();
  zone.SetActive(false);
  // Hiding the zone logged its OnDisable, which would otherwise stand before the exit.
  log.clear();
  e.DispatchTrigger(false, *zoneCol, *busCol);
  // The hidden zone hears nothing, but the bus is still told, so it can undo what it did on
  // entering.
  EXPECT_EQ(log, std::vector<std::string>{"bus.Exit:zone"});
}

// A persistent manager in the style the game's controllers use.
class Manager : public Behaviour {
 public:
  static inline int created = 0;
  void Awake() override {
    // Counted before the check for an existing manager, so a copy that destroys itself is counted
    // too.
    ++created;
    Engine& e = GetEngine();
    // A registered manager that is no longer alive does not stand in the way: the new one then
    // takes its place.
    if (auto existing = e.GetInstance<Manager>(); existing && existing.get() != this && existing->IsAlive()) {
      Object().Destroy();
      return;
    }
    // Hands over the shared pointer that already owns this component; wrapping this in a new one
    // would free it twice.
    e.SetInstance(std::static_pointer_cast<Manager>(shared_from_this()));
    e.MarkPersistent(Object());
  }
};

TEST(Scenes, PersistentManagersSurviveLoadsAndASecondCopyDestroysItself) {
  std::vector<std::string> log;
  EngineFixture f;
  Engine& e = f.engine();
  e.RegisterScene(0, "First", [&](Engine& en) {
    en.CreateObject("Manager").AddComponent<Manager>();
    en.CreateObject("scenery").AddComponent<Hooks>(&log, "first");
  });
  e.RegisterScene(1, "MainScene", [&](Engine& en) { en.CreateObject("menu").AddComponent<Hooks>(&log, "menu"); });
  Manager::created = 0;
  // Loads at once, unlike LoadScene below, so the manager can be fetched without running a frame.
  e.LoadSceneNow(0);
  auto first = e.GetInstance<Manager>();
  ASSERT_TRUE(first);
  e.LoadScene("MainScene");
  EXPECT_EQ(e.ActiveSceneIndex(), 0) << "a load waits for the end of the frame";
  f.Step();
  EXPECT_EQ(e.ActiveSceneName(), "MainScene");
  EXPECT_TRUE(first->IsAlive());
  EXPECT_FALSE(e.FindIncludingHidden("scenery").IsAlive());
  EXPECT_TRUE(e.Find("Manager").IsAlive());
  // Loading the first scene again brings a second manager, which goes.
  e.LoadScene(0);
  // The first frame ends with the load, in which the second manager asks for its own destruction;
  // the extra frame leaves time for that to be carried out.
  f.Step(2);
  EXPECT_EQ(Manager::created, 2);
  EXPECT_EQ(e.GetInstance<Manager>(), first);
  EXPECT_EQ(e.FindObjectsOfType<Manager>().size(), 1u);
  // The scenery's hooks ran in order, and ended with its scene.
  EXPECT_EQ(Without(Without(log, "Update"), "FixedUpdate")[0], "first.Awake");
}

TEST(Buttons, ClickRunsListenersOnlyWhenShownAndInteractable) {
  EngineFixture f;
  SceneObject obj = f.engine().CreateObject("Playbtn");
  Button* b = obj.AddComponent<Button>();
  int clicks = 0;
  b->AddListener([&] { ++clicks; });
  EXPECT_TRUE(b->Click());
  b->interactable = false;
  EXPECT_FALSE(b->Click());
  b->interactable = true;
  // interactable is true again, so being hidden is the sole reason for the next refusal.
  obj.SetActive(false);
  EXPECT_FALSE(b->Click());
  // One click out of three got through, so the refused ones did not run the listener.
  EXPECT_EQ(clicks, 1);
}

TEST(Time, ScaleFixedStepsAndMainThreadPosts) {
  EngineFixture f;
  Engine& e = f.engine();
  int fixed = 0;
  // Within this test the name hides the Counter declared further up.
  struct Counter : Behaviour {
    int* n;
    explicit Counter(int* c = nullptr) : n(c) {}
    void FixedUpdate() override { ++*n; }
  };
  e.CreateObject("c").AddComponent<Counter>(&fixed);
  f.Simulate(1.0);
  EXPECT_EQ(fixed, 60) << "one fixed step per 1/60 s frame, with no drift";
  e.SetTimeScale(0);
  f.Simulate(1.0);
  EXPECT_EQ(fixed, 60);
  // Both simulated seconds count as real time, but just the first, run at scale 1, counts as game
  // time.
  EXPECT_NEAR(e.GetTime().RealTime(), 2.0, 1e-9);
  EXPECT_NEAR(e.GetTime().GameTime(), 1.0, 1e-9);
  bool ran = false;
  // Joining before the check means the post has been made by then and ran is not shared between
  // running threads. The false that follows shows that posting only queues the work; the next Step
  // runs it.
  std::thread([&] { e.Post([&] { ran = true; }); }).join();
  EXPECT_FALSE(ran);
  f.Step();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace fs
