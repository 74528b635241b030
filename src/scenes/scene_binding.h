#pragma once
// Button listeners that call a behaviour's handler through a weak reference:
// a click that arrives after the behaviour is gone (a scene being left, a
// destroyed controller) does nothing, and a controller that holds its own
// buttons (MainScript_VXus holds Arrow_VX...) forms no ownership cycle with
// the listeners that call it back.

#include <functional>
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_components.h"

namespace scenes {

// A listener calling (target->*method)(args...), with the arguments fixed now.
template <class T>
std::weak_ptr<T> WeakOf(T* component) {
  return std::static_pointer_cast<T>(component->shared_from_this());
}

// The component behind a weak reference while it is alive, else null.
template <class T>
T* Live(const std::weak_ptr<T>& weak) {
  std::shared_ptr<T> strong = weak.lock();
  // The engine keeps the component's memory until the last owner lets go;
  // a destroyed one is no longer alive.
  return strong && strong->IsAlive() ? strong.get() : nullptr;
}

// A listener calling (target->*method)(args...), with the arguments fixed now.
template <class T, class... Params, class... Args>
std::function<void()> Handler(T* target, void (T::*method)(Params...), Args... args) {
  return [weak = WeakOf(target), method, args...] {
    if (T* t = Live(weak)) (t->*method)(args...);
  };
}

// Adds a listener to the button on `object` (which must carry one).
inline void Bind(fs::SceneObject object, std::function<void()> listener) {
  if (auto* button = object.GetComponent<fs::Button>()) button->AddListener(std::move(listener));
}

}  // namespace scenes
