#pragma once
// The look of the six buses, built in code from the renderer's unit meshes:
// body and roof, windscreen and rear window, side windows with pillars, the
// door on the kerb side (+x), bumpers, the route sign, headlights, rear
// lights, brake lights and indicators. The drivable bus, its cutscene copies
// and the garage's display bus share it, so a bus looks the same everywhere.
//
// Everything is made under the `model` object handed in (the bus's model
// root), so that hiding that one object hides the whole bus, and an artist's
// model file can later take the place of its children. Wheels are not made
// here: their places come from the vehicle tuning.

#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/render_components.h"
#include "scenes/game_settings.h"

namespace scenes {

// The lamps whose look changes while driving, for the bus's BusLights: one
// material shared by the lamps of a kind and side, made in its off colour.
struct BusLamps {
  fs::MaterialPtr brake;          // both brake lights
  fs::MaterialPtr left, right;    // front and rear indicators of each side
  fs::Ref<fs::MeshRenderer> body; // the main livery panel (the bus rules recolour it)
};

// Builds the bus numbered `index` (0 = Bus1) in the garage's order under
// `model`, in the model's own frame: facing +z, the origin where the bus's
// origin rides (0.3 m above the road), 11 m long at most and 2.5 m wide,
// within the bus's collider.
BusLamps BuildBusModel(fs::Engine& engine, fs::SceneObject model, const BusSettings& bus, int index);

}  // namespace scenes
