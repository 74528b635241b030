#pragma once
// The tween package bound to the engine: one Tweener stepped once per frame
// after Update (scaled and unscaled delta, so SetUpdate(true) tweens keep
// moving at time scale 0), and targets that animate a scene object's local
// scale, local position or a rectangle transform's anchored position.
//
// Game code reaches it as `GetEngine().Service<fs::EngineTweens>()`; when
// that is null there are no tweens and effects simply stand still.
//
// Every target is keyed by its object's id, and every tween on an object ends
// when the object is destroyed (or, for an object that carries no component,
// on the first step after), so no endless loop outlives what it moves.
//
// Not provided: rotation or colour targets, world-space targets.

#include <cstdint>
#include <unordered_set>

#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"
#include "platform/tween/tweener.h"

namespace fs {

class EngineTweens final : public FrameSystem, public EngineObserver {
 public:
  explicit EngineTweens(uint32_t seed = Tweener::kDefaultSeed) : m_tweener(seed) {}
  EngineTweens(const EngineTweens&) = delete;
  EngineTweens& operator=(const EngineTweens&) = delete;

  // Registers as the engine's frame system, observer and service. The engine
  // keeps plain pointers and cannot let go of a frame system, so this object
  // must outlive the engine: declare it before the engine.
  void Attach(Engine& engine);

  Tweener& Tweens() { return m_tweener; }

  // The key every target of this object carries: its id packed in 64 bits.
  static uint64_t KeyOf(SceneObject object);

  TweenTarget LocalScale(SceneObject object);
  TweenTarget LocalPosition(SceneObject object);
  // x and y of the anchored position; z is read as 0 and ignored on write.
  TweenTarget AnchoredPosition(SceneObject object, Ref<RectTransform> rect);

  void FrameStep(float gameDelta, float realDelta) override;
  void OnComponentDestroyed(Component& component) override;

 private:
  TweenTarget Bind(SceneObject object, std::function<Vec3()> get, std::function<void(Vec3)> set);
  void KillKey(uint64_t key);

  Tweener m_tweener;
  // Keys of objects that have had a target made: only those are worth a
  // KillTarget when one of their components goes away.
  std::unordered_set<uint64_t> m_boundKeys;
};

}  // namespace fs
