#include "scenes/town_dressing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/engine/physics_components.h"
#include "platform/engine/render_components.h"
#include "scenes/contact_shadow.h"
#include "scenes/model_instance.h"
#include "scenes/prop_motion.h"

namespace scenes::play {
namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kPavementM = 2.6f;
constexpr float kKerbHeightM = 0.14f;
// The ground's top lies this far under the road (see the level builder).
constexpr float kGroundBelowRoadM = 0.06f;
// Paint floats this far over the asphalt: clear of it in the depth buffer
// at any distance the camera sees it from, too thin to see as a step.
constexpr float kPaintM = 0.015f;

constexpr std::array<fs::Color, 8> kWallColours{{{0.93f, 0.87f, 0.72f, 1},
                                                 {0.96f, 0.93f, 0.86f, 1},
                                                 {0.82f, 0.52f, 0.38f, 1},
                                                 {0.72f, 0.78f, 0.82f, 1},
                                                 {0.74f, 0.8f, 0.64f, 1},
                                                 {0.95f, 0.8f, 0.55f, 1},
                                                 {0.88f, 0.7f, 0.68f, 1},
                                                 {0.66f, 0.42f, 0.32f, 1}}};
constexpr std::array<fs::Color, 4> kRoofColours{{{0.66f, 0.24f, 0.18f, 1},
                                                 {0.36f, 0.37f, 0.42f, 1},
                                                 {0.5f, 0.32f, 0.22f, 1},
                                                 {0.55f, 0.18f, 0.16f, 1}}};
constexpr std::array<fs::Color, 4> kAwningColours{{{0.85f, 0.18f, 0.16f, 1},
                                                   {0.15f, 0.55f, 0.3f, 1},
                                                   {0.18f, 0.38f, 0.75f, 1},
                                                   {0.95f, 0.55f, 0.1f, 1}}};
constexpr std::array<fs::Color, 7> kCarColours{{{0.75f, 0.12f, 0.14f, 1},
                                                {0.15f, 0.32f, 0.65f, 1},
                                                {0.92f, 0.92f, 0.9f, 1},
                                                {0.2f, 0.2f, 0.22f, 1},
                                                {0.35f, 0.6f, 0.35f, 1},
                                                {0.95f, 0.75f, 0.15f, 1},
                                                {0.6f, 0.62f, 0.66f, 1}}};

// A spread of the index over a palette, so neighbours differ.
template <std::size_t N>
fs::Color Pick(const std::array<fs::Color, N>& palette, int index, int salt) {
  const unsigned h = unsigned(index) * 2654435761u + unsigned(salt) * 40503u;
  return palette[(h >> 16) % N];
}

fs::Quat Yaw(float degrees) { return fs::Quat::Euler({0, degrees, 0}); }

// An object at a world pose under `parent` (the scenery holders sit at the
// world's origin, as the level builder's shapes assume).
fs::SceneObject PlaceAt(fs::Engine& e, fs::SceneObject parent, std::string name, fs::Vec3 at, float yawDegrees) {
  fs::SceneObject o = e.CreateObject(std::move(name), parent);
  o.SetPosition(parent.IsAlive() ? parent.Position() + parent.Rotation().Rotate(at) : at);
  o.SetRotation(parent.IsAlive() ? parent.Rotation() * Yaw(yawDegrees) : Yaw(yawDegrees));
  return o;
}

// The scenery's solid as before (a unit box collider scaled to its box), but
// drawn by the model under it instead of a box.
fs::SceneObject ColliderOnly(fs::Engine& e, fs::SceneObject parent, const std::string& name, fs::Vec3 centre,
                             fs::Vec3 size, float yawDegrees) {
  fs::SceneObject o = PlaceAt(e, parent, name, centre, yawDegrees);
  o.SetLocalScale(size);
  o.AddComponent<fs::Collider>();
  return o;
}

struct NearestRoad {
  const RoadSegment* segment = nullptr;
  fs::Vec3 point;  // the nearest point of its centre line
};

NearestRoad NearestRoadTo(const Level& level, fs::Vec3 p) {
  NearestRoad best;
  float bestDistance = std::numeric_limits<float>::max();
  for (const RoadSegment& s : level.road) {
    const fs::Vec3 axis{s.to.x - s.from.x, 0, s.to.z - s.from.z};
    const float length2 = fs::Dot(axis, axis);
    float t = length2 > 1e-8f ? fs::Dot(fs::Vec3{p.x - s.from.x, 0, p.z - s.from.z}, axis) / length2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const fs::Vec3 on = s.from + (s.to - s.from) * t;
    const float d = std::hypot(on.x - p.x, on.z - p.z) - s.widthM / 2;
    if (d < bestDistance) {
      bestDistance = d;
      best = {&s, on};
    }
  }
  return best;
}

bool OnAnyRoad(const Level& level, fs::Vec3 p, const RoadSegment* except, float margin) {
  for (const RoadSegment& s : level.road)
    if (&s != except && s.OutsideBy(p) < margin) return true;
  return false;
}

bool InsideScenery(const Level& level, fs::Vec3 p, float margin) {
  for (const Scenery& s : level.props.scenery)
    if ((s.kind == "house" || s.kind == "car") && s.box.ContainsXZ(p, -margin)) return true;
  return false;
}

// Flat-shaded geometry made in code, in the frame of the object that draws
// it (here the world's, for the streets).
class Sketch {
 public:
  // A quad wound to face `facing`; occlusion per corner (p0..p3).
  void Quad(fs::Vec3 p0, fs::Vec3 p1, fs::Vec3 p2, fs::Vec3 p3, fs::Vec3 facing, fs::Color colour,
            std::array<float, 4> occlusion = {1, 1, 1, 1}) {
    fs::Vec3 n = fs::Cross(p1 - p0, p2 - p0);
    const float len = fs::Length(n);
    if (len < 1e-9f) return;
    n = n / len;
    std::array<fs::Vec3, 4> p{p0, p1, p2, p3};
    if (fs::Dot(n, facing) < 0) {
      std::swap(p[1], p[3]);
      std::swap(occlusion[1], occlusion[3]);
      n = n * -1.0f;
    }
    const auto first = std::uint32_t(m_mesh->vertices.size());
    for (int i = 0; i < 4; ++i) m_mesh->vertices.push_back({p[std::size_t(i)], n, colour, occlusion[std::size_t(i)]});
    m_mesh->indices.insert(m_mesh->indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }

  // A flat strip on the ground: centre, direction along it, length, width.
  void Strip(fs::Vec3 centre, fs::Vec3 along, float length, float width, fs::Color colour) {
    const fs::Vec3 across{along.z, 0, -along.x};
    const fs::Vec3 a = along * (length / 2), b = across * (width / 2);
    Quad(centre - a - b, centre + a - b, centre + a + b, centre - a + b, fs::Vec3::Up(), colour);
  }

  [[nodiscard]] bool Empty() const { return m_mesh->indices.empty(); }

  // The finished mesh; its bounding radius is about the mesh's own origin.
  fs::MeshHandle Finish() {
    for (const fs::MeshVertex& v : m_mesh->vertices)
      m_mesh->boundingRadius = std::max(m_mesh->boundingRadius, fs::Length(v.position));
    fs::MeshHandle done = std::move(m_mesh);
    m_mesh = std::make_shared<fs::MeshData>();
    return done;
  }

 private:
  std::shared_ptr<fs::MeshData> m_mesh = std::make_shared<fs::MeshData>();
};

void DrawSketch(fs::Engine& e, fs::SceneObject parent, std::string name, Sketch& sketch, bool castShadows) {
  if (sketch.Empty()) return;
  fs::SceneObject o = PlaceAt(e, parent, std::move(name), {0, 0, 0}, 0);
  auto* renderer = o.AddComponent<fs::MeshRenderer>();
  renderer->model = sketch.Finish();
  renderer->castShadows = castShadows;
}

struct SegmentFrame {
  fs::Vec3 along, side;  // unit, in the ground plane; side points to +x of "along"
  float length = 0;
};

SegmentFrame FrameOf(const RoadSegment& s) {
  SegmentFrame f;
  const fs::Vec3 d{s.to.x - s.from.x, 0, s.to.z - s.from.z};
  f.length = std::hypot(d.x, d.z);
  f.along = f.length > 1e-4f ? d / f.length : fs::Vec3::Forward();
  f.side = {f.along.z, 0, -f.along.x};
  return f;
}

fs::Vec3 AtHeight(const RoadSegment& s, fs::Vec3 p) { return {p.x, s.HeightAt(p), p.z}; }

void Pavements(const Level& level, Sketch& sketch) {
  constexpr fs::Color kSlabA{0.6f, 0.59f, 0.57f, 1}, kSlabB{0.63f, 0.62f, 0.6f, 1};
  constexpr fs::Color kKerbStone{0.8f, 0.8f, 0.77f, 1};
  constexpr float kPieceM = 2.0f, kKerbTopM = 0.3f;
  for (const RoadSegment& s : level.road) {
    const SegmentFrame f = FrameOf(s);
    const int pieces = std::max(1, int(std::ceil(f.length / kPieceM)));
    const float step = f.length / float(pieces);
    for (float sideSign : {-1.0f, 1.0f}) {
      const fs::Vec3 out = f.side * sideSign;
      for (int i = 0; i < pieces; ++i) {
        const float a = float(i) * step, b = a + step;
        const fs::Vec3 mid = s.from + f.along * ((a + b) / 2) + out * (s.widthM / 2 + kPavementM / 2);
        // Where another street crosses, its asphalt stays open.
        if (OnAnyRoad(level, mid, &s, 0.2f)) continue;
        auto at = [&](float along, float off, float up) {
          const fs::Vec3 flat = s.from + f.along * along + out * (s.widthM / 2 + off);
          return AtHeight(s, flat) + fs::Vec3{0, up, 0};
        };
        const float top = kKerbHeightM;
        // The kerb's face, darker at its foot where it meets the road.
        sketch.Quad(at(a, 0, 0), at(b, 0, 0), at(b, 0, top), at(a, 0, top), out * -1.0f, kKerbStone,
                    {0.55f, 0.55f, 1, 1});
        sketch.Quad(at(a, 0, top), at(b, 0, top), at(b, kKerbTopM, top), at(a, kKerbTopM, top), fs::Vec3::Up(),
                    kKerbStone);
        sketch.Quad(at(a, kKerbTopM, top), at(b, kKerbTopM, top), at(b, kPavementM, top), at(a, kPavementM, top),
                    fs::Vec3::Up(), i % 2 ? kSlabA : kSlabB);
        sketch.Quad(at(a, kPavementM, top), at(b, kPavementM, top), at(b, kPavementM, -kGroundBelowRoadM),
                    at(a, kPavementM, -kGroundBelowRoadM), out, kSlabA, {1, 1, 0.6f, 0.6f});
      }
    }
  }
}

void LaneMarkings(const Level& level, Sketch& sketch) {
  constexpr fs::Color kPaint{0.95f, 0.95f, 0.92f, 1};
  constexpr float kDashM = 3.0f, kGapM = 3.0f, kLineM = 0.16f, kEdgeInsetM = 0.45f;
  for (const RoadSegment& s : level.road) {
    const SegmentFrame f = FrameOf(s);
    if (f.length < 1.0f) continue;
    // A dashed line down the middle of a two-lane street; narrow lanes get none.
    if (s.widthM >= 8.0f) {
      for (float a = kGapM / 2; a + kDashM <= f.length; a += kDashM + kGapM) {
        const fs::Vec3 mid = s.from + f.along * (a + kDashM / 2);
        if (OnAnyRoad(level, mid, &s, -1.0f)) continue;  // not across a junction
        sketch.Strip(AtHeight(s, mid) + fs::Vec3{0, kPaintM, 0}, f.along, kDashM, kLineM, kPaint);
      }
    }
    // Edge lines, broken where a side street joins.
    for (float sideSign : {-1.0f, 1.0f}) {
      const fs::Vec3 off = f.side * (sideSign * (s.widthM / 2 - kEdgeInsetM));
      constexpr float kPieceM = 2.0f;
      for (float a = 0; a + kPieceM <= f.length + 1e-3f; a += kPieceM) {
        const fs::Vec3 mid = s.from + f.along * (a + kPieceM / 2) + off;
        if (OnAnyRoad(level, mid, &s, 0.5f)) continue;
        sketch.Strip(AtHeight(s, mid) + fs::Vec3{0, kPaintM, 0}, f.along, kPieceM, kLineM, kPaint);
      }
    }
  }
}

const RoadSegment* SegmentAt(const Level& level, fs::Vec3 p) {
  const RoadSegment* best = nullptr;
  float bestOut = 0;
  for (const RoadSegment& s : level.road) {
    const float out = s.OutsideBy(p);
    if (out < bestOut) {
      bestOut = out;
      best = &s;
    }
  }
  return best;
}

// Stripes across the whole road, ahead of the stop where passengers cross.
void ZebraCrossing(const Level& level, const Stop& stop, Sketch& sketch) {
  constexpr fs::Color kPaint{0.96f, 0.96f, 0.94f, 1};
  const fs::Vec3 forward = Yaw(stop.zone.yawDegrees).Rotate(fs::Vec3::Forward());
  const fs::Vec3 at = stop.zone.position + forward * (stop.zone.size.z / 2 + kZebraAheadOfStopM);
  const RoadSegment* s = SegmentAt(level, at);
  if (!s) return;
  const SegmentFrame f = FrameOf(*s);
  const fs::Vec3 rel{at.x - s->from.x, 0, at.z - s->from.z};
  const fs::Vec3 centre = s->from + f.along * fs::Dot(rel, f.along);
  const int stripes = int((s->widthM - 0.8f) / 1.0f);
  for (int i = 0; i < stripes; ++i) {
    const float across = (float(i) - float(stripes - 1) / 2) * 1.0f;
    const fs::Vec3 mid = centre + f.side * across;
    sketch.Strip(AtHeight(*s, mid) + fs::Vec3{0, kPaintM * 1.5f, 0}, f.along, 3.0f, 0.55f, kPaint);
  }
}

void StreetLamps(fs::Engine& e, fs::SceneObject parent, const fs::Model& lamp, const Level& level) {
  constexpr float kSpacingM = 34.0f;
  int index = 0;
  for (const RoadSegment& s : level.road) {
    const SegmentFrame f = FrameOf(s);
    int n = 0;
    for (float a = kSpacingM / 2; a < f.length; a += kSpacingM, ++n) {
      const float sideSign = n % 2 ? 1.0f : -1.0f;
      const fs::Vec3 out = f.side * sideSign;
      const fs::Vec3 at = AtHeight(s, s.from + f.along * a + out * (s.widthM / 2 + 0.55f));
      if (OnAnyRoad(level, at, &s, 0.5f) || InsideScenery(level, at, 0.8f)) continue;
      const fs::Vec3 toRoad = out * -1.0f;
      fs::SceneObject holder = PlaceAt(e, parent, "StreetLamp" + std::to_string(++index),
                                       at + fs::Vec3{0, kKerbHeightM, 0},
                                       std::atan2(toRoad.x, toRoad.z) * kRadToDeg);
      InstantiateModel(e, holder, lamp);
    }
  }
}

// Fences on a house's front line, from each side corner along the street,
// closing the gaps between neighbouring houses.
void GardenFences(fs::Engine& e, fs::SceneObject parent, const fs::Model& fence, const Level& level) {
  int index = 0;
  for (const Scenery& item : level.props.scenery) {
    if (item.kind != "house") continue;
    const NearestRoad road = NearestRoadTo(level, item.box.position);
    if (!road.segment) continue;
    const SegmentFrame f = FrameOf(*road.segment);
    const fs::Vec3 toHouse = item.box.position - road.point;
    const float sideSign = fs::Dot(toHouse, f.side) >= 0 ? 1.0f : -1.0f;
    // The house's extent along and across the street (boxes stand square to it).
    const fs::Quat turn = Yaw(item.box.yawDegrees);
    const fs::Vec3 ax = turn.Rotate(fs::Vec3{1, 0, 0}), az = turn.Rotate(fs::Vec3::Forward());
    const float halfAlong = std::fabs(fs::Dot(ax, f.along)) * item.box.size.x / 2 +
                            std::fabs(fs::Dot(az, f.along)) * item.box.size.z / 2;
    const float halfAcross = std::fabs(fs::Dot(ax, f.side)) * item.box.size.x / 2 +
                             std::fabs(fs::Dot(az, f.side)) * item.box.size.z / 2;
    const float frontAcross = std::fabs(fs::Dot(toHouse, f.side)) - halfAcross;
    if (frontAcross < road.segment->widthM / 2 + kPavementM + 0.3f) continue;
    const float houseAlong = fs::Dot(item.box.position - road.segment->from, f.along);
    // A little front garden's line, between the pavement and the house.
    const float line = std::max(frontAcross - 0.5f, road.segment->widthM / 2 + kPavementM + 0.2f);
    // Only onwards along the street: the gap before the next house is this
    // house's to close, so no gap gets two fences.
    for (int k = 0; k < 2; ++k) {
      const float along = houseAlong + halfAlong + 1.0f + 2.0f * float(k);
      const fs::Vec3 at =
          AtHeight(*road.segment, road.segment->from + f.along * along + f.side * (sideSign * line));
      if (InsideScenery(level, at, 0.3f) || OnAnyRoad(level, at, nullptr, 0.5f)) break;
      fs::SceneObject holder = PlaceAt(e, parent, "Fence" + std::to_string(++index), at,
                                       std::atan2(f.along.x, f.along.z) * kRadToDeg + 90.0f);
      InstantiateModel(e, holder, fence);
    }
  }
}

const fs::Model* HouseModel(const GameData& data, const Scenery& item, float frontM, float depthM, int index) {
  const char* name = nullptr;
  if (item.box.size.y >= 10.5f)
    name = "terrace_flat";
  else if (item.box.size.y <= 6.5f)
    name = "shop_front";
  else if (frontM > depthM + 0.5f)
    name = "house_broad";
  else
    name = index % 3 == 2 ? "house_broad" : "house_gabled";
  const fs::Model* model = data.Model(name);
  return model ? model : data.Model("house_gabled");
}

bool DressHouse(fs::Engine& e, fs::SceneObject parent, const GameData& data, const Level& level, const Scenery& item,
                int index, const std::string& name) {
  // The front faces the nearest street, square to the box.
  const NearestRoad road = NearestRoadTo(level, item.box.Centre());
  float localYaw = 0;
  if (road.segment) {
    const fs::Vec3 toRoad = road.point - item.box.position;
    const fs::Vec3 local = Yaw(item.box.yawDegrees).Conjugate().Rotate(fs::Vec3{toRoad.x, 0, toRoad.z});
    localYaw = std::round(std::atan2(local.x, local.z) * kRadToDeg / 90.0f) * 90.0f;
  }
  const bool sideways = std::fmod(std::fabs(localYaw), 180.0f) > 45.0f;
  const float front = sideways ? item.box.size.z : item.box.size.x;
  const float depth = sideways ? item.box.size.x : item.box.size.z;
  const fs::Model* model = HouseModel(data, item, front, depth, index);
  if (!model) return false;
  fs::SceneObject solid = ColliderOnly(e, parent, name, item.box.Centre(), item.box.size, item.box.yawDegrees);
  ModelLook look;
  look.tints = {{"Walls", Pick(kWallColours, index, 1)},
                {"Roof", Pick(kRoofColours, index, 2)},
                {"Awning", Pick(kAwningColours, index, 3)}};
  FitModelToUnitBox(e, solid, *model, localYaw, look);
  // Every other house is brick; the rest are rendered in their plain colour.
  if (index % 2 == 0)
    if (fs::SceneObject walls = solid.FindDeep("Walls"))
      if (auto* r = walls.GetComponent<fs::MeshRenderer>()) r->material->surface = fs::SurfaceKind::Brick;
  return true;
}

}  // namespace

bool HasStreetModels(const GameData& data) { return data.Model("street_lamp") != nullptr; }

bool DressScenery(fs::Engine& e, fs::SceneObject parent, const GameData& data, const Level& level,
                  const Scenery& item, int index, const std::string& name) {
  if (item.kind == "house") return DressHouse(e, parent, data, level, item, index, name);
  if (item.kind == "car") {
    const fs::Model* car = data.Model("car_hatchback");
    if (!car) return false;
    fs::SceneObject solid = ColliderOnly(e, parent, name, item.box.Centre(), item.box.size, item.box.yawDegrees);
    FitModelToUnitBox(e, solid, *car, 0, ModelLook{{{"Body", Pick(kCarColours, index, 4)}}, true});
    // In the solid's unit cube: half a metre or so round the car.
    AddContactShadow(e, solid, {0, -0.5f, 0}, 1.5f, 1.25f);
    return true;
  }
  if (item.kind == "rail" || item.kind == "pillar") {
    const fs::Model* model = data.Model(item.kind == "rail" ? "guard_rail" : "track_support");
    if (!model) return false;
    fs::SceneObject solid = ColliderOnly(e, parent, name, item.box.Centre(), item.box.size, item.box.yawDegrees);
    // Rails run along their box's length, the plank (the model's -x side)
    // towards the track.
    float yaw = 0;
    if (item.kind == "rail") {
      const NearestRoad road = NearestRoadTo(level, item.box.position);
      const fs::Vec3 toRoad = Yaw(item.box.yawDegrees).Conjugate().Rotate(road.point - item.box.position);
      yaw = toRoad.x > 0 ? 180.0f : 0.0f;
    }
    FitModelToUnitBox(e, solid, *model, yaw);
    return true;
  }
  if (item.kind == "tree" || item.kind == "lamp") {
    const fs::Model* model = item.kind == "lamp"            ? data.Model("street_lamp")
                             : (index * 7) % 5 == 3 ? data.Model("tree_pine")
                                                          : data.Model("tree_broadleaf");
    if (!model || model->Size().y < 1e-3f) return false;
    // The collider as before: a tree's trunk, a lamp's post.
    const fs::Vec3 post = item.kind == "tree"
                              ? fs::Vec3{std::min(item.box.size.x, 0.6f), item.box.size.y / 3,
                                         std::min(item.box.size.z, 0.6f)}
                              : item.box.size;
    ColliderOnly(e, parent, name, item.box.position + fs::Vec3{0, post.y / 2, 0}, post, item.box.yawDegrees);
    // Drawn at the height the level asks for, in the model's proportions;
    // trees turned each its own way so rows do not look stamped.
    const float yaw = item.kind == "tree" ? float((index * 137) % 360) : item.box.yawDegrees;
    fs::SceneObject holder = PlaceAt(e, parent, name + "Model", item.box.position, yaw);
    const float s = item.box.size.y / model->Size().y;
    holder.SetLocalScale({s, s, s});
    InstantiateModel(e, holder, *model);
    return true;
  }
  return false;
}

void DressStreets(fs::Engine& e, fs::SceneObject parent, const GameData& data, const Level& level) {
  Sketch pavements;
  Pavements(level, pavements);
  DrawSketch(e, parent, "Pavements", pavements, false);
  Sketch paint;
  LaneMarkings(level, paint);
  if (level.stop) ZebraCrossing(level, *level.stop, paint);
  DrawSketch(e, parent, "LaneMarkings", paint, false);
  if (const fs::Model* lamp = data.Model("street_lamp")) StreetLamps(e, parent, *lamp, level);
  if (const fs::Model* fence = data.Model("fence_picket")) GardenFences(e, parent, *fence, level);
}

void DressValley(fs::Engine& e, fs::SceneObject parent, const Level& level, fs::SceneObject ground, float groundTop) {
  constexpr fs::Color kWater{0.16f, 0.4f, 0.6f, 1}, kCrest{0.3f, 0.55f, 0.74f, 1};
  if (auto* r = ground.GetComponent<fs::MeshRenderer>()) {
    r->material->color = kWater;
    r->material->surface = fs::SurfaceKind::Plain;  // water, not grass
    r->castShadows = false;
  }
  // Crests across the water, drifting and swelling together; a hand above
  // it, so the depth buffer keeps them apart from the track's height.
  Sketch crests;
  const Box& area = level.area;
  const fs::Quat turn = Yaw(area.yawDegrees);
  const fs::Vec3 across = turn.Rotate(fs::Vec3{1, 0, 0}), along = turn.Rotate(fs::Vec3::Forward());
  // Broken crests of uneven length, scattered rather than in rows, read as
  // waves rather than as paint; the scatter is fixed, so every run looks alike.
  unsigned seed = 12345u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  for (float z = -area.size.z / 2 + 4; z < area.size.z / 2 - 4; z += 5.0f) {
    for (float x = -area.size.x / 2 + 6 + next() * 10.0f; x < area.size.x / 2 - 6; x += 12.0f + next() * 14.0f) {
      const fs::Vec3 at = area.position + across * x + along * (z + next() * 3.0f);
      crests.Strip({at.x, groundTop + 0.25f, at.z}, across, 3.0f + next() * 7.0f, 0.5f + next() * 0.5f, kCrest);
    }
  }
  if (crests.Empty()) return;
  fs::SceneObject waves = PlaceAt(e, parent, "Waves", {0, 0, 0}, 0);
  auto* renderer = waves.AddComponent<fs::MeshRenderer>();
  renderer->model = crests.Finish();
  renderer->castShadows = false;
  waves.AddComponent<WaterDrift>();
}

void DressCarPark(fs::Engine& e, fs::SceneObject parent, const Level& level) {
  constexpr fs::Color kPaint{0.95f, 0.95f, 0.92f, 1}, kGoalPaint{1.0f, 0.85f, 0.15f, 1};
  Sketch paint;
  // A bay: lines down both sides and across the far end.
  auto bay = [&](const Box& box, float widthM, float lengthM, fs::Color colour) {
    const fs::Quat turn = Yaw(box.yawDegrees);
    const fs::Vec3 x = turn.Rotate(fs::Vec3{1, 0, 0}), z = turn.Rotate(fs::Vec3::Forward());
    fs::Vec3 base = box.position;
    if (const RoadSegment* s = SegmentAt(level, base)) base.y = s->HeightAt(base);
    base.y += kPaintM;
    for (float side : {-1.0f, 1.0f}) paint.Strip(base + x * (side * widthM / 2), z, lengthM, 0.14f, colour);
    paint.Strip(base - z * (lengthM / 2), x, widthM + 0.14f, 0.14f, colour);
  };
  for (const Scenery& item : level.props.scenery)
    if (item.kind == "car") bay(item.box, item.box.size.x + 0.7f, item.box.size.z + 0.8f, kPaint);
  if (level.goal) bay(level.goal->zone, level.goal->zone.size.x, level.goal->zone.size.z, kGoalPaint);
  DrawSketch(e, parent, "BayLines", paint, false);
}

bool DressGate(fs::Engine& e, fs::SceneObject barrier, const GameData& data, float widthM) {
  const fs::Model* model = data.Model("barrier_arm");
  if (!model) return false;
  // The post stands off the road's side; the arm reaches across the gate.
  fs::SceneObject holder = e.CreateObject("BarrierModel", barrier);
  holder.SetLocalPosition({-widthM / 2 - 0.3f, 0, 0});
  fs::SceneObject root = InstantiateModel(e, holder, *model);
  fs::SceneObject arm = root.FindDeep("Arm");
  // Only the arm is stretched to the gate's width, not the post.
  const float reach = model->boundsMax.x > 1.0f ? (widthM + 0.3f) / (model->boundsMax.x - 0.25f) : 1.0f;
  if (arm) arm.SetLocalScale({std::max(0.5f, reach), 1, 1});
  barrier.AddComponent<BarrierSwing>()->arm = arm;
  return true;
}

bool DressStop(fs::Engine& e, fs::SceneObject parent, const GameData& data, const Level& level, const Stop& stop) {
  const fs::Model* shelter = data.Model("bus_shelter");
  if (!shelter) return false;
  const fs::Quat turn = Yaw(stop.zone.yawDegrees);
  const fs::Vec3 side = turn.Rotate(fs::Vec3{1, 0, 0});
  const RoadSegment* s = SegmentAt(level, stop.zone.position);
  // On the pavement beyond the waiting passengers, open to the road.
  float out = stop.zone.size.x / 2 + 1.5f;
  float height = stop.zone.position.y;
  if (s) {
    const fs::Vec3 rel{stop.zone.position.x - s->from.x, 0, stop.zone.position.z - s->from.z};
    const float fromCentre = fs::Dot(rel, FrameOf(*s).side) * (fs::Dot(FrameOf(*s).side, side) >= 0 ? 1.0f : -1.0f);
    out = s->widthM / 2 - fromCentre + 2.3f;
    height = s->HeightAt(stop.zone.position) + kKerbHeightM;
  }
  fs::Vec3 at = stop.zone.position + side * out;
  at.y = height;
  fs::SceneObject holder = PlaceAt(e, parent, "Shelter", at, stop.zone.yawDegrees - 90.0f);
  InstantiateModel(e, holder, *shelter);
  return true;
}

}  // namespace scenes::play
