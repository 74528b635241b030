// The six buses' models, in code: each is a handful of boxes over the unit
// meshes, laid out from a small description of its kind (length, height,
// nose, window rows, doors, livery trim), so the six differ in shape as well
// as in colour while all fit the same collider and wheel places.

#include "scenes/bus_model.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/vehicle/vehicle_tuning.h"
#include "scenes/contact_shadow.h"
#include "world/bus_lights.h"

namespace scenes {
namespace {

using world::BusLights;

constexpr fs::Color kGlass{0.1f, 0.14f, 0.2f, 1};
constexpr fs::Color kTintedGlass{0.06f, 0.08f, 0.12f, 1};
constexpr fs::Color kRubber{0.1f, 0.1f, 0.11f, 1};
constexpr fs::Color kBumper{0.2f, 0.2f, 0.22f, 1};
constexpr fs::Color kHeadlight{1.0f, 0.97f, 0.85f, 1};
constexpr fs::Color kTailLight{0.75f, 0.06f, 0.05f, 1};
constexpr fs::Color kSignFace{0.05f, 0.05f, 0.06f, 1};
constexpr fs::Color kSignText{1.0f, 0.62f, 0.1f, 1};
constexpr fs::Color kWhite{0.93f, 0.93f, 0.92f, 1};

// Seen along the bus's heading (+z), as the chase camera sees it, its left
// is +x: the view is right-handed. The left indicator's lamps are there.

// The body's underside above the bus's origin: the wheel arches begin here.
constexpr float kBottom = 0.45f;
constexpr float kHalfWidth = 1.25f;

struct Band {
  float low, high;  // heights above the bus's origin
  fs::Color color;
};

// What tells one kind of bus from another.
struct BusShape {
  float front = 5.5f, rear = -5.5f, top = 3.05f;
  // A bonnet ahead of the cab (school bus, minibus): its length and height.
  float noseLength = 0, noseTop = 0;
  std::vector<std::pair<float, float>> windowRows;  // low, high
  fs::Color glass = kGlass;
  float pillarSpacingM = 1.4f;
  std::vector<float> doorCentres;  // along z, on the kerb side
  float doorWidthM = 1.05f;
  std::vector<Band> bands;         // livery stripes along both sides and the back
  fs::Color roof = kWhite;
  float signLow = 0;               // the route sign's underside; 0: just under the roof
  float bellowsAtZ = 0;            // an articulated bus's joint; 0: none
};

fs::Color Darker(fs::Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

BusShape ShapeOf(int index, fs::Color livery) {
  BusShape s;
  switch (index) {
    case 0:  // school bus: bonnet, black rub rails
      s.top = 3.0f;
      s.noseLength = 1.3f;
      s.noseTop = 1.55f;
      s.windowRows = {{1.6f, 2.55f}};
      s.pillarSpacingM = 0.95f;
      s.doorCentres = {3.55f};
      s.doorWidthM = 0.9f;
      s.bands = {{0.95f, 1.05f, kRubber}, {1.35f, 1.45f, kRubber}, {2.62f, 2.7f, kRubber}};
      break;
    case 1:  // city bus: low floor, deep windows, front and middle doors
      s.windowRows = {{1.25f, 2.75f}};
      s.doorCentres = {4.75f, 0.2f};
      s.bands = {{kBottom, 0.85f, Darker(livery, 0.55f)}};
      break;
    case 2:  // double-decker: two rows of windows, cream band between the decks
      s.top = 4.35f;
      s.windowRows = {{1.3f, 2.3f}, {2.8f, 3.9f}};
      s.doorCentres = {4.75f};
      s.bands = {{2.38f, 2.7f, {0.93f, 0.88f, 0.7f, 1}}};
      s.signLow = 2.4f;
      break;
    case 3:  // minibus: shorter and lower, with a van's bonnet
      s.front = 5.2f;
      s.rear = -4.9f;
      s.top = 2.75f;
      s.noseLength = 0.9f;
      s.noseTop = 1.5f;
      s.windowRows = {{1.5f, 2.45f}};
      s.pillarSpacingM = 1.6f;
      s.doorCentres = {2.9f};
      s.bands = {{0.8f, 1.15f, kWhite}};
      break;
    case 4:  // coach: tall, tinted glass in long panes, a sweep of trim colours
      s.top = 3.4f;
      s.windowRows = {{1.6f, 3.0f}};
      s.glass = kTintedGlass;
      s.pillarSpacingM = 2.3f;
      s.doorCentres = {4.75f};
      s.bands = {{0.95f, 1.1f, {0.15f, 0.3f, 0.7f, 1}}, {1.18f, 1.26f, {0.95f, 0.7f, 0.15f, 1}},
                 {kBottom, 0.62f, {0.7f, 0.7f, 0.72f, 1}}};
      s.roof = {0.85f, 0.85f, 0.86f, 1};
      break;
    default:  // articulated: two sections and a black bellows, three doors
      s.windowRows = {{1.25f, 2.75f}};
      s.doorCentres = {4.75f, 1.3f, -1.55f};
      s.doorWidthM = 0.9f;
      s.bands = {{0.9f, 1.05f, {0.55f, 0.85f, 0.2f, 1}}};
      s.roof = {0.35f, 0.36f, 0.4f, 1};
      s.bellowsAtZ = -0.5f;
      break;
  }
  return s;
}

class Builder {
 public:
  Builder(fs::Engine& engine, fs::SceneObject model) : m_engine(engine), m_model(model) {}

  fs::MeshRenderer* Part(const std::string& name, fs::MeshKind kind, fs::Vec3 centre, fs::Vec3 size,
                         fs::Color color) {
    fs::SceneObject part = m_engine.CreateObject(name, m_model);
    part.SetLocalPosition(centre);
    part.SetLocalScale(size);
    auto* renderer = part.AddComponent<fs::MeshRenderer>();
    renderer->mesh = kind;
    renderer->material->name = name;
    renderer->material->color = color;
    return renderer;
  }
  // A box from its two corners.
  fs::MeshRenderer* Box(const std::string& name, fs::Vec3 a, fs::Vec3 b, fs::Color color) {
    return Part(name, fs::MeshKind::Box, (a + b) * 0.5f,
                {std::abs(b.x - a.x), std::abs(b.y - a.y), std::abs(b.z - a.z)}, color);
  }
  // A lamp drawn with a material shared with its twins (so one change
  // relights them all); small lamps cast no shadow.
  void Lamp(const std::string& name, fs::Vec3 a, fs::Vec3 b, const fs::MaterialPtr& material) {
    fs::MeshRenderer* r = Box(name, a, b, material->color);
    r->material = material;
    r->castShadows = false;
  }

 private:
  fs::Engine& m_engine;
  fs::SceneObject m_model;
};

fs::MaterialPtr SharedMaterial(std::string name, fs::Color color) {
  // Lamps shine by themselves, lit or not; off they are only dimmer.
  return std::make_shared<fs::Material>(fs::Material{std::move(name), color, true});
}

// Which of the side pillars would stand in a doorway.
bool InDoorway(const BusShape& s, float z) {
  return std::any_of(s.doorCentres.begin(), s.doorCentres.end(),
                     [&](float c) { return std::abs(z - c) < s.doorWidthM / 2 + 0.05f; });
}

}  // namespace

BusLamps BuildBusModel(fs::Engine& engine, fs::SceneObject model, const BusSettings& bus, int index) {
  const BusShape s = ShapeOf(index, bus.color);
  const fs::Color livery = bus.color;
  // Pillars a shade off the livery; on a dark livery a lighter shade, or
  // they vanish against the glass.
  const bool dark = livery.r + livery.g + livery.b < 0.9f;
  const fs::Color pillar = dark ? fs::Color{livery.r + 0.25f, livery.g + 0.25f, livery.b + 0.28f, 1}
                                : Darker(livery, 0.7f);
  Builder b(engine, model);
  BusLamps lamps;
  lamps.brake = SharedMaterial("BrakeLights", BusLights::kBrakeOff);
  lamps.left = SharedMaterial("LeftIndicators", BusLights::kIndicatorOff);
  lamps.right = SharedMaterial("RightIndicators", BusLights::kIndicatorOff);

  const float w = kHalfWidth;
  const float cab = s.front - s.noseLength;  // the cab's front face
  lamps.body = b.Box("Body", {-w, kBottom, s.rear}, {w, s.top, cab}, livery);
  b.Box("Roof", {-w + 0.1f, s.top, s.rear + 0.25f}, {w - 0.1f, s.top + 0.12f, cab - 0.25f}, s.roof);
  if (s.noseLength > 0) {
    b.Box("Bonnet", {-w + 0.1f, kBottom, cab}, {w - 0.1f, s.noseTop, s.front}, livery);
  }

  // Side windows with pillars, and the livery's bands.
  for (int side = -1; side <= 1; side += 2) {
    const float x = side * (w + 0.01f);
    const std::string sideName = side > 0 ? "Left" : "Right";
    int row = 0;
    for (auto [low, high] : s.windowRows) {
      const std::string rowName = "Windows" + sideName + std::to_string(++row);
      b.Box(rowName, {x - 0.01f, low, s.rear + 0.45f}, {x + 0.01f, high, cab - 0.35f}, s.glass);
      int n = 0;
      for (float z = s.rear + 0.45f + s.pillarSpacingM; z < cab - 0.6f; z += s.pillarSpacingM) {
        if (row == 1 && side > 0 && InDoorway(s, z)) continue;
        b.Box(rowName + "Pillar" + std::to_string(++n), {x - 0.02f, low, z - 0.07f}, {x + 0.02f, high, z + 0.07f},
              pillar);
      }
    }
    int band = 0;
    for (const Band& stripe : s.bands) {
      b.Box("Band" + sideName + std::to_string(++band), {x - 0.015f, stripe.low, s.rear},
            {x + 0.015f, stripe.high, s.front - 0.02f}, stripe.color);
    }
  }
  int band = 0;
  for (const Band& stripe : s.bands) {
    b.Box("BandRear" + std::to_string(++band), {-w, stripe.low, s.rear - 0.03f}, {w, stripe.high, s.rear - 0.01f},
          stripe.color);
  }

  // Doors on the kerb side: a dark frame with two glass leaves.
  int door = 0;
  const float doorTop = s.windowRows.front().second;
  for (float c : s.doorCentres) {
    const std::string name = "Door" + std::to_string(++door);
    const float half = s.doorWidthM / 2;
    b.Box(name, {w + 0.005f, kBottom + 0.05f, c - half}, {w + 0.025f, doorTop + 0.05f, c + half}, kRubber);
    b.Box(name + "LeafFront", {w + 0.02f, kBottom + 0.15f, c + 0.04f}, {w + 0.04f, doorTop - 0.05f, c + half - 0.06f},
          kGlass);
    b.Box(name + "LeafRear", {w + 0.02f, kBottom + 0.15f, c - half + 0.06f}, {w + 0.04f, doorTop - 0.05f, c - 0.04f},
          kGlass);
  }

  // Front: windscreen, route sign, headlights, indicators, bumper.
  const float signLow = s.signLow > 0 ? s.signLow : s.top - 0.42f;
  const float screenTop = s.signLow > 0 ? s.signLow - 0.05f : signLow - 0.05f;
  const float screenLow = s.noseLength > 0 ? s.noseTop + 0.05f : 1.05f;
  b.Box("Windscreen", {-w + 0.12f, screenLow, cab}, {w - 0.12f, screenTop, cab + 0.03f}, s.glass);
  if (s.signLow > 0) {
    b.Box("UpperFrontWindow", {-w + 0.15f, s.windowRows.back().first, cab}, {w - 0.15f, s.windowRows.back().second,
          cab + 0.03f}, s.glass);
  }
  b.Box("RouteSign", {-w + 0.25f, signLow, cab}, {w - 0.25f, signLow + 0.3f, cab + 0.04f}, kSignFace);
  b.Box("RouteSignText", {-w + 0.45f, signLow + 0.08f, cab + 0.03f}, {w - 0.45f, signLow + 0.22f, cab + 0.05f},
        kSignText);
  const float lampY = kBottom + 0.35f;
  for (int side = -1; side <= 1; side += 2) {
    const std::string sideName = side > 0 ? "Left" : "Right";
    b.Box("Headlight" + sideName, {side * 0.55f, lampY, s.front}, {side * 0.95f, lampY + 0.22f, s.front + 0.04f},
          kHeadlight)
        ->material->emissive = true;
    b.Lamp("FrontIndicator" + sideName, {side * 1.0f, lampY, s.front}, {side * 1.2f, lampY + 0.22f, s.front + 0.04f},
           side > 0 ? lamps.left : lamps.right);
  }
  b.Box("FrontBumper", {-w - 0.02f, kBottom - 0.05f, s.front}, {w + 0.02f, kBottom + 0.22f, s.front + 0.14f}, kBumper);

  // Back: rear window, tail, brake and indicator lamps, a high brake light,
  // bumper.
  const auto [rearLow, rearHigh] = s.windowRows.back();
  b.Box("RearWindow", {-w + 0.3f, rearLow + 0.15f, s.rear - 0.03f}, {w - 0.3f, rearHigh - 0.05f, s.rear}, s.glass);
  for (int side = -1; side <= 1; side += 2) {
    const std::string sideName = side > 0 ? "Left" : "Right";
    const float inner = side * 0.88f, outer = side * 1.18f;
    fs::MeshRenderer* tail =
        b.Box("RearLight" + sideName, {inner, kBottom + 0.5f, s.rear - 0.05f}, {outer, kBottom + 0.85f, s.rear}, kTailLight);
    tail->castShadows = false;
    tail->material->emissive = true;
    b.Lamp("BrakeLight" + sideName, {inner, kBottom + 0.88f, s.rear - 0.05f}, {outer, kBottom + 1.18f, s.rear},
           lamps.brake);
    b.Lamp("RearIndicator" + sideName, {inner, kBottom + 0.25f, s.rear - 0.05f}, {outer, kBottom + 0.47f, s.rear},
           side > 0 ? lamps.left : lamps.right);
  }
  b.Lamp("HighBrakeLight", {-0.35f, s.top - 0.2f, s.rear - 0.05f}, {0.35f, s.top - 0.08f, s.rear}, lamps.brake);
  b.Box("RearBumper", {-w - 0.02f, kBottom - 0.05f, s.rear - 0.14f}, {w + 0.02f, kBottom + 0.22f, s.rear}, kBumper);

  if (s.bellowsAtZ != 0) {
    // The joint: a black ribbed band round the body, proud of it.
    for (int rib = 0; rib < 5; ++rib) {
      const float z = s.bellowsAtZ - 0.4f + rib * 0.2f;
      b.Box("Bellows" + std::to_string(rib + 1), {-w - 0.03f, kBottom + 0.1f, z - 0.06f},
            {w + 0.03f, s.top + 0.03f, z + 0.06f}, rib % 2 ? kRubber : Darker(kRubber, 0.6f));
    }
  }

  // On the road under the wheels, a little wider and longer than the body.
  const fs::VehicleTuning tuning = bus.sixWheels ? fs::VehicleTuning::SixWheelBus() : fs::VehicleTuning::Bus();
  const fs::WheelDesc& wheel = tuning.wheels.front();
  const float groundY = wheel.connectionPoint.y - tuning.suspensionRestLengthM - wheel.radiusM;
  AddContactShadow(engine, model, {0, groundY, (s.front + s.rear) / 2}, 2 * w + 1.1f, s.front - s.rear + 1.2f, 0.6f);
  return lamps;
}

}  // namespace scenes
