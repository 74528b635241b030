// Hooks that show, hide or destroy other objects while the engine is still
// walking a list of its own (the objects a SetActive reaches, an object's
// components, the children of a destroyed object, an event's receivers): the
// outer walk must go on over the list it started with, whatever the inner one
// did. The engine keeps those lists from call to call, one per depth of
// nesting; an inner call that reused its caller's list would skip or repeat
// receivers here.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/physics_components.h"
#include "support/engine_fixture.h"

namespace fs {
namespace {

using testing::EngineFixture;
using Log = std::vector<std::string>;

// Logs its hooks under its name and runs what a test gives it.
class Scripted : public Behaviour {
 public:
  Scripted(Log* log, std::string name) : m_log(log), m_name(std::move(name)) {}
  std::function<void()> onEnable, onDisable, onDestroy, onEvent;

  void OnEnable() override { Hook("OnEnable", onEnable); }
  void OnDisable() override { Hook("OnDisable", onDisable); }
  void OnDestroy() override { Hook("OnDestroy", onDestroy); }
  void OnTriggerEnter(Collider& other) override { Hook("Enter:" + std::string(other.Object().Name()), onEvent); }
  void OnCollisionEnter(const Collision& c) override { Hook("Hit:" + std::string(c.object.Name()), onEvent); }

 private:
  void Hook(const std::string& what, const std::function<void()>& then) {
    m_log->push_back(m_name + "." + what);
    if (then) then();
  }
  Log* m_log;
  std::string m_name;
};

TEST(NestedChanges, ObjectsShownOrHiddenFromOnEnableAndOnDisableLeaveTheOuterPassWhole) {
  Log log;
  EngineFixture f;
  Engine& e = f.engine();
  SceneObject menu = e.CreateObject("menu");
  SceneObject c1 = e.CreateObject("c1", menu), c2 = e.CreateObject("c2", menu), c3 = e.CreateObject("c3", menu);
  auto* s1 = c1.AddComponent<Scripted>(&log, "c1");
  c1.AddComponent<Scripted>(&log, "c1b");
  auto* s2 = c2.AddComponent<Scripted>(&log, "c2");
  auto* s3 = c3.AddComponent<Scripted>(&log, "c3");
  SceneObject other = e.CreateObject("other");
  other.AddComponent<Scripted>(&log, "other");
  e.CreateObject("o1", other).AddComponent<Scripted>(&log, "o1");
  e.CreateObject("o2", other).AddComponent<Scripted>(&log, "o2");
  SceneObject lamp = e.CreateObject("lamp");
  lamp.AddComponent<Scripted>(&log, "lamp");
  f.Step();
  menu.SetActive(false);
  other.SetActive(false);
  s1->onEnable = [&] { other.SetActive(true); };
  s3->onEnable = [&] { lamp.SetActive(false); };
  s2->onDisable = [&] { other.SetActive(false); };
  log.clear();

  menu.SetActive(true);
  EXPECT_EQ(log, (Log{"c1.OnEnable", "other.OnEnable", "o1.OnEnable", "o2.OnEnable", "c1b.OnEnable", "c2.OnEnable",
                      "c3.OnEnable", "lamp.OnDisable"}));
  log.clear();
  menu.SetActive(false);
  EXPECT_EQ(log, (Log{"c1.OnDisable", "c1b.OnDisable", "c2.OnDisable", "other.OnDisable", "o1.OnDisable",
                      "o2.OnDisable", "c3.OnDisable"}));
}

TEST(NestedChanges, EventHandlersThatChangeTheSceneLeaveTheOtherReceiversAsBefore) {
  Log log;
  EngineFixture f;
  Engine& e = f.engine();
  SceneObject lamp = e.CreateObject("lamp");
  lamp.AddComponent<Scripted>(&log, "lamp");
  lamp.AddComponent<Scripted>(&log, "lamp2");

  // A trigger: the first handler hides another object (whose components run
  // their own pass), adds a receiver and disables a third; the second still
  // hears of it, the disabled one and the one added after the event do not,
  // and the other side (the door and the bus it moves with) hears as ever.
  SceneObject zone = e.CreateObject("zone");
  Collider* zoneCol = zone.AddComponent<Collider>();
  zoneCol->isTrigger = true;
  auto* a = zone.AddComponent<Scripted>(&log, "A");
  zone.AddComponent<Scripted>(&log, "B");
  auto* c = zone.AddComponent<Scripted>(&log, "C");
  SceneObject bus = e.CreateObject("bus");
  bus.AddComponent<PhysicsBody>();
  bus.AddComponent<Scripted>(&log, "bus");
  SceneObject door = e.CreateObject("door", bus);
  Collider* doorCol = door.AddComponent<Collider>();
  auto* x = door.AddComponent<Scripted>(&log, "X");
  door.AddComponent<Scripted>(&log, "Y");
  SceneObject wall = e.CreateObject("wall");
  Collider* wallCol = wall.AddComponent<Collider>();
  wall.AddComponent<Scripted>(&log, "wall");
  f.Step();
  a->onEvent = [&] {
    lamp.SetActive(false);
    zone.AddComponent<Scripted>(&log, "late");
    c->SetEnabled(false);
  };
  log.clear();
  e.DispatchTrigger(true, *zoneCol, *doorCol);
  EXPECT_EQ(log, (Log{"A.Enter:door", "lamp.OnDisable", "lamp2.OnDisable", "late.OnEnable", "C.OnDisable",
                      "B.Enter:door", "X.Enter:zone", "Y.Enter:zone", "bus.Enter:zone"}));

  // A hit: the door's first handler destroys its own object and shows the
  // lamp again; the rest of the door says nothing, the bus it moves with and
  // the wall still hear of it.
  x->onEvent = [&] {
    door.Destroy();
    lamp.SetActive(true);
  };
  log.clear();
  e.DispatchCollision(*doorCol, *wallCol, {}, 3.0f);
  EXPECT_EQ(log, (Log{"X.Hit:wall", "lamp.OnEnable", "lamp2.OnEnable", "bus.Hit:wall", "wall.Hit:door"}));
  log.clear();
  f.Step();
  EXPECT_EQ(log, (Log{"X.OnDisable", "Y.OnDisable", "X.OnDestroy", "Y.OnDestroy"}));
  EXPECT_FALSE(door.IsAlive());
}

TEST(NestedChanges, DestroysFromOnDestroyEndEveryObjectOfBothTreesInOrder) {
  Log log;
  EngineFixture f;
  Engine& e = f.engine();
  SceneObject a = e.CreateObject("a");
  SceneObject a1 = e.CreateObject("a1", a);
  SceneObject a11 = e.CreateObject("a11", a1);
  SceneObject a2 = e.CreateObject("a2", a);
  SceneObject b = e.CreateObject("b");
  SceneObject b1 = e.CreateObject("b1", b);
  SceneObject keep = e.CreateObject("keep");
  for (SceneObject o : {a, a11, a2, b, b1}) o.AddComponent<Scripted>(&log, std::string(o.Name()));
  auto* s1 = a1.AddComponent<Scripted>(&log, "a1");
  // Ends the other tree and hides a third object while a's children are
  // being ended one by one.
  s1->onDestroy = [&] {
    b.Destroy();
    keep.SetActive(false);
  };
  keep.AddComponent<Scripted>(&log, "keep");
  f.Step();
  log.clear();

  a.Destroy();
  f.Step();
  EXPECT_EQ(log, (Log{"a11.OnDisable", "a11.OnDestroy", "a1.OnDisable", "a1.OnDestroy", "keep.OnDisable",
                      "a2.OnDisable", "a2.OnDestroy", "a.OnDisable", "a.OnDestroy", "b1.OnDisable", "b1.OnDestroy",
                      "b.OnDisable", "b.OnDestroy"}));
  for (SceneObject o : {a, a1, a11, a2, b, b1}) EXPECT_FALSE(o.IsAlive()) << o.Name();
  EXPECT_TRUE(keep.IsAlive());
  EXPECT_EQ(e.RootCount(), 1u);
}

}  // namespace
}  // namespace fs
