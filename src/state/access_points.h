#pragma once
// How the game's long-lived controllers are reached: the class-level
// Instance of each, backed by the live engine (Engine::Current()), so every
// test's engine has its own managers.
//
// Persistent managers (AdsManager, CPManager, AnalyticsManager, SOUND_VX):
// the first one created lives for the whole run and survives scene loads; a
// copy that arrives later destroys its own object the moment it is created.
// Scene controllers (MainScript_VXus, PlayerHandler_VX): Instance is set when
// the controller is created and never cleared, so the reference stays
// readable after its scene is gone; calls through it then reach a controller
// whose scene objects are dead handles, which change nothing and never crash.

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"

namespace shared {

// The live persistent manager of type T, or nullptr.
template <class T>
T* LivePersistent() {
  if (!fs::Engine::HasCurrent()) return nullptr;
  auto instance = fs::Engine::Current().GetInstance<T>();
  return instance && instance->IsAlive() ? instance.get() : nullptr;
}

// Instance for managers made on demand: a new persistent object named
// objectName carrying a bare T, whose creation step runs at once.
template <class T>
T* PersistentInstance(std::string_view objectName) {
  if (T* live = LivePersistent<T>()) return live;
  fs::Engine& engine = fs::Engine::Current();
  fs::SceneObject object = engine.CreateObject(std::string(objectName));
  engine.MarkPersistent(object);
  T* made = object.AddComponent<T>();
  if (T* live = LivePersistent<T>()) return live;
  return made;
}

// The creation step of a persistent manager, called from its Awake: true when
// `self` is now the instance; false when another one lives, in which case
// self's object has been destroyed and the caller must do nothing more.
template <class T>
bool ClaimPersistent(T& self) {
  fs::Engine& engine = self.GetEngine();
  auto existing = engine.GetInstance<T>();
  if (existing && existing.get() != &self && existing->IsAlive()) {
    self.Object().Destroy();
    return false;
  }
  engine.SetInstance(std::static_pointer_cast<T>(self.shared_from_this()));
  engine.MarkPersistent(self.Object());
  return true;
}

// A class-level flag of the game kept per engine, like Instance: every
// test's engine and every run starts with it false, so no fixture resets it
// by hand. Reads as a bool and is set by assignment; with no live engine it
// reads false and a write does nothing. Tag names the flag.
template <class Tag>
class EngineFlag {
 public:
  operator bool() const {
    if (!fs::Engine::HasCurrent()) return false;
    auto slot = fs::Engine::Current().GetInstance<Slot>();
    return slot && slot->on;
  }
  EngineFlag& operator=(bool on) {
    if (!fs::Engine::HasCurrent()) return *this;
    fs::Engine& engine = fs::Engine::Current();
    auto slot = engine.GetInstance<Slot>();
    if (!slot) {
      slot = std::make_shared<Slot>();
      engine.SetInstance(slot);
    }
    slot->on = on;
    return *this;
  }

 private:
  struct Slot {
    bool on = false;
  };
};

// Scene controllers: set when created, never cleared.
template <class T>
void SetSceneInstance(T& self) {
  self.GetEngine().SetInstance(std::static_pointer_cast<T>(self.shared_from_this()));
}
template <class T>
T* SceneInstance() {
  if (!fs::Engine::HasCurrent()) return nullptr;
  return fs::Engine::Current().GetInstance<T>().get();
}

}  // namespace shared
