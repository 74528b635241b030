/*
 * Adds components to scene objects and finds them by type: on one object, down its children, up
 * its parents, or across the engine. Engine-wide searches take one of two paths: types marked
 * kListedType walk a ready list through ForEachListed, others scan the slots in order. A search
 * without a match gives null or an empty vector, and the pointers returned own nothing.
 */
#pragma once
// Template members of SceneObject and Engine; included by engine.h.

namespace fs {

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) const {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
  if (!IsAlive()) return nullptr;
  auto component = std::make_shared<T>(std::forward<Args>(args)...);
  // Taken before the move below, which leaves component empty. Ownership goes to the engine, and
  // the caller's pointer keeps nothing alive.
  T* raw = component.get();
  m_engine->AddComponentShared(m_id, std::move(component));
  return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
  const auto* components = ComponentList();
  if (!components) return nullptr;
  for (const auto& c : *components)
    if (auto* t = ComponentAs<T>(c.get())) return t;
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  // The recursion repeats this test at each level, so a hidden object cuts off its whole branch
  // unless includeInactive is set.
  if (!IsAlive() || (!includeInactive && !ActiveFlagInHierarchy())) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (size_t i = 0, n = ChildCount(); i < n; ++i)
    if (T* t = Child(i).GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!IsAlive() || (!includeInactive && !ActiveFlagInHierarchy())) return out;
  for (const auto& c : *ComponentList())
    if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
  for (size_t i = 0, n = ChildCount(); i < n; ++i) {
    auto sub = Child(i).GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  // Starts at the object itself and climbs until a handle is not alive. Active and enabled state
  // are not tested here.
  for (SceneObject o = *this; o.IsAlive(); o = o.Parent())
    if (T* t = o.GetComponent<T>()) return t;
  return nullptr;
}

template <class T, class Fn>
void Engine::ForEachListed(Fn&& fn, bool includeHidden) const {
  // By slot, then by age within an object: the order a walk of the slots
  // finds them in.
  const std::vector<Component*>& list = std::is_same_v<Collider, T> ? m_colliders : m_cameras;
  for (size_t i = 0; i < list.size(); ++i)
    if (Component* c = list[i]; SearchFinds(*c, includeHidden)) {
      T* t;
      if constexpr (std::is_same_v<Collider, T>)
        t = static_cast<T*>(c);
      else
        t = dynamic_cast<T*>(c);
      // A null from dynamic_cast is passed over; fn returning false ends the walk.
      if (t && !fn(*t)) return;
    }
}

template <class T>
T* Engine::FindObjectOfType(bool includeHidden) const {
  if constexpr (kListedType<T>) {
    T* found = nullptr;
    ForEachListed<T>([&](T& t) {
      // Returning false at the first hit stops the walk, so the earliest match wins, as in the
      // slot scan below.
      if (includeHidden || t.Enabled()) found = &t;
      return found == nullptr;
    }, includeHidden);
    return found;
  }
  for (size_t slot = 0, n = SlotCount(); slot < n; ++slot) {
    const auto* components = SlotComponents(slot, includeHidden);
    if (!components) continue;
    for (const auto& c : *components)
      if (auto* t = ComponentAs<T>(c.get()))
        if (includeHidden || t->Enabled()) return t;
  }
  return nullptr;
}

template <class T, class Fn>
void Engine::ForEachObjectOfType(Fn&& fn, bool includeHidden) const {
  if constexpr (kListedType<T>) {
    ForEachListed<T>([&](T& t) {
      fn(t);
      return true;
    }, includeHidden);
    return;
  }
  // The count is read once, so slots that fn adds past it are not visited in this call.
  for (size_t slot = 0, n = SlotCount(); slot < n; ++slot) {
    const auto* components = SlotComponents(slot, includeHidden);
    if (!components) continue;
    for (const auto& c : *components)
      if (auto* t = ComponentAs<T>(c.get())) fn(*t);
  }
}

// No Enabled test, unlike FindObjectOfType: disabled components are in the result too.
template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeHidden) const {
  std::vector<T*> out;
  if constexpr (kListedType<T>) {
    ForEachListed<T>([&](T& t) {
      out.push_back(&t);
      return true;
    }, includeHidden);
    return out;
  }
  for (size_t slot = 0, n = SlotCount(); slot < n; ++slot) {
    const auto* components = SlotComponents(slot, includeHidden);
    if (!components) continue;
    for (const auto& c : *components)
      if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
  }
  return out;
}

}  // namespace fs
