// The town drawn from models in a city level built from the shipped data:
// houses keep their colliders and wear a model that fills them and faces the
// street; paint lies on the asphalt and pavements beside it; the dressing
// adds nothing the bus can touch.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/physics_components.h"
#include "platform/engine/render_components.h"
#include "scenes/people_motion.h"
#include "support/play_world.h"

namespace {

using fs::testing::Data;
using fs::testing::PlayWorld;

const scenes::Level& CityLevel(int number) { return *Data().city.Find(number); }

// World positions of every vertex drawn under `root`.
std::vector<fs::Vec3> DrawnVertices(fs::SceneObject root) {
  std::vector<fs::Vec3> out;
  for (fs::MeshRenderer* r : root.GetComponentsInChildren<fs::MeshRenderer>(true)) {
    if (!r->model) continue;
    const fs::Mat4 m = r->Object().WorldMatrix();
    for (const fs::MeshVertex& v : r->model->vertices) {
      const fs::Vec3 p = v.position;
      out.push_back({m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
                     m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
                     m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]});
    }
  }
  return out;
}

TEST(TownDressing, HousesKeepTheirCollidersAndWearAModelThatFillsThemAndFacesTheStreet) {
  PlayWorld world(1, 3);
  const scenes::Level& level = CityLevel(3);
  int index = 0, houses = 0, facing = 0;
  for (const scenes::Scenery& item : level.props.scenery) {
    ++index;
    if (item.kind != "house") continue;
    ++houses;
    SCOPED_TRACE("house" + std::to_string(index));
    fs::SceneObject house = world.Find("house" + std::to_string(index));
    ASSERT_TRUE(house.IsAlive());
    EXPECT_NE(house.GetComponent<fs::Collider>(), nullptr) << "the bus must still hit the house";
    EXPECT_EQ(house.GetComponent<fs::MeshRenderer>(), nullptr) << "still drawn as a plain box";
    ASSERT_FALSE(house.Children().empty());
    fs::SceneObject model = house.Children().front();
    // Coloured per house: the walls' tint is not the model's white.
    fs::SceneObject walls = house.FindDeep("Walls");
    ASSERT_TRUE(walls.IsAlive());
    EXPECT_LT(walls.GetComponent<fs::MeshRenderer>()->material->color.b, 0.99f);

    // Every drawn vertex within the box (roofs may overhang a little), and
    // the model reaching the box's top and sides.
    const std::vector<fs::Vec3> drawn = DrawnVertices(model);
    ASSERT_FALSE(drawn.empty());
    float top = 0;
    for (fs::Vec3 p : drawn) {
      EXPECT_TRUE(item.box.ContainsXZ(p, -0.6f)) << p.x << "," << p.z;
      top = std::max(top, p.y);
    }
    EXPECT_NEAR(top, item.box.position.y + item.box.size.y, 0.05f);

    // The front (the model's +z) looks towards the nearest street.
    const fs::Vec3 front = model.Rotation().Rotate(fs::Vec3::Forward());
    float best = 1e9f;
    fs::Vec3 toRoad;
    for (const scenes::RoadSegment& s : level.road) {
      const float d = s.OutsideBy(item.box.position);
      if (d < best) {
        best = d;
        const fs::Vec3 axis = fs::Normalize(fs::Vec3{s.to.x - s.from.x, 0, s.to.z - s.from.z});
        const fs::Vec3 rel{item.box.position.x - s.from.x, 0, item.box.position.z - s.from.z};
        toRoad = axis * fs::Dot(rel, axis) - rel;
      }
    }
    facing += fs::Dot(fs::Normalize(toRoad), front) > 0.7f;
  }
  EXPECT_GT(houses, 10);
  // Corner houses may face either street; nearly all face theirs.
  EXPECT_GE(facing, houses * 9 / 10);
}

TEST(TownDressing, PaintLiesOnTheAsphaltAndPavementsBesideIt) {
  PlayWorld world(1, 3);
  const scenes::Level& level = CityLevel(3);
  auto roadTop = [&](fs::Vec3 p) {
    for (const scenes::RoadSegment& s : level.road)
      if (s.OutsideBy(p) <= 0) return s.HeightAt(p);
    return -1000.0f;
  };
  const std::vector<fs::Vec3> paint = DrawnVertices(world.Find("LaneMarkings"));
  ASSERT_GT(paint.size(), 100u);
  for (fs::Vec3 p : paint) {
    ASSERT_TRUE(level.OnRoad(p)) << "paint off the road at " << p.x << "," << p.z;
    const float above = p.y - roadTop(p);
    ASSERT_GT(above, 0.005f) << "paint under or in the asphalt";
    ASSERT_LT(above, 0.05f) << "paint floating over the road";
  }
  const std::vector<fs::Vec3> pavements = DrawnVertices(world.Find("Pavements"));
  ASSERT_GT(pavements.size(), 100u);
  for (fs::Vec3 p : pavements)
    for (const scenes::RoadSegment& s : level.road)
      ASSERT_GT(s.OutsideBy(p), -0.01f) << "pavement on the road at " << p.x << "," << p.z;
  // A zebra crossing by the stop: paint across the road ahead of it.
  const fs::Vec3 stop = level.stop->zone.position;
  int nearStop = 0;
  for (fs::Vec3 p : paint) nearStop += std::hypot(p.x - stop.x, p.z - stop.z) < 12.0f;
  EXPECT_GT(nearStop, 20) << "no crossing by the stop";
}

TEST(TownDressing, AddsNothingTheBusCanTouch) {
  PlayWorld world(1, 3);
  int dressed = 0;
  fs::SceneObject env = world.Find("LevelScenery");
  ASSERT_TRUE(env.IsAlive());
  for (fs::SceneObject o : env.Children()) {
    const std::string name(o.Name());
    const bool dressing = name.rfind("StreetLamp", 0) == 0 || name.rfind("Fence", 0) == 0 ||
                          name == "Pavements" || name == "LaneMarkings" || name.find("Model") != std::string::npos;
    if (!dressing) continue;
    ++dressed;
    EXPECT_TRUE(o.GetComponentsInChildren<fs::Collider>(true).empty()) << name;
    EXPECT_TRUE(o.GetComponentsInChildren<fs::PhysicsBody>(true).empty()) << name;
  }
  EXPECT_GT(dressed, 50);
  fs::SceneObject shelter = world.Find("Shelter");
  ASSERT_TRUE(shelter.IsAlive());
  EXPECT_TRUE(shelter.GetComponentsInChildren<fs::Collider>(true).empty());
  // The shelter stands off the road, beside the stop.
  EXPECT_FALSE(CityLevel(3).OnRoad(shelter.Position()));
  EXPECT_LT(fs::Distance(shelter.Position(), CityLevel(3).stop->zone.position), 12.0f);
}

}  // namespace

namespace {

// The drawn model under a scenery solid: its first child, a model root
// whose meshes come from the model files.
bool DrawnByModel(fs::SceneObject solid) {
  if (!solid.IsAlive() || solid.GetComponent<fs::MeshRenderer>() || solid.Children().empty()) return false;
  for (fs::MeshRenderer* r : solid.Children().front().GetComponentsInChildren<fs::MeshRenderer>(true))
    if (r->model) return true;
  return false;
}

TEST(TownDressing, TracksHaveGuardRailsSupportsAndWaterThatMoves) {
  PlayWorld world(3, 8);
  const scenes::Level& level = *Data().impossible.Find(8);
  int index = 0, rails = 0, supports = 0;
  for (const scenes::Scenery& item : level.props.scenery) {
    ++index;
    fs::SceneObject solid = world.Find(item.kind + std::to_string(index));
    if (item.kind != "rail" && item.kind != "pillar") continue;
    EXPECT_NE(solid.GetComponent<fs::Collider>(), nullptr) << solid.Name();
    EXPECT_TRUE(DrawnByModel(solid)) << solid.Name();
    (item.kind == "rail" ? rails : supports) += 1;
  }
  EXPECT_GT(rails, 0);
  EXPECT_GT(supports, 0);
  fs::SceneObject waves = world.Find("Waves");
  ASSERT_TRUE(waves.IsAlive());
  const fs::Vec3 before = waves.LocalPosition();
  world.f.Simulate(1.0);
  EXPECT_GT(fs::Distance(waves.LocalPosition(), before), 0.05f) << "the water stands still";
}

TEST(TownDressing, CarParksPaintTheirBaysAndTheGoal) {
  PlayWorld world(2, 3);
  const scenes::Level& level = *Data().parking.Find(3);
  const std::vector<fs::Vec3> paint = DrawnVertices(world.Find("BayLines"));
  ASSERT_FALSE(paint.empty());
  // Lines beside the goal's bay and beside every parked car.
  auto near = [&](const scenes::Box& box) {
    int n = 0;
    for (fs::Vec3 p : paint) n += box.ContainsXZ(p, -1.0f);
    return n;
  };
  ASSERT_TRUE(level.goal.has_value());
  EXPECT_GE(near(level.goal->zone), 8);
  for (const scenes::Scenery& item : level.props.scenery) {
    if (item.kind == "car") {
      EXPECT_GE(near(item.box), 8) << item.box.position.x << "," << item.box.position.z;
    }
  }
}

TEST(TownDressing, PassengersAndAnimalsAreDrawnFromTheirModels) {
  PlayWorld world(1, 3);
  fs::SceneObject passenger = world.Find("Passenger1");
  ASSERT_TRUE(passenger.IsAlive());
  for (const char* part : {"Shirt", "Head", "LegL", "LegR", "ArmL", "ArmR"})
    EXPECT_TRUE(passenger.FindDeep(part).IsAlive()) << part;
  EXPECT_NE(passenger.GetComponent<scenes::PersonWalk>(), nullptr);
  // City level 3's animal is a bear, drawn by the bear's model.
  fs::SceneObject bear = world.Find("Bear");
  ASSERT_TRUE(bear.IsAlive());
  ASSERT_FALSE(bear.Children().empty());
  EXPECT_EQ(bear.Children().front().Name(), "Bear");
  EXPECT_FALSE(bear.GetComponentsInChildren<fs::MeshRenderer>(true).empty());
}

}  // namespace
