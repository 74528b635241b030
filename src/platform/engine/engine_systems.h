#pragma once
// What the systems around the engine (physics, audio, rendering, the headless
// trace) plug into: observers of objects and components, and systems the
// frame steps at fixed moments (see Engine::Frame for the order).

#include <cstdint>
#include <string_view>

#include "platform/engine/scene_object.h"

namespace fs {

class Component;

// Hooks for the systems around the engine (physics, audio, rendering, the
// headless trace), so that they follow objects and components without
// walking the scene. All are optional; observers are called in the order
// they were added.
class EngineObserver {
 public:
  virtual ~EngineObserver() = default;
  virtual void OnSceneLoaded(int /*buildIndex*/, std::string_view /*name*/) {}
  // SetActive changed the object's own flag (its subtree may follow).
  virtual void OnActiveChanged(SceneObject /*object*/, bool /*active*/) {}
  virtual void OnTimeScaleChanged(double /*scale*/) {}
  virtual void OnLog(std::string_view /*message*/) {}
  virtual void OnSound(std::string_view /*clipName*/) {}
  // After a component joined an object (and ran Awake and OnEnable when
  // its object is shown).
  virtual void OnComponentAdded(Component& /*component*/) {}
  // An object became shown or hidden in the hierarchy, by SetActive on it or
  // a parent or by a move to another parent: called for each object whose
  // state changed, after its components heard of it.
  virtual void OnObjectShown(SceneObject /*object*/) {}
  virtual void OnObjectHidden(SceneObject /*object*/) {}
  // While a component ends, after its OnDestroy; it is still readable.
  virtual void OnComponentDestroyed(Component& /*component*/) {}
};

// A system stepped inside the frame: physics in the fixed steps, tweens and
// others once per frame after Update.
class FixedStepSystem {
 public:
  virtual ~FixedStepSystem() = default;
  // One physics step of dt game seconds; report triggers and contacts through
  // Engine::DispatchTrigger/DispatchCollision after the step, never from
  // inside the library's own callbacks.
  virtual void FixedStep(float dt) = 0;
};
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void FrameStep(float gameDelta, float realDelta) = 0;
};
// When in the frame a frame system steps.
enum class FramePhase : uint8_t {
  Poll,         // with the platform events, before any hook of the frame
  AfterUpdate,  // after Update, before sequences resume
};

}  // namespace fs
