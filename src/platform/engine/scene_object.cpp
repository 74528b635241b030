/*
 * Turns calls on a handle into reads and writes of the engine's record for that object. The record
 * is looked up by id through Data() at the time of the call, so nothing is cached in the handle
 * and a lookup that gives null leads to the neutral answer. Local pose values are written straight
 * into the record; the setters then mark the world values stale, raise the pose version and notify
 * watchers, in that order. World getters go through the engine, and world setters convert to local
 * space first. Activity, parenting and destruction are passed on to the engine.
 */
#include "platform/engine/scene_object.h"

#include "platform/engine/engine.h"
#include "platform/engine/engine_internal.h"

namespace fs {

ObjectData* SceneObject::Data() const { return m_engine ? m_engine->Data(m_id) : nullptr; }

bool SceneObject::IsAlive() const { return Data() != nullptr; }

// The view points into the record's own string, so it must not be kept across SetName or the
// object's destruction.
std::string_view SceneObject::Name() const {
  const ObjectData* d = Data();
  return d ? std::string_view(d->name) : std::string_view();
}
void SceneObject::SetName(std::string name) const {
  if (ObjectData* d = Data()) d->name = std::move(name);
}
std::string_view SceneObject::Tag() const {
  const ObjectData* d = Data();
  return d ? std::string_view(d->tag) : std::string_view();
}
void SceneObject::SetTag(std::string tag) const {
  if (ObjectData* d = Data()) d->tag = std::move(tag);
}
int SceneObject::Layer() const {
  const ObjectData* d = Data();
  return d ? d->layer : 0;
}
void SceneObject::SetLayer(int layer) const {
  if (ObjectData* d = Data()) {
    d->layer = layer;
    // A layer change uses the same notice as a move, so watchers of the transform hear of it too;
    // the pose version stays as it was.
    if (d->transformWatchers) m_engine->NotifyTransformChanged(m_id);
  }
}

void SceneObject::SetActive(bool active) const {
  if (IsAlive()) m_engine->SetActive(m_id, active);
}
bool SceneObject::ActiveSelf() const {
  const ObjectData* d = Data();
  return d && d->activeSelf;
}
bool SceneObject::ActiveInHierarchy() const {
  const ObjectData* d = Data();
  return d && d->Shown();
}
bool SceneObject::IsPendingDestroy() const {
  const ObjectData* d = Data();
  return d && d->PendingDestroy();
}
bool SceneObject::ActiveFlagInHierarchy() const {
  const ObjectData* d = Data();
  return d && d->activeInHierarchy;
}
bool SceneObject::IsPersistent() const {
  const ObjectData* d = Data();
  return d && d->persistent;
}
// Points at the live list, not a copy: adding or removing components while iterating can
// invalidate iterators.
const std::vector<std::shared_ptr<Component>>* SceneObject::ComponentList() const {
  const ObjectData* d = Data();
  return d ? &d->components : nullptr;
}

SceneObject SceneObject::Parent() const {
  const ObjectData* d = Data();
  return d && !d->parent.IsNull() ? SceneObject(m_engine, d->parent) : SceneObject();
}
void SceneObject::SetParent(SceneObject parent, bool keepWorldPose) const {
  // A parent from another engine, or an empty handle, is passed on as a default id, because ids
  // are only looked up in their own engine.
  if (IsAlive()) m_engine->SetParent(m_id, parent.m_engine == m_engine ? parent.m_id : ObjectId{}, keepWorldPose);
}
size_t SceneObject::ChildCount() const {
  const ObjectData* d = Data();
  return d ? d->children.size() : 0;
}
SceneObject SceneObject::Child(size_t index) const {
  const ObjectData* d = Data();
  return d && index < d->children.size() ? SceneObject(m_engine, d->children[index]) : SceneObject();
}
std::vector<SceneObject> SceneObject::Children() const {
  std::vector<SceneObject> out;
  if (const ObjectData* d = Data())
    for (ObjectId c : d->children) out.emplace_back(m_engine, c);
  return out;
}
// Each step takes the first child with a matching name and never goes back: with two children
// "Door", of which only the second has a "Handle", "Door/Handle" finds nothing.
SceneObject SceneObject::Find(std::string_view path) const {
  SceneObject current = *this;
  while (!path.empty() && current.IsAlive()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    SceneObject next;
    for (SceneObject c : current.Children())
      if (c.Name() == part) {
        next = c;
        break;
      }
    // With no match this becomes an empty handle, which ends the loop and is returned as the
    // result.
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  // Still being at the start means the path was empty or this object is dead; neither counts as a
  // find.
  return current == *this ? SceneObject() : current;
}
SceneObject SceneObject::FindDeep(std::string_view name) const {
  for (SceneObject c : Children()) {
    // A child is tested before its own descendants, and its whole subtree before the next sibling.
    // The starting object itself is not tested.
    if (c.Name() == name) return c;
    if (SceneObject found = c.FindDeep(name)) return found;
  }
  return {};
}

Vec3 SceneObject::LocalPosition() const {
  const ObjectData* d = Data();
  return d ? d->localPosition : Vec3{};
}
void SceneObject::SetLocalPosition(Vec3 p) const {
  if (ObjectData* d = Data()) {
    d->localPosition = p;
    // Moving leaves world rotation and scale as they were, so only positions are marked; rotation
    // and scale setters mark everything.
    m_engine->MarkWorldStale(*d, WorldStale::Position);
    ++d->poseVersion;
    if (d->transformWatchers) m_engine->NotifyTransformChanged(m_id);
  }
}
Quat SceneObject::LocalRotation() const {
  const ObjectData* d = Data();
  return d ? d->localRotation : Quat{};
}
void SceneObject::SetLocalRotation(Quat q) const {
  if (ObjectData* d = Data()) {
    // Kept at unit length because the world setters undo a rotation by its conjugate, which is the
    // inverse only for unit quaternions.
    d->localRotation = Normalize(q);
    m_engine->MarkWorldStale(*d, WorldStale::All);
    ++d->poseVersion;
    if (d->transformWatchers) m_engine->NotifyTransformChanged(m_id);
  }
}
Vec3 SceneObject::LocalScale() const {
  const ObjectData* d = Data();
  return d ? d->localScale : Vec3::One();
}
void SceneObject::SetLocalScale(Vec3 s) const {
  if (ObjectData* d = Data()) {
    d->localScale = s;
    m_engine->MarkWorldStale(*d, WorldStale::All);
    ++d->poseVersion;
    if (d->transformWatchers) m_engine->NotifyTransformChanged(m_id);
  }
}
// Sums the counters up the parent chain: 3 here and 2 on the parent give 5, and a parent's move
// makes it 6.
uint64_t SceneObject::PoseVersion() const {
  uint64_t v = 0;
  // A parent's move moves the child too. Read for every moving body and collider
  // each step, so the chain is walked over the records themselves.
  for (const ObjectData* d = Data(); d; d = d->parent.IsNull() ? nullptr : m_engine->Data(d->parent))
    v += d->poseVersion;
  return v;
}

Vec3 SceneObject::Position() const {
  const ObjectData* d = Data();
  return d ? m_engine->WorldPose(*d).worldMatrix.TransformPoint({}) : Vec3{};
}
namespace {

// The local offset that puts a child of `parent` at world point p: the parent's
// rotation and scale undone.
Vec3 LocalOffset(SceneObject parent, Vec3 p) {
  Vec3 rel = parent.Rotation().Conjugate().Rotate(p - parent.Position());
  Vec3 s = parent.LossyScale();
  // For a parent at x = 10 with scale 2 and no rotation, world x = 14 gives 4 / 2 = 2. An axis
  // scaled to zero gives 0 instead of a division by zero.
  return {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0};
}

}  // namespace

void SceneObject::SetPosition(Vec3 p) const {
  ObjectData* d = Data();
  if (!d) return;
  SceneObject parent = Parent();
  SetLocalPosition(parent ? LocalOffset(parent, p) : p);
}
Quat SceneObject::Rotation() const {
  const ObjectData* d = Data();
  return d ? m_engine->WorldPose(*d).worldRotation : Quat{};
}
void SceneObject::SetRotation(Quat q) const {
  SceneObject parent = Parent();
  // World rotation is parent times local, so the parent's inverse goes on the left: under a parent
  // turned 90 degrees about an axis, a world turn of 120 about it is stored as 30.
  SetLocalRotation(parent ? parent.Rotation().Conjugate() * q : q);
}
void SceneObject::SetPositionAndRotation(Vec3 p, Quat q) const {
  // What SetPosition then SetRotation do, with one mark and one notice: every
  // car and walker is placed so each step. The parent's world pose is looked
  // up once; the numbers are LocalOffset's and SetRotation's.
  ObjectData* d = Data();
  if (!d) return;
  // Null for a root object, whose local pose is its world pose.
  const ObjectData* parent = d->parent.IsNull() ? nullptr : m_engine->Data(d->parent);
  if (parent) {
    const ObjectData& world = m_engine->WorldPose(*parent);
    const Quat undo = world.worldRotation.Conjugate();
    const Vec3 rel = undo.Rotate(p - world.worldMatrix.TransformPoint({}));
    const Vec3 s = world.worldScale;
    d->localPosition = {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0};
    d->localRotation = Normalize(undo * q);
  } else {
    d->localPosition = p;
    d->localRotation = Normalize(q);
  }
  m_engine->MarkWorldStale(*d, WorldStale::All);
  ++d->poseVersion;
  if (d->transformWatchers) m_engine->NotifyTransformChanged(m_id);
}
// A dead object answers with scale one, not zero, so multiplying or dividing by it changes
// nothing.
Vec3 SceneObject::LossyScale() const { return IsAlive() ? m_engine->LossyScale(m_id) : Vec3::One(); }
Mat4 SceneObject::WorldMatrix() const { return IsAlive() ? m_engine->WorldMatrix(m_id) : Mat4::Identity(); }

// The list is a copy, but the pointers own nothing: the record's shared pointers keep the
// components alive.
std::vector<Component*> SceneObject::Components() const {
  std::vector<Component*> out;
  if (const ObjectData* d = Data())
    for (const auto& c : d->components) out.push_back(c.get());
  return out;
}

size_t SceneObject::ComponentCount() const {
  const ObjectData* d = Data();
  return d ? d->components.size() : 0;
}

Component* SceneObject::ComponentAt(size_t index) const {
  const ObjectData* d = Data();
  return d && index < d->components.size() ? d->components[index].get() : nullptr;
}

void SceneObject::Destroy() const {
  if (IsAlive()) m_engine->Destroy(m_id);
}

}  // namespace fs
