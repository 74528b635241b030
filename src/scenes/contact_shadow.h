#pragma once
// The soft dark patch on the ground under a bus, a car or a person. At the
// quality levels that draw no shadow map it is the only thing that sets a
// vehicle on the road instead of floating over it; the renderer leaves it
// out where real shadows are drawn. Drawn only: no collider, never shown or
// hidden by itself (it goes with the object it lies under).

#include "platform/engine/engine.h"

namespace scenes {

// A patch `widthM` x `lengthM` (x and z of `parent`'s frame, as scaled)
// centred under `centre`, which names the ground's point in that frame; it
// fades out over its outer 0.6 m, so make it that much larger than what
// stands on it. `darkness` is the share of light it takes inside.
fs::SceneObject AddContactShadow(fs::Engine& engine, fs::SceneObject parent, fs::Vec3 centre, float widthM,
                                 float lengthM, float darkness = 0.55f);

}  // namespace scenes
