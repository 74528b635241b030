#pragma once
// The engine's own view of a scene object: what a SceneObject handle names.
// Only the engine's units include this (engine.cpp, lifecycle.cpp,
// scene_object.cpp); everything else goes through SceneObject and Component.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object_id.h"

namespace fs {

class Component;

// Where an object is in its life. A destroyed object has no data: its slot's
// generation has moved on, so every handle to it reads as dead.
enum class ObjectState : uint8_t {
  // Made while a scene was being built: its components wake once the whole
  // scene exists (Lifecycle::FlushDeferredAwakes).
  Building,
  Live,
  // Destroyed this frame: no hook runs on it again; its components end at
  // the frame's end.
  PendingDestroy,
};

// How much of a kept world pose is out of date. Moves alone (of the object or
// a parent) leave its turn, its scale and the matrix's first three columns as
// they were, so only the position column is worked out again.
enum class WorldStale : uint8_t { None, Position, All };

struct ObjectData {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  ObjectState state = ObjectState::Live;
  bool activeSelf = true;
  bool activeInHierarchy = false;
  bool persistent = false;  // survives scene loads (roots only)
  ObjectId parent;
  std::vector<ObjectId> children;
  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale{1, 1, 1};
  uint64_t poseVersion = 0;
  // Components watching their transform here and in every descendant: a
  // move of this object reaches them, and one with none costs nothing.
  uint32_t transformWatchers = 0;
  // Of those, the ones on this object itself: a car's move reaches its body and
  // collider without a look at each of its parts.
  uint32_t ownTransformWatchers = 0;
  std::vector<std::shared_ptr<Component>> components;
  // The world pose, worked out from the parents' when first asked and kept
  // until this object or one of its parents moves, turns, scales or changes
  // parent. An object's descendants are always at least as stale as it is, so
  // marking a subtree stops where it finds one already marked.
  mutable Mat4 worldMatrix;
  mutable Quat worldRotation;
  mutable Vec3 worldScale{1, 1, 1};
  mutable WorldStale worldStale = WorldStale::All;

  bool PendingDestroy() const { return state == ObjectState::PendingDestroy; }
  bool Shown() const { return activeInHierarchy && state != ObjectState::PendingDestroy; }
};

}  // namespace fs
