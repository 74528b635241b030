/*
 * Ties tweens to scene objects: a target made here carries its object's id as key, and its setter
 * checks that the object is alive before writing. The engine's frame callback steps the tweener; a
 * destroyed component, or a setter that finds its object dead, ends the tweens under that key.
 */
#include "platform/tween/engine_tweens.h"

#include <utility>

namespace fs {

void EngineTweens::Attach(Engine& engine) {
  engine.AddFrameSystem(this);
  engine.AddObserver(this);
  engine.SetService<EngineTweens>(this);
}

uint64_t EngineTweens::KeyOf(SceneObject object) {
  ObjectId id = object.Id();
  // Generation 2 with index 5 gives 8589934597, so a reused index with a new generation gets a
  // different key.
  return (uint64_t(id.generation) << 32) | id.index;
}

TweenTarget EngineTweens::Bind(SceneObject object, std::function<Vec3()> get,
                               std::function<void(Vec3)> set) {
  uint64_t key = KeyOf(object);
  m_boundKeys.insert(key);
  // The setter checks life itself as well: an object with no components
  // gives no destroy notice, and its endless tweens must still end.
  auto guardedSet = [this, object, key, set = std::move(set)](Vec3 v) {
    if (!object.IsAlive()) {
      // This may end the very tween whose setter is running; the pool keeps its storage until the
      // step is over.
      KillKey(key);
      return;
    }
    set(v);
  };
  return TweenTarget{key, std::move(get), std::move(guardedSet)};
}

TweenTarget EngineTweens::LocalScale(SceneObject object) {
  return Bind(
      object, [object] { return object.LocalScale(); }, [object](Vec3 v) { object.SetLocalScale(v); });
}

TweenTarget EngineTweens::LocalPosition(SceneObject object) {
  return Bind(
      object, [object] { return object.LocalPosition(); },
      [object](Vec3 v) { object.SetLocalPosition(v); });
}

TweenTarget EngineTweens::AnchoredPosition(SceneObject object, Ref<RectTransform> rect) {
  return Bind(
      object,
      [rect] {
        // Resolved on each call, since the rectangle may be gone by then.
        const RectTransform* r = rect.Get();
        return r ? Vec3{r->anchoredPosition.x, r->anchoredPosition.y, 0} : Vec3{};
      },
      [rect](Vec3 v) {
        if (RectTransform* r = rect.Get()) r->anchoredPosition = {v.x, v.y};
      });
}

void EngineTweens::FrameStep(float gameDelta, float realDelta) { m_tweener.Step(gameDelta, realDelta); }

void EngineTweens::OnComponentDestroyed(Component& component) {
  // Any component going first is enough: the object goes with it.
  KillKey(KeyOf(component.Object()));
}

void EngineTweens::KillKey(uint64_t key) {
  // Notices from the object's other components stop here, as the first one removed the key.
  if (m_boundKeys.erase(key) == 0) return;
  m_tweener.KillTarget(key);
}

}  // namespace fs
