#pragma once
// Button listeners that call a behaviour's handler through a Ref, so a click
// that arrives after the behaviour is gone (a scene being left, a destroyed
// controller) does nothing instead of reaching freed memory.

#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_components.h"

namespace scenes {

// A listener calling (target->*method)(args...), with the arguments fixed now.
template <class T, class... Params, class... Args>
std::function<void()> Handler(T* target, void (T::*method)(Params...), Args... args) {
  return [ref = fs::Ref<T>(target), method, args...] {
    if (T* t = ref.Get()) (t->*method)(args...);
  };
}

// Adds a listener to the button on `object` (which must carry one).
inline void Bind(fs::SceneObject object, std::function<void()> listener) {
  if (auto* button = object.GetComponent<fs::Button>()) button->AddListener(std::move(listener));
}

}  // namespace scenes
