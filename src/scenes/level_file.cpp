// Reading and checking one mode's level file (assets/levels/*.json).

#include <algorithm>
#include <cmath>
#include <set>

#include "scenes/data_reader.h"

namespace scenes::detail {
namespace {

// Key names of the per-level values by mode, as the level controller names the
// arrays they fill.
struct ModeKeys {
  const char* description;
  const char* timeLimit;    // null: the mode runs no clock
  const char* introSeconds;  // null: the mode shares one intro
  // Read only when introSeconds is set, so the two are given or left null together.
  const char* introCamera;
  const char* start;         // null: the mode shares one start pose
};

// A null key tells ReadLevel to skip that value or take the shared one, so a mode's differences
// are settled here and not by further tests of the mode.
ModeKeys KeysFor(Mode mode) {
  switch (mode) {
    case Mode::City: return {"DescriptionLevels", "timeLevels", "CutSceneVX_T", "CUTSCENECAMLevels", "LevelPOS"};
    case Mode::Parking:
      return {"DescriptionParking", "timeLevelsP", "CutSceneVX_TP", "CUTSCENECAMParking", "ParkingPOS"};
    case Mode::Impossible: return {"ImPDescriptionLevels", nullptr, nullptr, nullptr, nullptr};
  }
  return {};
}

// The narrowest strip a bus (2.5 m wide) can be steered along with care.
constexpr float kMinRoadWidthM = 4.5f;
// Holds for the waypoints of the route as well as for the traffic lanes; 20 m/s is 72 km/h.
constexpr float kMaxSpeedMps = 20.0f;
constexpr float kStartToleranceM = 3.0f;
// From a bus's centre past its tail, with some room.
constexpr float kTailReachM = 6.0f;

// Limits per level, each well above what any level holds (the largest have
// about 240 scenery boxes, 155 route points and 160 cones) and well below what
// would stall the first frame or the physics: a level past one is refused
// with the usual message.
constexpr size_t kMaxCones = 1000;
constexpr size_t kMaxScenery = 2000;
// Also caps the lists of junctions, lanes, lane stops and turns in ReadTraffic.
constexpr size_t kMaxPropsOfAKind = 100;  // arrow groups, animals, car washes, gates
// Groups and arrows multiply: 100 groups of 100 still allow 10,000 arrows in a level.
constexpr int kMaxArrowsInGroup = 100;
constexpr size_t kMaxPassengers = 50;

// Keeps the order of the file, which matters for checkpoints: CheckRoute takes it as the order of
// passing.
std::vector<Box> ReadBoxes(const Node& list) {
  std::vector<Box> boxes;
  for (const Node& item : list.Items()) boxes.push_back(ReadBox(item));
  return boxes;
}

// Cars a lane may hold at once: a long street's worth.
constexpr int kMaxCarsInLane = 24;

// Reads junctions before lanes, because a lane's stop names its junction by index. A turn may name
// a lane further down the list, so its place on that lane is checked only after every lane has
// been read.
traffic::TrafficPlan ReadTraffic(const Node& node) {
  traffic::TrafficPlan plan;
  {
    const Node seed = node.Field("seed");
    const int value = seed.Integer();
    // Checked before the cast to unsigned, which would turn -1 into 4294967295.
    if (value < 0) seed.Fail("must not be negative");
    plan.seed = uint32_t(value);
  }
  for (const Node& n : node.Field("junctions").Items(kMaxPropsOfAKind)) {
    traffic::Junction j;
    j.position = n.Field("position").Vec3();
    j.yawDegrees = n.Field("yaw").Number();
    j.mainWidthM = n.Field("mainWidth").NumberAtLeast(kMinRoadWidthM);
    j.crossWidthM = n.Field("crossWidth").NumberAtLeast(kMinRoadWidthM);
    j.signals = n.Field("signals").Bool();
    // Timings are read only for a junction with signals; without them the plan's own defaults
    // stay. The greens and the amber must last some time, while all-red and the offset may be 0.
    if (j.signals) {
      j.timings.mainGreenSeconds = n.Field("mainGreen").Positive();
      j.timings.amberSeconds = n.Field("amber").Positive();
      j.timings.allRedSeconds = n.Field("allRed").NumberAtLeast(0);
      j.timings.crossGreenSeconds = n.Field("crossGreen").Positive();
      j.timings.offsetSeconds = n.Field("offset").NumberAtLeast(0);
    }
    n.Done();
    plan.junctions.push_back(j);
  }
  const Node lanes = node.Field("lanes");
  // Counted before the loop so that a turn can be checked against the whole list, including lanes
  // not yet read.
  const size_t laneCount = lanes.Items(kMaxPropsOfAKind).size();
  for (const Node& n : lanes.Items(kMaxPropsOfAKind)) {
    traffic::Lane lane;
    // A lane is given either as a `path` of points or, for a straight one, as `from` and `to`. If
    // `path` is there, the other two are not looked at.
    if (n.Has("path")) {
      const Node path = n.Field("path");
      for (const Node& p : path.Items()) lane.path.push_back(p.Vec3());
      if (lane.path.size() < 2) path.Fail("must hold at least two points");
    } else {
      lane.path = {n.Field("from").Vec3(), n.Field("to").Vec3()};
    }
    // Must come once the path is complete and before the checks below, which compare places along
    // the lane with its length.
    lane.Measure();
    // Written as a negation so that a length that is not a number fails too. The message points at
    // whichever form the file used.
    if (!(lane.LengthM() >= 5.0f)) n.FailAt(n.Has("path") ? "path" : "to", "must be at least 5 m long");
    const Node speed = n.Field("speed");
    lane.speedMps = speed.Positive();
    if (lane.speedMps > kMaxSpeedMps) speed.Fail("must be at most 20 m/s");
    // Takes the three nodes rather than their parent, because the place is called `at` in a
    // `stops` list and `stopAt` when written on the lane itself. Both forms so get the same
    // checks.
    auto readStop = [&](const Node& at, const Node& junction, const Node& axis) {
      traffic::LaneStop stop;
      stop.junction = junction.Integer();
      // The sign is tested first, since the cast to size_t would make a negative index huge. With
      // three junctions, 0 to 2 pass.
      if (stop.junction < 0 || size_t(stop.junction) >= plan.junctions.size())
        junction.Fail("must name one of the level's junctions (0.." + std::to_string(int(plan.junctions.size()) - 1) +
                      ")");
      const std::string axisName = axis.String();
      if (axisName != "main" && axisName != "cross") axis.Fail("must be 'main' or 'cross'");
      stop.axis = axisName == "main" ? traffic::Axis::Main : traffic::Axis::Cross;
      stop.atM = at.NumberAtLeast(0);
      if (stop.atM > lane.LengthM()) at.Fail("must lie on the lane");
      lane.stops.push_back(stop);
    };
    if (n.Has("stops")) {
      for (const Node& st : n.Field("stops").Items(kMaxPropsOfAKind)) {
        readStop(st.Field("at"), st.Field("junction"), st.Field("axis"));
        st.Done();
      }
    } else if (n.Has("junction") || n.Has("stopAt") || n.Has("axis")) {
      // The short form for a lane with a single stop. Any one of the three keys leads here, and
      // then all three are read.
      readStop(n.Field("stopAt"), n.Field("junction"), n.Field("axis"));
    }
    const Node cars = n.Field("cars");
    lane.cars = cars.Integer();
    if (lane.cars < 0 || lane.cars > kMaxCarsInLane) cars.Fail("must be 0.." + std::to_string(kMaxCarsInLane));
    if (n.Has("park")) {
      const Node park = n.Field("park");
      lane.parkAtM = park.NumberAtLeast(0);
      if (*lane.parkAtM > lane.LengthM()) park.Fail("must lie on the lane");
    }
    if (n.Has("placeFrom")) {
      const Node from = n.Field("placeFrom");
      lane.placeFromM = from.NumberAtLeast(0);
      if (lane.placeFromM > lane.LengthM()) from.Fail("must lie on the lane");
    }
    if (n.Has("turns"))
      for (const Node& turn : n.Field("turns").Items(kMaxPropsOfAKind)) {
        traffic::LaneTurn t;
        const Node to = turn.Field("lane");
        t.lane = to.Integer();
        // The lane being read is not in the plan yet, so plan.lanes.size() is its own index: while
        // the third lane is read it is 2, and a turn to lane 2 is refused as leading back to
        // itself.
        if (t.lane < 0 || size_t(t.lane) >= laneCount || size_t(t.lane) == plan.lanes.size())
          to.Fail("must name another of the level's lanes (0.." + std::to_string(int(laneCount) - 1) + ")");
        const Node at = turn.Field("at");
        t.atM = at.NumberAtLeast(0);
        if (t.atM > lane.LengthM()) at.Fail("must lie on the lane");
        // Only the lower bound can be checked here, as the lane it leads to may not be read yet;
        // the loop after the lanes checks the upper one.
        t.toAtM = turn.Field("toAt").NumberAtLeast(0);
        const Node every = turn.Field("every");
        t.everyNth = every.Integer();
        if (t.everyNth < 1 || t.everyNth > 100) every.Fail("must be 1..100");
        turn.Done();
        lane.turns.push_back(t);
      }
    n.Done();
    // Added last, because the check for a turn onto its own lane counts on the plan holding only
    // the earlier lanes.
    plan.lanes.push_back(lane);
  }
  // A turn's place on the lane it leads to must lie on that lane.
  for (size_t i = 0; i < plan.lanes.size(); ++i)
    for (size_t k = 0; k < plan.lanes[i].turns.size(); ++k)
      if (const traffic::LaneTurn& t = plan.lanes[i].turns[k]; t.toAtM > plan.lanes[size_t(t.lane)].LengthM())
        lanes.Items(kMaxPropsOfAKind)[i].Field("turns").Items(kMaxPropsOfAKind)[k].FailAt(
            "toAt", "must lie on the lane it turns into");
  node.Done();
  return plan;
}

// Each kind of prop is optional, and one that is absent leaves its list empty. The lists are
// capped one by one, not as a sum.
Props ReadProps(const Node& node) {
  Props p;
  if (node.Has("arrows"))
    for (const Node& n : node.Field("arrows").Items(kMaxPropsOfAKind)) {
      ArrowGroup g;
      g.pose = ReadPose(n.Field("pose"));
      const Node count = n.Field("count");
      g.count = count.Integer();
      if (g.count < 1) count.Fail("must be at least 1");
      if (g.count > kMaxArrowsInGroup) count.Fail("must be at most " + std::to_string(kMaxArrowsInGroup));
      g.spacingM = n.Field("spacing").Positive();
      // Absent means false; the test for the key has to come before the read.
      g.afterBoarding = n.Has("afterBoarding") && n.Field("afterBoarding").Bool();
      n.Done();
      p.arrows.push_back(g);
    }
  if (node.Has("animals"))
    for (const Node& n : node.Field("animals").Items(kMaxPropsOfAKind)) {
      // Values in braces are evaluated from left to right, so the fields are read in the order
      // written, which is also the member order of Animal.
      p.animals.push_back({n.Field("kind").NonEmptyString(), ReadPose(n.Field("pose")), ReadBox(n.Field("trigger"))});
      n.Done();
    }
  if (node.Has("carWashes"))
    for (const Node& n : node.Field("carWashes").Items(kMaxPropsOfAKind)) {
      p.carWashes.push_back({ReadPose(n.Field("pose")), n.Field("length").Positive(), n.Field("width").Positive(),
                             n.Field("height").Positive()});
      n.Done();
    }
  if (node.Has("gates"))
    for (const Node& n : node.Field("gates").Items(kMaxPropsOfAKind)) {
      p.gates.push_back({ReadPose(n.Field("pose")), n.Field("width").Positive(), ReadBox(n.Field("trigger"))});
      n.Done();
    }
  if (node.Has("zoo")) {
    const Node n = node.Field("zoo");
    p.zoo = ZooGate{ReadBox(n.Field("trigger")), ReadBox(n.Field("door"))};
    n.Done();
  }
  if (node.Has("scenery"))
    for (const Node& n : node.Field("scenery").Items(kMaxScenery)) {
      p.scenery.push_back({n.Field("kind").NonEmptyString(), ReadBox(n.Field("box"))});
      n.Done();
    }
  node.Done();
  return p;
}

// Position along the route as leg index + fraction, sampled about every metre.
// Returns the first progress at or after `from` whose point lies in the box's
// footprint, or a negative value when the route never enters it.
float FirstEntry(const std::vector<Waypoint>& route, const Box& box, float from) {
  // Starts at the leg that holds `from`: 2.4 begins with leg 2, from waypoint 2 to waypoint 3. A
  // negative `from` counts as 0.
  for (size_t i = static_cast<size_t>(std::max(0.0f, std::floor(from))); i + 1 < route.size(); ++i) {
    const fs::Vec3 a = route[i].position, b = route[i + 1].position;
    // A leg of 7.3 m gets 8 steps of about 0.91 m. Two waypoints on the same spot still get one
    // step, which avoids a division by zero below.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.z - a.z))));
    for (int k = 0; k <= steps; ++k) {
      const float progress = static_cast<float>(i) + static_cast<float>(k) / static_cast<float>(steps);
      // On leg 2 with 8 steps the samples stand at 2, 2.125, 2.25 and so on; with `from` 2.5 the
      // first four are passed over. A sample exactly at `from` counts, so overlapping boxes can
      // share one entry.
      if (progress < from) continue;
      if (box.ContainsXZ(fs::Lerp(a, b, static_cast<float>(k) / static_cast<float>(steps)))) return progress;
    }
  }
  return -1.0f;
}

// Checks that the route can be driven as the level asks: on the road, from the start, through the
// checkpoints in order, to the stop and the end. It compares parts of the level with each other,
// so it needs the level fully read; `node` serves only to place the messages.
void CheckRoute(const Level& level, const Node& node) {
  const Node routeNode = node.Field("route");
  const std::vector<Waypoint>& route = level.route;
  if (route.size() < 2) routeNode.Fail("must hold at least 2 waypoints");
  auto at = [&](size_t i) { return routeNode.Items()[i]; };
  for (size_t i = 0; i < route.size(); ++i) {
    // The area is tested in the ground plane only, while OnRoad also wants the waypoint within 1 m
    // of the road's height.
    if (!level.area.ContainsXZ(route[i].position)) at(i).Fail("lies outside the level's area");
    if (!level.OnRoad(route[i].position)) at(i).Fail("lies off the road");
  }
  // The distance includes height, so a route laid well above or below the start pose fails as
  // well.
  if (fs::Distance(route.front().position, level.start.position) > kStartToleranceM)
    at(0).Fail("must begin at the start pose");
  float progress = 0;
  for (size_t c = 0; c < level.checkpoints.size(); ++c) {
    const float entry = FirstEntry(route, level.checkpoints[c], progress);
    if (entry < 0)
      node.Field("checkpoints").Items()[c].Fail(c == 0 ? "the route does not pass through it"
                                                       : "the route does not pass through it after checkpoint " +
                                                             std::to_string(c));
    // The next search begins where this checkpoint was entered. If the first is met at 0.4 and the
    // second at 1.75, the third must be met at 1.75 or later; an earlier crossing does not count.
    progress = entry;
  }
  // Searched from the beginning of the route, so the stop may lie before, between or after the
  // checkpoints.
  if (level.stop && FirstEntry(route, level.stop->zone, 0) < 0) node.Field("stop").Fail("the route does not reach it");
  // One of the two is there: ReadLevel lets the goal be absent only on the level won at its stop,
  // and there it insists on the stop. When both are given, the goal ends the route.
  const Box& end = level.goal ? level.goal->zone : level.stop->zone;
  // Backing into a bay, the bus's tail meets the goal: the zone lies where
  // the tail stops, within the bus's length behind the centre's last point.
  const bool tailReaches = route.back().reverse && end.ContainsXZ(route.back().position, -kTailReachM);
  // The negative margin used for `tailReaches` widens the zone by 6 m on each side: a zone 12 m
  // long then reaches 12 m from its centre instead of 6. That allowance is for a last waypoint
  // reached in reverse; one reached forwards must lie in the zone itself.
  if (!end.ContainsXZ(route.back().position) && !tailReaches)
    routeNode.Fail(level.goal ? "must end inside the goal zone" : "must end inside the stop zone");
}

// Builds one level from its entry, checking each value as it is read, and leaves the checks across
// values to CheckRoute at the end. `set` is needed for the start pose that a mode shares, so that
// must be filled before the call.
Level ReadLevel(const Node& node, Mode mode, int number, const LevelSet& set) {
  const ModeKeys keys = KeysFor(mode);
  Level level;
  level.number = number;
  level.name = node.Field("name").NonEmptyString();
  level.description = node.Field(keys.description).NonEmptyString();
  // Left empty in a mode without a clock, which differs from a limit of 0: that would be refused.
  if (keys.timeLimit) level.timeLimitSeconds = node.Field(keys.timeLimit).Positive();
  if (node.Has("par")) level.parSeconds = node.Field("par").Positive();
  if (keys.introSeconds)
    level.intro = Cutscene{node.Field(keys.introSeconds).NumberAtLeast(0), ReadCamera(node.Field(keys.introCamera))};
  // The start key is null only for Mode::Impossible, and for that mode ReadLevelSet fills
  // sharedStart before it reads any level.
  level.start = keys.start ? ReadPose(node.Field(keys.start)) : *set.sharedStart;
  level.endCutscene = Cutscene{node.Field("CutSceneC").NumberAtLeast(0), ReadCamera(node.Field("End_CutScene"))};
  {
    const Node coins = node.Field("CollectCoins");
    level.collectCoins = coins.Integer();
    if (level.collectCoins < 0) coins.Fail("must not be negative");
  }
  level.area = ReadBox(node.Field("area"));
  {
    const Node road = node.Field("road");
    for (const Node& s : road.Items()) {
      RoadSegment seg{s.Field("from").Vec3(), s.Field("to").Vec3(), s.Field("width").NumberAtLeast(kMinRoadWidthM)};
      s.Done();
      level.road.push_back(seg);
    }
    if (level.road.empty()) road.Fail("must have at least one entry");
  }
  {
    const Node cps = node.Field("checkpoints");
    level.checkpoints = ReadBoxes(cps);
    if (level.checkpoints.empty()) cps.Fail("must have at least one entry");
  }
  // City level 5 is won at its stop, so it alone may have no goal.
  const bool wonAtStop = mode == Mode::City && number == 5;
  // Any level of any mode may have a stop, but only the one won there must.
  if (node.Has("stop")) {
    const Node n = node.Field("stop");
    Stop stop;
    stop.zone = ReadBox(n.Field("zone"));
    for (const Node& p : n.Field("passengers").Items(kMaxPassengers)) stop.passengers.push_back(p.Vec3());
    stop.passengerWalkSeconds = n.Field("PassngerWalk_T").NumberAtLeast(0);
    n.Done();
    level.stop = std::move(stop);
  } else if (wonAtStop) {
    node.FailAt("stop", "missing (this level is won at its stop)");
  }
  if (node.Has("goal")) {
    const Node n = node.Field("goal");
    const Node tag = n.Field("tag");
    Goal goal{tag.String(), ReadBox(n.Field("zone"))};
    if (goal.tag != "EndPoint" && goal.tag != "Finish") tag.Fail("must be 'EndPoint' or 'Finish'");
    // A second, narrower check: `EndPoint` passes the line above in every mode but is accepted
    // only in the city.
    if (mode != Mode::City && goal.tag != "Finish") tag.Fail("must be 'Finish' in this mode");
    n.Done();
    level.goal = std::move(goal);
  } else if (!wonAtStop) {
    node.FailAt("goal", "missing");
  }
  {
    const Node zones = node.Field("zones");
    for (const Node& z : zones.Items()) {
      const Node tag = z.Field("tag");
      Zone zone{tag.String(), ReadBox(z.Field("box"))};
      if (zone.tag != "png" && zone.tag != "plane") tag.Fail("must be 'png' or 'plane'");
      z.Done();
      level.zones.push_back(std::move(zone));
    }
    // Asked only after the whole list is read, so the zone a mode requires may stand anywhere in
    // it.
    auto hasTag = [&](const char* t) {
      return std::any_of(level.zones.begin(), level.zones.end(), [&](const Zone& z) { return z.tag == t; });
    };
    if (mode == Mode::Parking && !hasTag("plane")) zones.Fail("a parking level needs a 'plane' zone to stay inside");
    if (mode == Mode::Impossible && !hasTag("png")) zones.Fail("a raised track needs a 'png' zone below it");
  }
  for (const Node& c : node.Field("cones").Items(kMaxCones)) level.cones.push_back(c.Vec3());
  if (node.Has("props")) level.props = ReadProps(node.Field("props"));
  if (node.Has("traffic")) level.traffic = ReadTraffic(node.Field("traffic"));
  // Without these two keys the level keeps the defaults of Level: noon and clear.
  if (node.Has("timeOfDay")) {
    const Node time = node.Field("timeOfDay");
    const auto parsed = weather::ParseTimeOfDay(time.String());
    if (!parsed) time.Fail("must be 'morning', 'noon', 'dusk' or 'night'");
    // Relies on Fail not returning, since reading an empty optional is undefined; the weather
    // below does the same.
    level.timeOfDay = *parsed;
  }
  if (node.Has("weather")) {
    const Node sky = node.Field("weather");
    const auto parsed = weather::ParseWeather(sky.String());
    if (!parsed) sky.Fail("must be 'clear', 'rain' or 'fog'");
    level.weather = *parsed;
  }
  if (node.Has("manoeuvres"))
    for (const Node& m : node.Field("manoeuvres").Items()) level.manoeuvres.push_back(m.NonEmptyString());
  for (const Node& w : node.Field("route").Items()) {
    Waypoint p;
    p.position = w.Field("position").Vec3();
    const Node speed = w.Field("speed");
    // 0 is allowed and marks a halt, which a change of direction needs at the waypoint before it.
    p.speedMps = speed.NumberAtLeast(0);
    if (p.speedMps > kMaxSpeedMps) speed.Fail("must be at most 20 m/s");
    if (w.Has("mark")) p.mark = w.Field("mark").String();
    p.reverse = w.Has("reverse") && w.Field("reverse").Bool();
    // The gearbox changes direction only at a standstill.
    if (!level.route.empty() && p.reverse != level.route.back().reverse && level.route.back().speedMps > 0)
      w.FailAt("reverse", "a change of direction needs a halt (speed 0) at the waypoint before");
    w.Done();
    // Added after the check above, so that route.back() there is still the previous waypoint.
    // Arriving at 3 m/s and then reversing is refused; arriving at 0 is accepted. The first
    // waypoint has none before it and may have either direction.
    level.route.push_back(std::move(p));
  }
  node.Done();
  // Comes last, as it needs the area, road, start, checkpoints, stop and goal along with the
  // route.
  CheckRoute(level, node);
  return level;
}

}  // namespace

// Checks the file as a whole first (its mode, the values its levels share, their number) and then
// reads the levels in order. A level's number comes from its place in the list, and its name has
// to agree with that.
LevelSet ReadLevelSet(const JsonValue& doc, Mode mode, const std::string& file) {
  const Origin top{file, {}};
  const Node root(doc, top);
  LevelSet set;
  set.mode = mode;
  set.file = file;
  {
    const Node m = root.Field("mode");
    if (m.Integer() != static_cast<int>(mode)) m.Fail("must be " + std::to_string(static_cast<int>(mode)));
  }
  // Must come before the loop over the levels, because ReadLevel takes the shared start pose from
  // the set.
  if (mode == Mode::Impossible) {
    set.sharedStart = ReadPose(root.Field("ImpossiblePOS"));
    set.sharedIntroCamera = ReadCamera(root.Field("CUTSCENECAMImpossible"));
  }
  const Node levels = root.Field("levels");
  const Node::ItemList items = levels.Items();
  const int expected = LevelCount(mode);
  // An exact count, so the set holds every number from 1 to LevelCount and LevelSet::Find can
  // index by number.
  if (static_cast<int>(items.size()) != expected)
    levels.Fail("must hold exactly " + std::to_string(expected) + " levels, found " + std::to_string(items.size()));
  root.Done();

  std::set<std::string> seen;
  for (size_t i = 0; i < items.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    // A list, as read above.
    const JsonValue& value = (*doc.Find("levels"))[i];
    // Name the entry first, so every later message says which level it is.
    std::string name;
    // Reads the name leniently, for the label only. A name that is missing, empty or not a string
    // is left for ReadLevel to refuse, under the label "level 3" instead of "level 3 (L3)".
    if (const JsonValue* given = value.Find("name"); given && given->IsString()) name = given->Text();
    std::string label = "level " + std::to_string(number);
    if (!name.empty()) label.append(" (").append(name).append(")");
    const Origin entry{file, std::move(label)};
    const Node node(value, entry);
    if (!name.empty()) {
      // Tested before the order, so a second L2 in third place is reported as used already rather
      // than as a wrong name for level 3.
      if (!seen.insert(name).second) Fail(entry, "name", "'" + name + "' is used by an earlier level");
      std::string wanted = "L";
      wanted += std::to_string(number);
      if (name != wanted) Fail(entry, "name", "must be '" + wanted + "' (levels are named L1..Ln in order)");
    }
    set.levels.push_back(ReadLevel(node, mode, number, set));
  }
  return set;
}

}  // namespace scenes::detail
