#pragma once
// SceneObject: a handle, passed by value, to an object of a loaded scene.
// The engine owns the object; a handle only names it. Every operation through
// a handle whose object has been destroyed does nothing and every query gives
// a neutral answer (empty name, zero vector, no component), so code that keeps
// a handle across a scene load or a destroy never crashes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object_id.h"

namespace fs {

class Engine;
class Component;
struct ObjectData;

class SceneObject {
 public:
  SceneObject() = default;
  SceneObject(Engine* engine, ObjectId id) : m_engine(engine), m_id(id) {}

  bool IsAlive() const;
  explicit operator bool() const { return IsAlive(); }
  bool operator==(const SceneObject& o) const { return m_engine == o.m_engine && m_id == o.m_id; }
  ObjectId Id() const { return m_id; }
  Engine* GetEngine() const { return m_engine; }

  std::string_view Name() const;
  void SetName(std::string name) const;
  std::string_view Tag() const;
  void SetTag(std::string tag) const;
  bool CompareTag(std::string_view tag) const { return IsAlive() && Tag() == tag; }
  int Layer() const;
  void SetLayer(int layer) const;

  // Shows or hides the object; hiding it also hides its children.
  void SetActive(bool active) const;
  bool ActiveSelf() const;
  bool ActiveInHierarchy() const;
  // Marked for destruction this frame; gone at the end of it.
  bool IsPendingDestroy() const;

  SceneObject Parent() const;
  void SetParent(SceneObject parent, bool keepWorldPose = true) const;
  size_t ChildCount() const;
  SceneObject Child(size_t index) const;
  // A direct child by name, or a path of names separated by '/'.
  SceneObject Find(std::string_view path) const;
  // The first descendant with this name, depth first.
  SceneObject FindDeep(std::string_view name) const;
  std::vector<SceneObject> Children() const;

  Vec3 LocalPosition() const;
  void SetLocalPosition(Vec3 p) const;
  Quat LocalRotation() const;
  void SetLocalRotation(Quat q) const;
  Vec3 LocalScale() const;
  void SetLocalScale(Vec3 s) const;
  Vec3 LocalEulerAngles() const { return LocalRotation().ToEuler(); }
  void SetLocalEulerAngles(Vec3 degrees) const { SetLocalRotation(Quat::Euler(degrees)); }
  Vec3 Position() const;
  void SetPosition(Vec3 p) const;
  Quat Rotation() const;
  void SetRotation(Quat q) const;
  Vec3 EulerAngles() const { return Rotation().ToEuler(); }
  void SetEulerAngles(Vec3 degrees) const { SetRotation(Quat::Euler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q) const;
  Vec3 Forward() const { return Rotation().Rotate(Vec3::Forward()); }
  Vec3 Right() const { return Rotation().Rotate(Vec3::Right()); }
  Vec3 Up() const { return Rotation().Rotate(Vec3::Up()); }
  Vec3 LossyScale() const;
  Mat4 WorldMatrix() const;
  // Counts every change of this object's local pose; lets systems such as
  // physics notice code-driven moves without callbacks.
  uint64_t PoseVersion() const;

  // Adds a component; Awake and OnEnable run at once when the object is shown
  // (while a scene is being built, once the whole scene exists). The pointer
  // is for immediate set-up; keep a Ref<T> beyond the current frame.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) const;
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  std::vector<Component*> Components() const;
  // The components in the order they were added, without a copy.
  size_t ComponentCount() const;
  Component* ComponentAt(size_t index) const;

  // Destroys the object and its children at the end of this frame.
  void Destroy() const;
  // Survives scene loads (MarkPersistent on its root).
  bool IsPersistent() const;

 private:
  ObjectData* Data() const;
  // For the component templates, which must not need the object's data.
  const std::vector<std::shared_ptr<Component>>* ComponentList() const;
  // Shown in the hierarchy, whether or not it is waiting to be destroyed.
  bool ActiveFlagInHierarchy() const;
  Engine* m_engine = nullptr;
  ObjectId m_id;
};

}  // namespace fs
