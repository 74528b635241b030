// The level roots of the level scene: one per level of every mode, named
// L1..Ln (the names key the saved level state), each with its checkpoint
// list; the start poses; and the content of the selected level only: ground,
// roads and kerbs, tagged trigger zones, cones, scenery and props.

#include <cmath>

#include "level/check_point_handling.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/physics_components.h"
#include "scenes/checkpoint_gate.h"
#include "scenes/model_instance.h"
#include "scenes/people_motion.h"
#include "scenes/play_scene_parts.h"
#include "scenes/town_dressing.h"
#include "state/prefs_keys.h"
#include "world/arrow_indicator_vx.h"
#include "world/car_wash_side_roller_behavior.h"
#include "world/sound_animal_vx.h"
#include "world/upper_roller_ray_casting.h"

namespace scenes::play {

namespace {

// The slope and heading of a road come from atan2 in radians, while the Euler calls take degrees.
constexpr float kRadToDeg = 57.29578f;
constexpr float kGroundUnderRoadM = 0.06f;
constexpr fs::Color kAsphalt{0.22f, 0.22f, 0.24f, 1};
constexpr fs::Color kTrack{0.55f, 0.3f, 0.2f, 1};
constexpr fs::Color kKerb{0.85f, 0.85f, 0.82f, 1};
constexpr fs::Color kGrass{0.4f, 0.6f, 0.32f, 1};
// The fourth number of these two colours is the opacity, kept well below 1 so that the bus stays
// visible inside the marker.
constexpr fs::Color kGoal{0.2f, 0.95f, 0.3f, 0.35f};
constexpr fs::Color kStop{1.0f, 0.85f, 0.2f, 0.3f};

// A trigger zone whose transform is where the bus stands in it.
fs::SceneObject MakeZone(fs::Engine& e, fs::SceneObject parent, std::string name, const std::string& tag,
                         const Box& box) {
  // The object is parented first and then given its position and yaw from the level data, so
  // callers pass the box as the level states it.
  fs::SceneObject zone = e.CreateObject(std::move(name), parent);
  zone.SetTag(tag);
  // The transform is lifted by the ride height and the collider's centre is lowered by the same
  // amount, so the two cancel and the trigger stands on box.position. A zone 4 m high reaches from
  // 0 to 4 m above that point, whatever the ride height is. Change one of the two lines and the
  // other must follow.
  zone.SetPosition(box.position + fs::Vec3{0, kRideHeightM, 0});
  zone.SetEulerAngles({0, box.yawDegrees, 0});
  auto* collider = zone.AddComponent<fs::Collider>();
  collider->isTrigger = true;
  collider->size = box.size;
  collider->center = {0, box.size.y / 2 - kRideHeightM, 0};
  return zone;
}

// A see-through marker filling a zone's box, drawn as a child of the zone.
fs::SceneObject MarkZone(fs::Engine& e, fs::SceneObject zone, std::string name, const Box& box, fs::Color color) {
  // The offset is the same as the collider's centre in MakeZone, so the drawn box and the trigger
  // coincide, provided both are given the same box. MakeShape takes the position relative to the
  // zone, which already carries the yaw.
  fs::SceneObject mark = MakeShape(e, zone, std::move(name), fs::MeshKind::Box,
                                   {0, box.size.y / 2 - kRideHeightM, 0}, box.size, color);
  mark.GetComponent<fs::MeshRenderer>()->castShadows = false;
  return mark;
}

// Lays one slab per segment, lengthened at either end by what RunOnM returns for that end. The
// raised flag chooses the thick slab in the track colour, and the kerbs flag is false where the
// caller draws pavements instead. Slabs and their kerbs share the segment's number, counted from
// 1.
void BuildRoad(fs::Engine& e, fs::SceneObject root, const Level& level, bool raised, bool kerbs) {
  int index = 0;
  for (const RoadSegment& segment : level.road) {
    ++index;
    const fs::Vec3 d = segment.to - segment.from;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // The length is measured along the slope, not on the map. A segment that climbs 3 m over 4 m
    // of ground gives flat = 4 and slopeLength = 5; a slab of 4 m would stop short of both ends.
    const float slopeLength = std::sqrt(flat * flat + d.y * d.y);
    const float runOnStart = level.RunOnM(segment, segment.from);
    const float runOnEnd = level.RunOnM(segment, segment.to);
    const float length = slopeLength + runOnStart + runOnEnd;
    // Pitch is taken from -d.y because a positive turn about x tips the nose down. The climb of 3
    // over 4 gives about -36.9 degrees, which raises the far end. Yaw is measured from +z towards
    // +x, hence the order x, z.
    const fs::Quat turn =
        fs::Quat::Euler({std::atan2(-d.y, flat) * kRadToDeg, std::atan2(d.x, d.z) * kRadToDeg, 0});
    // A segment whose two ends coincide has no direction to divide out, so it falls back to
    // forward. This agrees with the turn above, where atan2 of zeros gives no rotation.
    const fs::Vec3 along = slopeLength > 1e-4f ? d / slopeLength : fs::Vec3::Forward();
    // Unequal run-ons move the middle of the slab. With a 5 m segment, 1 m added at the start and
    // 3 m at the end, the length is 9 and the middle moves 1 m forward, so the slab reaches
    // exactly 1 m behind the start and 3 m past the end.
    const fs::Vec3 mid = (segment.from + segment.to) * 0.5f + along * ((runOnEnd - runOnStart) * 0.5f);
    const float thickness = raised ? 1.0f : 0.3f;
    // The slab's top face holds the segment's line, also where it is tilted.
    fs::SceneObject road = MakeSolid(e, root, Numbered("Road", index), mid - turn.Rotate(fs::Vec3{0, thickness / 2, 0}),
                                     {segment.widthM, thickness, length}, raised ? kTrack : kAsphalt);
    road.SetRotation(turn);
    road.GetComponent<fs::MeshRenderer>()->material->surface = fs::SurfaceKind::Asphalt;
    if (!kerbs) continue;
    // Kerbs: drawn only, so that they never catch the wheels.
    for (float side : {-1.0f, 1.0f}) {
      // The kerb is 0.3 m wide and set in by half of that, so its outer face is flush with the
      // road's edge: on an 8 m road its centre is at 3.85 and its face at 4.0. Being 0.12 m high
      // with its centre at 0.06, it rests on the slab's top face. The offset is rotated so that
      // this holds on slopes and bends too.
      const fs::Vec3 offset = turn.Rotate(fs::Vec3{side * (segment.widthM / 2 - 0.15f), 0.06f, 0});
      fs::SceneObject kerb = MakeShape(e, root, Numbered(side < 0 ? "KerbL" : "KerbR", index), fs::MeshKind::Box,
                                       mid + offset, {0.3f, 0.12f, length}, kKerb);
      kerb.SetRotation(turn);
    }
  }
}

// The edge of the playable area: fail zones ("png", as the level's own fail
// zones) standing just past each side of the ground and lying under it, so
// a bus that leaves the town or falls off the ground fails the level instead
// of driving or falling on for ever with the clock running.
void BuildEdges(fs::Engine& e, fs::SceneObject root, const Level& level, float groundTop) {
  constexpr float kMarginM = 1.0f, kWallM = 6.0f, kBelowM = 30.0f, kAboveM = 60.0f;
  const Box& area = level.area;
  const fs::Quat yaw = fs::Quat::Euler({0, area.yawDegrees, 0});
  // Distance from the middle of the area to the middle of each wall. For an area 200 m wide halfX
  // is 100 + 1 + 3 = 104, so that wall fills 101 to 107 and leaves a 1 m margin beyond the ground.
  const float halfX = area.size.x / 2 + kMarginM + kWallM / 2, halfZ = area.size.z / 2 + kMarginM + kWallM / 2;
  // The spans run to the outer faces of the walls, 214 m for the same area, so neighbouring walls
  // overlap at the corners and leave no gap for a bus to slip through.
  const float spanX = area.size.x + 2 * (kMarginM + kWallM), spanZ = area.size.z + 2 * (kMarginM + kWallM);
  const float bottom = groundTop - kBelowM - kRideHeightM;
  // Offsets are in the area's own frame, before its yaw. Each wall is 90 m high, so it reaches far
  // below and far above the ground's top.
  const struct {
    fs::Vec3 offset;
    fs::Vec3 size;
  } sides[] = {{{halfX, 0, 0}, {kWallM, kBelowM + kAboveM, spanZ}},
               {{-halfX, 0, 0}, {kWallM, kBelowM + kAboveM, spanZ}},
               {{0, 0, halfZ}, {spanX, kBelowM + kAboveM, kWallM}},
               {{0, 0, -halfZ}, {spanX, kBelowM + kAboveM, kWallM}}};
  int index = 0;
  for (const auto& side : sides) {
    // Turning the offset with the area keeps the walls along the sides of a rotated ground. The
    // height of the result is not used; the box takes bottom instead, since MakeZone expects the
    // foot of the box.
    fs::Vec3 at = area.position + yaw.Rotate(side.offset);
    MakeZone(e, root, Numbered("TownEdge", ++index), "png", Box{{at.x, bottom, at.z}, side.size, area.yawDegrees});
  }
  // Under the ground, well below anything a level builds, for a bus that
  // drops through a gap.
  MakeZone(e, root, "BelowGround", "png",
           Box{{area.position.x, bottom - kWallM, area.position.z}, {spanX, kWallM, spanZ}, area.yawDegrees});
}

// Matches the kind exactly; an empty or unlisted kind gets the brown at the end. Trees do not come
// here, because BuildScenery colours them itself.
fs::Color SceneryColor(const std::string& kind) {
  if (kind == "house") return {0.85f, 0.7f, 0.55f, 1};
  if (kind == "car") return {0.7f, 0.15f, 0.2f, 1};
  if (kind == "pillar") return {0.6f, 0.6f, 0.62f, 1};
  if (kind == "lamp") return {0.3f, 0.3f, 0.32f, 1};
  return {0.5f, 0.45f, 0.4f, 1};
}

// Gives DressScenery the first chance at each item and falls back to plain shapes when it returns
// false. The index advances for dressed items as well, so an item's number follows its place in
// the level's list and does not depend on which models were found.
void BuildScenery(fs::Engine& e, fs::SceneObject root, const GameData& data, const Level& level) {
  int index = 0;
  for (const Scenery& item : level.props.scenery) {
    ++index;
    const std::string name = Numbered(item.kind.empty() ? "Scenery" : item.kind, index);
    if (DressScenery(e, root, data, level, item, index, name)) continue;
    if (item.kind == "tree") {
      // A trunk one third of the height; the crown above it is drawn only.
      const fs::Vec3 trunk{std::min(item.box.size.x, 0.6f), item.box.size.y / 3, std::min(item.box.size.z, 0.6f)};
      fs::SceneObject tree =
          MakeSolid(e, root, name, item.box.position + fs::Vec3{0, trunk.y / 2, 0}, trunk, {0.45f, 0.3f, 0.15f, 1});
      MakeShape(e, root, name + "Crown", fs::MeshKind::Sphere,
                item.box.position + fs::Vec3{0, item.box.size.y * 2 / 3, 0},
                {item.box.size.x, item.box.size.y * 2 / 3, item.box.size.z}, {0.2f, 0.5f, 0.2f, 1});
      (void)tree;
      continue;
    }
    fs::SceneObject solid =
        MakeSolid(e, root, name, item.box.Centre(), item.box.size, SceneryColor(item.kind), item.box.yawDegrees);
    if (item.kind == "house") solid.GetComponent<fs::MeshRenderer>()->material->surface = fs::SurfaceKind::Brick;
    // The roof slab is 0.6 m thick with its centre 0.3 m above the walls, so it rests on them, and
    // it overhangs by 0.3 m on each side. It takes the same yaw as the house, or the two would
    // cross.
    if (item.kind == "house")  // a roof
      MakeShape(e, root, name + "Roof", fs::MeshKind::Box, item.box.position + fs::Vec3{0, item.box.size.y + 0.3f, 0},
                {item.box.size.x + 0.6f, 0.6f, item.box.size.z + 0.6f}, {0.6f, 0.2f, 0.15f, 1}, item.box.yawDegrees);
  }
}

// A cone has a physics body and a solid collider, so the bus can knock it over. The tag, body and
// collider sit on the parent object and the mesh is a child that moves with them. The origin is at
// the foot: the centres are at 0.4, half of the 0.8 m height.
void BuildCones(fs::Engine& e, fs::SceneObject root, const Level& level) {
  int index = 0;
  for (fs::Vec3 at : level.cones) {
    fs::SceneObject cone = e.CreateObject(Numbered("Cone", ++index), root);
    cone.SetTag("cones");
    cone.SetPosition(at);
    cone.AddComponent<fs::PhysicsBody>()->mass = 4.0f;
    auto* collider = cone.AddComponent<fs::Collider>();
    collider->size = {0.5f, 0.8f, 0.5f};
    collider->center = {0, 0.4f, 0};
    MakeShape(e, cone, "Mesh", fs::MeshKind::Cone, {0, 0.4f, 0}, {0.5f, 0.8f, 0.5f}, {1.0f, 0.45f, 0.05f, 1});
  }
}

// Builds each group as a row of ramps running along the +z of its pose; a count of 3 with a
// spacing of 2 m puts them at 0, 2 and 4. Each row then goes into one of two lists in PlayBuild,
// depending on when it is to be seen. A count of zero gives a row without arrows that is still
// listed.
void BuildArrows(PlayBuild& b, fs::SceneObject root, const Level& level) {
  int index = 0;
  for (const ArrowGroup& group : level.props.arrows) {
    fs::SceneObject row = b.engine.CreateObject(Numbered("Arrows", ++index), root);
    row.SetPosition(group.pose.position + fs::Vec3{0, 0.05f, 0});
    row.SetRotation(group.pose.Rotation());
    for (int i = 0; i < group.count; ++i)
      MakeShape(b.engine, row, Numbered("Arrow", i + 1), fs::MeshKind::Ramp,
                {0, 0.15f, float(i) * group.spacingM}, {0.9f, 0.3f, 0.6f}, {1, 1, 1, 1});
    row.AddComponent<ArrowIndicator_VX>();
    if (group.afterBoarding) {
      row.SetActive(false);  // shown once the passengers are aboard
      b.afterArrows.push_back(row);
    } else {
      // These rows stay active and share their list with the goal marker that BuildContent adds.
      b.endObjects.push_back(row);
    }
  }
}

// The shape of each kind of roadside animal, facing +z with its feet at the
// origin; an unknown kind stands as a bear.
void AnimalModel(fs::Engine& e, fs::SceneObject animal, const std::string& kind) {
  // Makes four legs at plus and minus dx, front and back, each centred at half its height so that
  // the feet are at 0. The bodies below start slightly lower than the top of the legs, for the
  // deer at 0.875 against 0.9, so a change to a leg's height needs the body moved with it.
  auto legs = [&](float dx, float front, float back, float height, float thickness, fs::Color color) {
    for (float x : {-dx, dx})
      for (float z : {front, back})
        MakeShape(e, animal, "Leg", fs::MeshKind::Cylinder, {x, height / 2, z}, {thickness, height, thickness}, color);
  };
  if (kind == "deer") {
    const fs::Color tan{0.62f, 0.42f, 0.24f, 1};
    legs(0.18f, 0.5f, -0.5f, 0.9f, 0.12f, tan);
    MakeShape(e, animal, "Body", fs::MeshKind::Box, {0, 1.15f, 0}, {0.5f, 0.55f, 1.4f}, tan);
    MakeShape(e, animal, "Neck", fs::MeshKind::Cylinder, {0, 1.55f, 0.65f}, {0.2f, 0.6f, 0.2f}, tan);
    MakeShape(e, animal, "Head", fs::MeshKind::Sphere, {0, 1.9f, 0.8f}, {0.3f, 0.3f, 0.45f}, tan);
    for (float x : {-0.15f, 0.15f})
      MakeShape(e, animal, "Antler", fs::MeshKind::Box, {x, 2.25f, 0.75f}, {0.06f, 0.5f, 0.06f},
                {0.85f, 0.8f, 0.7f, 1});
  } else if (kind == "elephant") {
    const fs::Color grey{0.5f, 0.5f, 0.53f, 1};
    legs(0.65f, 1.0f, -1.0f, 1.4f, 0.55f, grey);
    MakeShape(e, animal, "Body", fs::MeshKind::Box, {0, 2.2f, 0}, {1.9f, 1.7f, 3.0f}, grey);
    MakeShape(e, animal, "Head", fs::MeshKind::Sphere, {0, 2.7f, 1.8f}, {1.3f, 1.3f, 1.1f}, grey);
    MakeShape(e, animal, "Trunk", fs::MeshKind::Cylinder, {0, 1.6f, 2.35f}, {0.3f, 1.6f, 0.3f}, grey);
    for (float x : {-0.8f, 0.8f})
      MakeShape(e, animal, "Ear", fs::MeshKind::Box, {x, 2.8f, 1.5f}, {0.1f, 1.0f, 0.9f}, {0.45f, 0.45f, 0.48f, 1});
  } else if (kind == "giraffe") {
    const fs::Color coat{0.9f, 0.7f, 0.3f, 1};
    legs(0.3f, 0.6f, -0.6f, 1.7f, 0.15f, coat);
    MakeShape(e, animal, "Body", fs::MeshKind::Box, {0, 2.0f, 0}, {0.9f, 0.8f, 1.7f}, coat);
    MakeShape(e, animal, "Neck", fs::MeshKind::Cylinder, {0, 3.3f, 0.75f}, {0.3f, 2.2f, 0.3f}, coat);
    MakeShape(e, animal, "Head", fs::MeshKind::Box, {0, 4.45f, 0.9f}, {0.3f, 0.3f, 0.6f}, coat);
    // The back of the giraffe is at 2.0 + 0.4 = 2.4 m. The patches are 0.02 m thick and centred at
    // 2.41, so they lie on it instead of sharing its plane.
    for (float z : {-0.3f, 0.3f})
      MakeShape(e, animal, "Patch", fs::MeshKind::Box, {0, 2.41f, z}, {0.6f, 0.02f, 0.4f}, {0.55f, 0.35f, 0.15f, 1});
  } else {
    const fs::Color fur{0.4f, 0.28f, 0.18f, 1};
    legs(0.3f, 0.55f, -0.55f, 0.5f, 0.25f, fur);
    MakeShape(e, animal, "Body", fs::MeshKind::Box, {0, 0.9f, 0}, {0.9f, 0.9f, 1.6f}, fur);
    MakeShape(e, animal, "Head", fs::MeshKind::Sphere, {0, 1.3f, 0.95f}, {0.6f, 0.6f, 0.6f}, fur);
    for (float x : {-0.2f, 0.2f})
      MakeShape(e, animal, "Ear", fs::MeshKind::Sphere, {x, 1.62f, 0.9f}, {0.18f, 0.18f, 0.1f}, fur);
  }
}

// Builds a trigger holder for each animal with two hidden children, the animal and its call, and
// hands both to the SoundAnimal_VX rule. The holder is placed at the middle of the trigger box, so
// the collider needs no offset of its own.
void BuildAnimals(fs::Engine& e, fs::SceneObject root, const GameData& data, const Level& level) {
  int index = 0;
  for (const Animal& animal : level.props.animals) {
    fs::SceneObject holder = e.CreateObject(Numbered("Animal", ++index), root);
    holder.SetPosition(animal.trigger.Centre());
    auto* trigger = holder.AddComponent<fs::Collider>();
    trigger->isTrigger = true;
    trigger->size = animal.trigger.size;
    auto* rule = holder.AddComponent<SoundAnimal_VX>();
    // The field and object are called Bear for every kind of animal. The pose is set after
    // parenting and comes from the level, so the animal can stand away from the trigger's middle.
    rule->Bear = e.CreateObject("Bear", holder);
    rule->Bear.SetPosition(animal.pose.position);
    rule->Bear.SetRotation(animal.pose.Rotation());
    // An unlisted kind uses the bear's model here, the bear's shapes in AnimalModel and the bear's
    // sound below. A new kind must be added in all three places, or its look and its call will not
    // match.
    const bool known = animal.kind == "deer" || animal.kind == "elephant" || animal.kind == "giraffe";
    if (const fs::Model* model = data.Model(known ? animal.kind : std::string("bear")))
      InstantiateModel(e, rule->Bear, *model);
    else
      AnimalModel(e, rule->Bear, animal.kind);
    rule->Bear.SetActive(false);
    // Its call sounds when the rule shows this object.
    rule->sound = e.CreateObject("sound", holder);
    auto* call = rule->sound.AddComponent<fs::AudioSource>();
    const std::string kind = animal.kind == "deer" || animal.kind == "elephant" || animal.kind == "giraffe"
                                 ? animal.kind
                                 : std::string("bear");
    call->clip = std::make_shared<fs::AudioClipAsset>(fs::AudioClipAsset{"sound", "animal_" + kind, 1.4f});
    // The source is set to play on waking and its object is then switched off, so activating the
    // object is what starts the call.
    call->playOnAwake = true;
    rule->sound.SetActive(false);
  }
}

// Builds each wash in the holder's own frame, with the lane along z. The walls are 0.5 m thick and
// centred 0.25 m outside half the width, so the full widthM stays free between them: a 4 m wash
// has its walls from 2.0 to 2.5 on each side, and the 5 m roof covers both.
void BuildCarWashes(fs::Engine& e, fs::SceneObject root, const Level& level) {
  int index = 0;
  for (const CarWash& wash : level.props.carWashes) {
    fs::SceneObject holder = e.CreateObject(Numbered("CarWash", ++index), root);
    holder.SetPosition(wash.pose.position);
    holder.SetRotation(wash.pose.Rotation());
    const float halfWidth = wash.widthM / 2;
    for (float side : {-1.0f, 1.0f})
      MakeSolid(e, holder, side < 0 ? "WallL" : "WallR", {side * (halfWidth + 0.25f), wash.heightM / 2, 0},
                {0.5f, wash.heightM, wash.lengthM}, {0.75f, 0.78f, 0.85f, 1});
    MakeShape(e, holder, "Roof", fs::MeshKind::Box, {0, wash.heightM + 0.2f, 0},
              {wash.widthM + 1.0f, 0.4f, wash.lengthM}, {0.3f, 0.45f, 0.8f, 1});
    // Side rollers: an animation that rests, then scrubs, and again; the
    // scrubbing state carries the hook that lets the upper roller follow.
    fs::SceneObject rollers = e.CreateObject("SideRollers", holder);
    // The rollers are placed inside the walls. With a width of 4 m each is centred at 1.6 and is
    // 0.7 across, so it fills 1.25 to 1.95, nearly touching the wall and leaving 2.5 m between the
    // pair. They share one parent, which carries the animator.
    for (float side : {-1.0f, 1.0f})
      MakeShape(e, rollers, side < 0 ? "RollerL" : "RollerR", fs::MeshKind::Cylinder,
                {side * (halfWidth - 0.4f), wash.heightM / 2, 0}, {0.7f, wash.heightM * 0.8f, 0.7f},
                {0.2f, 0.6f, 0.95f, 1});
    auto* animator = rollers.AddComponent<fs::Animator>();
    // Each state names the other as its successor, so the cycle runs on without a parameter: 4
    // seconds of rest, then 6 of scrubbing.
    animator->AddState({"Rest", 4.0f, "Scrub", {}});
    animator->AddState({"Scrub", 6.0f, "Rest", {std::make_shared<carWashSideRollerBehavior>()}});
    fs::SceneObject caster = e.CreateObject("RayCaster", holder);
    // Here the position is set on the object itself and not through MakeShape, so the holder's
    // place and rotation have to be worked in by hand.
    caster.SetPosition(holder.Position() + holder.Rotation().Rotate(fs::Vec3{0, wash.heightM - 0.3f, 0}));
    caster.SetRotation(holder.Rotation() * fs::Quat::Euler({90, 0, 0}));  // facing down
    auto* upper = caster.AddComponent<UpperRollerRayCAsting>();
    upper->direction = {0, -1, 0};
    // A cylinder stands along y, so its height is given as the roller's length and the quarter
    // turn about z below lays it across the lane. For a 4 m wash it is 3.6 m long and clears each
    // wall by 0.2 m. It starts at the same height as the caster.
    upper->upperRoller = MakeShape(e, holder, "upperRoller", fs::MeshKind::Cylinder, {0, wash.heightM - 0.3f, 0},
                                   {0.6f, wash.widthM - 0.4f, 0.6f}, {0.2f, 0.6f, 0.95f, 1});
    upper->upperRoller.SetRotation(holder.Rotation() * fs::Quat::Euler({0, 0, 90}));
    upper->upperRollerPrevPosition = e.CreateObject("upperRollerPrevPosition", holder);
  }
}

// The zone is the trigger the bus enters, while the barrier is its child with a pose of its own,
// so the trigger can lie ahead of the arm. The animator goes on the barrier whether DressGate
// supplied the model or the plain post and arm were drawn.
void BuildGates(fs::Engine& e, fs::SceneObject root, const GameData& data, const Level& level) {
  int index = 0;
  for (const Gate& gate : level.props.gates) {
    fs::SceneObject zone = MakeZone(e, root, Numbered("Gate", ++index), "Gate", gate.trigger);
    fs::SceneObject barrier = e.CreateObject("Barrier", zone);
    barrier.SetPosition(gate.pose.position);
    barrier.SetRotation(gate.pose.Rotation());
    if (!DressGate(e, barrier, data, gate.widthM)) {
      MakeShape(e, barrier, "Post", fs::MeshKind::Box, {-gate.widthM / 2 - 0.3f, 0.6f, 0}, {0.4f, 1.2f, 0.4f},
                {0.3f, 0.3f, 0.3f, 1});
      MakeShape(e, barrier, "Arm", fs::MeshKind::Box, {0, 1.0f, 0}, {gate.widthM, 0.15f, 0.15f},
                {0.9f, 0.15f, 0.1f, 1});
    }
    auto* animator = barrier.AddComponent<fs::Animator>();
    animator->AddState({"Closed", 0, "", {}});
    animator->AddState({"Open", 0, "", {}});
    // Opening and closing have separate parameters, unlike the zoo door, which uses one flag in
    // both directions.
    animator->AddTransition({"", "Open", "GateOpen", true});
    animator->AddTransition({"", "Closed", "GateClose", true});
  }
}

// The door at the end point: the Zoo object, whose first child carries the
// door's animation. A level without one gets a bare door nobody opens.
void BuildZoo(PlayBuild& b, fs::SceneObject root, const Level* level) {
  fs::Engine& e = b.engine;
  // Without a level there is no root to hang the object on, so it goes under the world. It is made
  // in both cases, so that b.zoo refers to an object with a door.
  b.zoo = e.CreateObject("Zoo", root.IsAlive() ? root : b.world);
  fs::SceneObject door = e.CreateObject("Door", b.zoo);
  auto* animator = door.AddComponent<fs::Animator>();
  animator->AddState({"Shut", 0, "", {}});
  animator->AddState({"Open", 0, "", {}});
  // One flag drives both directions: true opens a shut door and false shuts an open one.
  animator->AddTransition({"Shut", "Open", "isDoorOpen", true});
  animator->AddTransition({"Open", "Shut", "isDoorOpen", false});
  // The door already has its animator at this point; what is skipped is its place, its panel and
  // its trigger zone.
  if (!level || !level->props.zoo) return;
  const ZooGate& zoo = *level->props.zoo;
  door.SetPosition(zoo.door.position);
  MakeShape(e, door, "Panel", fs::MeshKind::Box, {0, zoo.door.size.y / 2, 0}, zoo.door.size, {0.45f, 0.3f, 0.2f, 1},
            zoo.door.yawDegrees);
  MakeZone(e, root, "EndPointGateTrigger", "EndPointGateTrigger", zoo.trigger);
}

// Fills the root of the selected level. BuildLevels must have run its loop first, because this
// indexes passengerGroups and endMarkers by level, and the root must carry the CheckPointHandling
// that BuildRoots adds. The split between scenery and root matters: whatever goes under root stays
// hidden until the root is shown.
void BuildContent(PlayBuild& b, fs::SceneObject root, const Level& level) {
  fs::Engine& e = b.engine;
  const bool raised = b.mode == prefs::kModeImpossible;
  // The tracks hang over a valley: its floor lies under the fail zones.
  // The ground's top lies a little under the road's, so the two never
  // share a plane (they would flicker through each other at any distance).
  const float groundTop = raised ? level.area.position.y + 1.0f : -kGroundUnderRoadM;
  // Ground, roads and houses belong to the mode's environment, which is
  // shown from the level's start (its intro cutscene included); the level
  // root, shown at the countdown, keeps the zones, cones and props.
  fs::SceneObject env = raised ? b.handler->IMPENV : b.handler->ENV;
  // If the mode has no live environment object, the scenery hangs under the level root and appears
  // together with the zones.
  fs::SceneObject scenery = env.IsAlive() ? e.CreateObject("LevelScenery", env) : root;
  b.scenery = scenery;
  // The slab is 1 m thick and centred half a metre below groundTop, which puts its upper face at
  // that height: for the flat modes the centre is at -0.56 and the top at -0.06.
  fs::SceneObject ground =
      MakeSolid(e, scenery, "Ground", {level.area.position.x, groundTop - 0.5f, level.area.position.z},
                {level.area.size.x, 1.0f, level.area.size.z}, raised ? fs::Color{0.3f, 0.35f, 0.3f, 1} : kGrass,
                level.area.yawDegrees);
  ground.GetComponent<fs::MeshRenderer>()->material->surface = fs::SurfaceKind::Grass;
  if (raised && HasStreetModels(b.data)) DressValley(e, scenery, level, ground, groundTop);
  if (b.mode == prefs::kModeParking) DressCarPark(e, scenery, level);
  // City streets get pavements, whose edge is the kerb.
  const bool streets = b.mode == prefs::kModeCity && HasStreetModels(b.data);
  BuildRoad(e, scenery, level, raised, !streets);
  if (streets) DressStreets(e, scenery, b.data, level);
  BuildEdges(e, root, level, groundTop);

  // Checkpoints are added in the order of the level's list, so CP1 is entry 0 of CheckPoints.
  auto* handling = root.GetComponent<CheckPointHandling>();
  int index = 0;
  for (const Box& box : level.checkpoints) {
    fs::SceneObject cp = MakeZone(e, root, Numbered("CP", ++index), "CP", box);
    MarkCheckpoint(e, cp, box);
    handling->CheckPoints.push_back(cp);
  }
  // Levels count from 1 and the lists from 0, so level 3 uses slot 2.
  const size_t slot = size_t(level.number - 1);  // checked by BuildLevels
  if (level.stop) {
    fs::SceneObject stop = MakeZone(e, root, "PickupPoint", "PickupPoint", level.stop->zone);
    // The waiting passengers are the stop's first child: boarding hides it.
    fs::SceneObject group = b.passengerGroups[slot];
    // This has to come before MarkZone adds the bay to the stop, or the group would no longer be
    // the first child and boarding would hide the wrong object.
    group.SetParent(stop, false);
    group.SetPosition(stop.Position());
    int n = 0;
    for (fs::Vec3 at : level.stop->passengers) {
      // The colour varies with the passenger's number: red steps through five values and blue
      // through four, so a combination returns after 20 passengers. Passenger 1 gets red 0.4 and
      // blue 0.7.
      fs::SceneObject passenger = MakeFigure(e, group, Numbered("Passenger", ++n), at,
                                             {0.3f + 0.1f * float(n % 5), 0.4f, 0.8f - 0.1f * float(n % 4), 1},
                                             b.data.Model("person"));
      WalkToTheBus(passenger, stop, n);
      auto* walk = passenger.AddComponent<fs::Animator>();
      walk->AddState({"Idle", 0, "", {}});
      walk->AddState({"Walk", 0, "", {}});
      walk->AddTransition({"Idle", "Walk", "Walk", true});
      walk->AddTransition({"Walk", "Idle", "Walk", false});
    }
    // The bay is painted on the road by the kerb, not a box round the bus.
    Box bay = level.stop->zone;
    // The bay is a copy, so flattening it leaves the trigger at its full height. MarkZone centres
    // the mark at half its height, 0.015 m above the foot of the zone, which lays it on the road.
    bay.size.y = 0.03f;
    MarkZone(e, stop, "Bay", bay, kStop);
    // When DressStop returns false, a plain shelter stands beside the bay on its +x side, turned
    // with the zone. For a zone 4 m wide its centre is 3.5 m out and its near face 2.9, which
    // leaves 0.9 m between it and the bay.
    if (!DressStop(e, root, b.data, level, *level.stop))
      MakeShape(e, root, "Shelter", fs::MeshKind::Box,
              level.stop->zone.position + fs::Quat::Euler({0, level.stop->zone.yawDegrees, 0})
                                              .Rotate({level.stop->zone.size.x / 2 + 1.5f, 1.3f, 0}),
              {1.2f, 2.6f, 4.0f}, {0.5f, 0.65f, 0.8f, 1}, level.stop->zone.yawDegrees);
  }
  if (level.goal) {
    // The goal's tag comes from the level and serves as the object's name as well.
    fs::SceneObject goal = MakeZone(e, root, level.goal->tag, level.goal->tag, level.goal->zone);
    b.endObjects.push_back(MarkZone(e, goal, "GoalMarker", level.goal->zone, kGoal));
    // The marker was made empty in BuildLevels and gets its place and shape here. The cone hangs 5
    // m above the goal's transform and is turned upside down to point at it; a level without a
    // goal keeps an empty marker.
    fs::SceneObject marker = b.endMarkers[slot];
    marker.SetPosition(goal.Position() + fs::Vec3{0, 5, 0});
    MakeShape(e, marker, "Pointer", fs::MeshKind::Cone, {0, 0, 0}, {1.2f, 1.6f, 1.2f}, {0.2f, 0.95f, 0.3f, 1})
        .SetEulerAngles({180, 0, 0});
  }
  index = 0;
  // The count runs on across tags and does not restart for each one: two "png" zones followed by a
  // "Gate" zone become png1, png2 and Gate3.
  for (const Zone& zone : level.zones) MakeZone(e, root, Numbered(zone.tag, ++index), zone.tag, zone.box);
  BuildCones(e, root, level);
  BuildScenery(e, scenery, b.data, level);
  BuildArrows(b, root, level);
  BuildAnimals(e, root, b.data, level);
  BuildCarWashes(e, root, level);
  BuildGates(e, root, b.data, level);
}

// The roots of one mode, hidden until the controller shows the running one.
std::vector<fs::SceneObject> BuildRoots(PlayBuild& b, const char* field, int count) {
  fs::SceneObject holder = b.engine.CreateObject(field, b.world);
  std::vector<fs::SceneObject> roots;
  for (int n = 1; n <= count; ++n) {
    fs::SceneObject root = b.engine.CreateObject(Numbered("L", n), holder);
    root.AddComponent<CheckPointHandling>();
    root.SetActive(false);
    roots.push_back(root);
  }
  return roots;
}

// Makes one start pose per level, raised by the ride height in the same way as the zones, so that
// a bus placed there stands on its wheels.
std::vector<fs::SceneObject> BuildPoses(PlayBuild& b, const char* field, const LevelSet& set) {
  fs::SceneObject holder = b.engine.CreateObject(std::string(field) + "s", b.world);
  std::vector<fs::SceneObject> poses;
  for (const Level& level : set.levels) {
    fs::SceneObject pose = b.engine.CreateObject(Numbered(field, level.number), holder);
    pose.SetPosition(level.start.position + fs::Vec3{0, kRideHeightM, 0});
    pose.SetRotation(level.start.Rotation());
    poses.push_back(pose);
  }
  return poses;
}

}  // namespace

// Makes the roots and start poses of all three modes first, then the lists the buses index by
// level for the running mode, and last the content of the selected level. The order matters:
// BuildContent reads the roots, the passenger groups and the end markers made before it.
void BuildLevels(PlayBuild& b) {
  PlayerHandler_VX& h = *b.handler;
  h.LevelThings = BuildRoots(b, "LevelThings", int(b.data.city.levels.size()));
  h.ParkingThings = BuildRoots(b, "ParkingThings", int(b.data.parking.levels.size()));
  h.ImpossibleThings = BuildRoots(b, "ImpossibleThings", int(b.data.impossible.levels.size()));
  h.LevelPOS = BuildPoses(b, "LevelPOS", b.data.city);
  h.ParkingPOS = BuildPoses(b, "ParkingPOS", b.data.parking);
  // This mode has a single start pose shared by its levels, not a list; without one in the data a
  // default Pose is used.
  h.ImpossiblePOS = b.engine.CreateObject("ImpossiblePOS", b.world);
  const Pose shared = b.data.impossible.sharedStart.value_or(Pose{});
  h.ImpossiblePOS.SetPosition(shared.position + fs::Vec3{0, kRideHeightM, 0});
  h.ImpossiblePOS.SetRotation(shared.Rotation());

  const LevelSet* set = b.data.ForMode(b.mode);
  // With no level to play, the zoo object is still made, and the per-level lists are left as they
  // are.
  if (!set || !b.level) {
    BuildZoo(b, {}, nullptr);
    return;
  }
  const std::vector<fs::SceneObject>& roots =
      b.mode == prefs::kModeCity ? h.LevelThings : b.mode == prefs::kModeParking ? h.ParkingThings : h.ImpossibleThings;
  // What the buses index by level of this mode: a slot for every level.
  fs::SceneObject cutscenes = b.engine.CreateObject("EndCutscenes", b.world);
  // Each pass adds one entry to each of the five lists, including for levels without a stop or
  // goal, so that one slot number fits them all. Skipping a push for some level would shift the
  // later levels onto the wrong entries. The lists must be empty when this starts.
  for (size_t i = 0; i < set->levels.size() && i < roots.size(); ++i) {
    const Level& level = set->levels[i];
    fs::SceneObject root = roots[i];
    b.endMarkers.push_back(b.engine.CreateObject(Numbered("ENDP", level.number), root));
    fs::SceneObject cutscene = b.engine.CreateObject(Numbered("End_CutScene", level.number), cutscenes);
    cutscene.SetActive(false);
    // The camera is switched on inside a cutscene that is off, so it takes effect when the
    // cutscene itself is activated.
    MakeShotCamera(b.engine, cutscene, "Camera", ClearShot(level, level.endCutscene.camera)).SetActive(true);
    b.endCutscenes.push_back(cutscene);
    b.endCutsceneSeconds.push_back(level.endCutscene.seconds);
    fs::SceneObject group = b.engine.CreateObject(Numbered("PassngrsStudent", level.number), root);
    group.AddComponent<fs::Animator>()->SetEnabled(false);  // the stop turns it on
    b.passengerGroups.push_back(group);
    // A level without a stop gets zero seconds instead of no entry.
    b.walkSeconds.push_back(level.stop ? level.stop->passengerWalkSeconds : 0.0f);
  }
  const size_t slot = size_t(b.levelNumber - 1);  // ReadChoice found the level: 1..count
  // A level number of 0 would wrap to a huge slot in the unsigned subtraction, and this test
  // catches that as well as a number past the end.
  if (slot >= roots.size() || slot >= b.passengerGroups.size()) return;
  fs::SceneObject root = roots[slot];
  BuildContent(b, root, *b.level);
  BuildZoo(b, root, b.level);
}

}  // namespace scenes::play
