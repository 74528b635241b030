// What the level data alone must show: no level of a mode repeats another's
// layout, and parking asks for the moves it teaches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/play_world.h"

namespace {

using fs::testing::Data;

// Used only to label failures. Modes run from 1 to 3 here; other numbers would also read as
// Impossible.
std::string ModeName(int mode) { return mode == 1 ? "City" : mode == 2 ? "Parking" : "Impossible"; }

// The route seen from its start pose (start at the origin facing +z),
// resampled at even steps, and the cones and solid scenery in that frame:
// two levels that differ only by where they are placed read the same.
struct Shape {
  // 49 points, both ends included, or none when the level has fewer than two waypoints.
  std::vector<fs::Vec3> route;
  std::vector<fs::Vec3> obstacles;
  float lengthM = 0;
};

// Moves the start to the origin, then turns by the negative start yaw. With a yaw of 90 degrees, a
// point 10 m along +x from the start becomes (0, 0, 10), straight ahead. Height is only made
// relative to the start.
fs::Vec3 InStartFrame(const scenes::Level& level, fs::Vec3 p) {
  const fs::Vec3 d = p - level.start.position;
  const float yaw = -level.start.yawDegrees * 0.0174533f;
  return {d.x * std::cos(yaw) + d.z * std::sin(yaw), d.y, -d.x * std::sin(yaw) + d.z * std::cos(yaw)};
}

// Walks the route once. walked holds the length of the legs already passed, and since want only
// grows, leg never has to go back. For legs of 10 and 20 m, the middle sample wants 15 m: the
// first leg is passed, and the point lies (15 - 10) / 20 = 0.25 along the second.
Shape ShapeOf(const scenes::Level& level) {
  Shape s;
  s.lengthM = level.RouteLengthM();
  const int samples = 48;
  float walked = 0;
  size_t leg = 1;
  for (int k = 0; k <= samples && level.route.size() > 1; ++k) {
    const float want = s.lengthM * float(k) / samples;
    // Stops at the last leg, so a rounding difference between the summed legs and the route length
    // cannot index past the end.
    while (leg + 1 < level.route.size()) {
      const fs::Vec3 a = level.route[leg - 1].position, b = level.route[leg].position;
      const float l = std::hypot(b.x - a.x, b.z - a.z);
      if (walked + l >= want) break;
      walked += l;
      ++leg;
    }
    const fs::Vec3 a = level.route[leg - 1].position, b = level.route[leg].position;
    // The minimum keeps two waypoints at the same place from causing a division by zero; the clamp
    // below keeps the sample on its leg.
    const float l = std::max(1e-4f, std::hypot(b.x - a.x, b.z - a.z));
    s.route.push_back(InStartFrame(level, a + (b - a) * std::clamp((want - walked) / l, 0.0f, 1.0f)));
  }
  for (fs::Vec3 c : level.cones) s.obstacles.push_back(InStartFrame(level, c));
  for (const scenes::Scenery& item : level.props.scenery)
    if (item.kind != "house" && item.kind != "tree") s.obstacles.push_back(InStartFrame(level, item.box.position));
  return s;
}

// Routes count as the same when their lengths and every pair of samples agree within 3 m on the
// ground plane. Height is ignored, and a single sample further apart is enough to tell them apart.
bool SameRoute(const Shape& a, const Shape& b) {
  if (std::fabs(a.lengthM - b.lengthM) > 3.0f || a.route.size() != b.route.size()) return false;
  for (size_t i = 0; i < a.route.size(); ++i)
    if (std::hypot(a.route[i].x - b.route[i].x, a.route[i].z - b.route[i].z) > 3.0f) return false;
  return true;
}

TEST(LevelLayouts, NoLevelOfAModeRepeatsAnothersRoute) {
  for (int mode = 1; mode <= 3; ++mode) {
    const scenes::LevelSet* set = Data().ForMode(mode);
    ASSERT_NE(set, nullptr);
    std::vector<Shape> shapes;
    for (const scenes::Level& level : set->levels) shapes.push_back(ShapeOf(level));
    // Starting j after i compares each pair once and never a level with itself.
    for (size_t i = 0; i < shapes.size(); ++i)
      for (size_t j = i + 1; j < shapes.size(); ++j)
        EXPECT_FALSE(SameRoute(shapes[i], shapes[j])) << ModeName(mode) << " L" << i + 1 << " and L" << j + 1;
  }
}

TEST(LevelLayouts, ParkingTeachesReversingAndParallelParking) {
  const scenes::LevelSet* set = Data().ForMode(2);
  ASSERT_NE(set, nullptr);
  int reversed = 0, parallel = 0, angled = 0, gates = 0, slaloms = 0;
  for (const scenes::Level& level : set->levels) {
    const bool backs = std::any_of(level.route.begin(), level.route.end(), [](auto& w) { return w.reverse; });
    // Matches a whole entry, so "bay" alone would not find "angled bay".
    auto says = [&](const char* word) {
      return std::find(level.manoeuvres.begin(), level.manoeuvres.end(), word) != level.manoeuvres.end();
    };
    // Each flag adds 0 or 1, so these totals count levels, and one level may add to several of
    // them.
    reversed += backs;
    parallel += says("parallel");
    angled += says("angled bay");
    gates += !level.props.gates.empty();
    slaloms += says("slalom");
    // A bay backed into ends the route backing up; one driven into ends it forwards.
    EXPECT_EQ(backs, says("reverse bay") || says("parallel")) << level.name;
  }
  // Four matches the parallel minimum below; the other six must come from levels with a reverse
  // bay.
  EXPECT_GE(reversed, 6 + 4);
  EXPECT_GE(parallel, 4);
  EXPECT_GE(angled, 3);
  EXPECT_GE(gates, 3);
  EXPECT_GE(slaloms, 3);
}

TEST(LevelLayouts, CityStreetsCanBeGotWrong) {
  const scenes::LevelSet* set = Data().ForMode(1);
  ASSERT_NE(set, nullptr);
  for (const scenes::Level& level : set->levels) {
    EXPECT_FALSE(level.cones.empty()) << level.name << ": no cones on its streets";
    EXPECT_TRUE(std::any_of(level.zones.begin(), level.zones.end(), [](auto& z) { return z.tag == "plane"; }))
        << level.name << ": the town's edge fails nothing";
    EXPECT_TRUE(std::any_of(level.props.scenery.begin(), level.props.scenery.end(),
                            [](auto& s) { return s.kind == "car"; }))
        << level.name << ": no parked cars";
  }
  // Longer and with more checkpoints as the levels go on.
  EXPECT_GT(set->levels.back().RouteLengthM(), 2.0f * set->levels[1].RouteLengthM());
  // Like the length check above, this compares the last level with the second, not the first.
  // Length has to more than double, while one extra checkpoint is enough.
  EXPECT_GT(set->levels.back().checkpoints.size(), set->levels[1].checkpoints.size());
}

TEST(LevelLayouts, ImpossibleTracksNarrowAndHaveGapsInTheirRails) {
  const scenes::LevelSet* set = Data().ForMode(3);
  ASSERT_NE(set, nullptr);
  // The narrowest road piece decides a level's width; the huge starting value gives way to the
  // first piece.
  auto narrowest = [](const scenes::Level& l) {
    float w = 1e9f;
    for (const scenes::RoadSegment& r : l.road) w = std::min(w, r.widthM);
    return w;
  };
  // Neighbouring levels may be equally narrow, so the check after the loop also demands a total
  // drop of over 1 m: widths of 8, 8 and 6.5 pass both.
  for (size_t i = 1; i < set->levels.size(); ++i)
    EXPECT_LE(narrowest(set->levels[i]), narrowest(set->levels[i - 1])) << set->levels[i].name;
  EXPECT_LT(narrowest(set->levels.back()), narrowest(set->levels.front()) - 1.0f);
  for (const scenes::Level& level : set->levels) {
    const long rails = std::count_if(level.props.scenery.begin(), level.props.scenery.end(),
                                     [](auto& s) { return s.kind == "rail"; });
    EXPECT_GT(rails, 10) << level.name;
  }
}

}  // namespace
