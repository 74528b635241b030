#pragma once
// The town's look, drawn from the model files and from meshes made here:
// houses and shops facing their street, trees, parked cars and lamps in
// place of the scenery's plain boxes; pavements with kerbs, lane markings, a
// zebra crossing by the stop, street lamps and garden fences along the
// streets; the bus-stop shelter with its sign. Everything here is drawn only:
// colliders stay the scenery's own boxes, so driving and traces are as they
// were. Without the model files (a test's bare data) the old shapes stay.

#include <string>

#include "platform/engine/engine.h"
#include "scenes/data_loader.h"
#include "scenes/level_data.h"

namespace scenes::play {

// The zebra by the stop lies this far beyond the front of the stop's bay:
// clear of the nose of a bus standing in it.
inline constexpr float kZebraAheadOfStopM = 8.0f;

// Draws one scenery item with a model, under a collider-only solid made
// here (or, for trees and lamps, beside the collider). False when no model
// is loaded for its kind; the caller then draws it as before.
bool DressScenery(fs::Engine& engine, fs::SceneObject parent, const GameData& data, const Level& level,
                  const Scenery& item, int index, const std::string& name);

// Pavements and kerbs, lane markings, zebra crossing, street lamps and
// fences of a city level.
void DressStreets(fs::Engine& engine, fs::SceneObject parent, const GameData& data, const Level& level);

// The shelter and its sign beside the stop, on the pavement, open to the
// road. False when the model is missing.
bool DressStop(fs::Engine& engine, fs::SceneObject parent, const GameData& data, const Level& level,
               const Stop& stop);

// The valley under the impossible tracks as water with drifting crests;
// `ground` is its solid, recoloured.
void DressValley(fs::Engine& engine, fs::SceneObject parent, const Level& level, fs::SceneObject ground,
                 float groundTop);

// Painted bays around the parked cars and the goal of a car park.
void DressCarPark(fs::Engine& engine, fs::SceneObject parent, const Level& level);

// A striped barrier arm on its post under the gate's `barrier` object,
// swinging up while the gate is open. False when the model is missing.
bool DressGate(fs::Engine& engine, fs::SceneObject barrier, const GameData& data, float widthM);

// Whether models drew the level's streets (then the plain kerbs are left out).
[[nodiscard]] bool HasStreetModels(const GameData& data);

}  // namespace scenes::play
