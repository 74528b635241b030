#include "traffic/traffic_sim.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace traffic {
namespace {

// A bay's car stands in it for this long before it pulls out again.
constexpr float kParkMinSeconds = 5.0f, kParkMaxSeconds = 14.0f;
// Driving into the bay starts this far before it.
constexpr float kBayApproachM = 12.0f;
// A car this far into its bay no longer stands in its lane.
constexpr float kOutOfLaneKerbM = 1.2f;
// A car this far into its bay leaves the lane beside it free.
constexpr float kInBayKerbM = 1.95f;
// The stop line lies this far before the junction box.
constexpr float kStopLineM = 1.5f;
// Cars of other lanes are looked for this far ahead.
constexpr float kLookAheadM = 30.0f;
// Cars facing each other more than this (cosine) are in opposite lanes.
constexpr float kOncomingCos = -0.5f;

float Smoothstep(float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  return u * u * (3 - 2 * u);
}

std::array<fs::Vec3, 4> Corners(const Footprint& f) {
  const fs::Vec3 right{f.forward.z, 0, -f.forward.x};
  const fs::Vec3 a = f.forward * f.halfLengthM, b = right * f.halfWidthM;
  return {f.centre + a + b, f.centre + a - b, f.centre - a + b, f.centre - a - b};
}

bool FootprintInBox(const Junction& j, const Footprint& f, float marginM) {
  if (j.InBox(f.centre, marginM)) return true;
  for (const fs::Vec3& c : Corners(f))
    if (j.InBox(c, marginM)) return true;
  // A bus spanning the box lengthways: its front and back both outside.
  return j.InBox(f.centre + f.forward * (f.halfLengthM * 0.5f), marginM) ||
         j.InBox(f.centre - f.forward * (f.halfLengthM * 0.5f), marginM);
}

float Flat(fs::Vec3 d) { return std::hypot(d.x, d.z); }

}  // namespace

CarSize SizeOf(CarKind kind) {
  switch (kind) {
    case CarKind::Car: return {4.2f, 1.8f, 1.45f};
    case CarKind::Van: return {5.2f, 2.0f, 2.2f};
    case CarKind::Bike: return {1.9f, 0.7f, 1.5f};
  }
  return {4.2f, 1.8f, 1.45f};
}

TrafficSim::TrafficSim(TrafficPlan plan, const TrafficSettings& settings)
    : m_plan(std::move(plan)), m_settings(settings), m_rng(m_plan.seed ? m_plan.seed : 1u) {
  for (Lane& l : m_plan.lanes) l.Measure();
  // Stops naming no junction of the plan, turns naming no lane, and lanes too
  // short to drive are kept out rather than indexed past.
  for (Lane& l : m_plan.lanes) {
    std::erase_if(l.stops, [&](const LaneStop& s) {
      return s.junction < 0 || size_t(s.junction) >= m_plan.junctions.size() || s.atM < 0 || s.atM > l.LengthM();
    });
    std::sort(l.stops.begin(), l.stops.end(), [](const LaneStop& a, const LaneStop& b) { return a.atM < b.atM; });
    std::erase_if(l.turns, [&](const LaneTurn& t) {
      return t.lane < 0 || size_t(t.lane) >= m_plan.lanes.size() || t.everyNth < 1 || t.atM < 0;
    });
    std::sort(l.turns.begin(), l.turns.end(), [](const LaneTurn& a, const LaneTurn& b) { return a.atM < b.atM; });
  }
  std::vector<int> index(m_plan.lanes.size(), -1);
  std::vector<Lane> kept;
  for (size_t i = 0; i < m_plan.lanes.size(); ++i)
    if (m_plan.lanes[i].LengthM() > 1.0f) index[i] = int(kept.size()), kept.push_back(m_plan.lanes[i]);
  for (Lane& l : kept) {
    std::erase_if(l.turns, [&](const LaneTurn& t) { return index[size_t(t.lane)] < 0; });
    for (LaneTurn& t : l.turns) t.lane = index[size_t(t.lane)];
  }
  m_plan.lanes = std::move(kept);
  Place();
  m_poses.resize(m_cars.size());
}

uint32_t TrafficSim::Next() {
  // xorshift32: small, fast and the same everywhere.
  m_rng ^= m_rng << 13;
  m_rng ^= m_rng >> 17;
  m_rng ^= m_rng << 5;
  return m_rng;
}

float TrafficSim::Uniform(float lo, float hi) { return lo + (hi - lo) * float(Next() % 10000u) / 10000.0f; }

void TrafficSim::Place() {
  for (size_t li = 0; li < m_plan.lanes.size(); ++li) {
    const Lane& lane = m_plan.lanes[li];
    const float length = lane.LengthM();
    const int count = std::clamp(lane.cars, 0, 24);
    // A short lane's cars queue towards its first stop line; a long one's
    // are spread along it, clear of the junctions.
    const float queueTo = lane.stops.empty() ? length : std::min(lane.stops.front().atM, length);
    const bool spread = length > 150.0f;
    const float spacing = spread && count > 0 ? (length - lane.placeFromM) / float(count) : 0.0f;
    float before = queueTo;
    for (int k = 0; k < count; ++k) {
      Car car;
      car.lane = car.home = int(li);
      const uint32_t pick = Next() % 10u;
      car.kind = pick < 7 ? CarKind::Car : pick < 9 ? CarKind::Van : CarKind::Bike;
      // Bikes keep to the side streets: on the main street they would hold
      // the bus up for its whole length.
      if (spread && car.kind == CarKind::Bike) car.kind = CarKind::Car;
      const float half = SizeOf(car.kind).lengthM / 2;
      bool placed = false;
      if (spread) {
        const float at = lane.placeFromM + spacing * (float(k) + Uniform(0.2f, 0.8f));
        const fs::Vec3 p = lane.PointAt(at);
        bool clear = at - half > 0.5f && at + half < length - 0.5f;
        for (const Junction& j : m_plan.junctions) clear = clear && !j.InBox(p, half + 2.0f);
        if (clear) car.alongM = at, placed = true;
      } else {
        before -= half + Uniform(3.0f, 14.0f);
        if (before - half > std::max(0.5f, lane.placeFromM)) {
          car.alongM = before;
          placed = true;
          before -= half;
        }
      }
      if (placed) {
        car.speedMps = lane.speedMps * 0.5f;
        while (car.nextTurn < lane.turns.size() && lane.turns[car.nextTurn].atM <= car.alongM) ++car.nextTurn;
      } else {
        car.phase = CarPhase::Away;
        car.timerSeconds = Uniform(1.0f, 6.0f) + 4.0f * float(k);
      }
      car.wantsBay = lane.parkAtM && Next() % 3u == 0;
      m_cars.push_back(car);
    }
    if (lane.parkAtM) {
      Car parked;
      parked.lane = parked.home = int(li);
      parked.kind = Next() % 4u == 0 ? CarKind::Van : CarKind::Car;
      parked.phase = CarPhase::Parked;
      parked.alongM = std::clamp(*lane.parkAtM, 0.0f, length);
      parked.kerbM = m_settings.bayOffsetM;
      parked.timerSeconds = Uniform(kParkMinSeconds, kParkMaxSeconds);
      while (parked.nextTurn < lane.turns.size() && lane.turns[parked.nextTurn].atM <= parked.alongM) ++parked.nextTurn;
      // A queued car where the bay is would stand inside it.
      for (Car& c : m_cars)
        if (c.lane == parked.lane && c.phase == CarPhase::Driving &&
            std::fabs(c.alongM - parked.alongM) < SizeOf(c.kind).lengthM)
          c.phase = CarPhase::Away, c.timerSeconds = Uniform(2.0f, 6.0f);
      m_cars.push_back(parked);
    }
  }
}

Aspect TrafficSim::AspectFor(int junction, Axis axis) const {
  if (junction < 0 || size_t(junction) >= m_plan.junctions.size()) return Aspect::Red;
  const Junction& j = m_plan.junctions[size_t(junction)];
  // Without signals the main street always has the way.
  if (!j.signals) return axis == Axis::Main ? Aspect::Green : Aspect::Red;
  return AspectAt(j.timings, axis, m_clock);
}

TrafficSim::LanePlace TrafficSim::PlaceOf(const Car& car) const {
  const Lane& lane = m_plan.lanes[size_t(car.lane)];
  const bool ours = !m_cars.empty() && &car >= m_cars.data() && &car < m_cars.data() + m_cars.size();
  if (!ours) return {car.lane, car.alongM, lane.PointAt(car.alongM), lane.DirectionAt(car.alongM)};
  const size_t index = size_t(&car - m_cars.data());
  if (m_places.size() != m_cars.size()) m_places.assign(m_cars.size(), LanePlace{});
  LanePlace& at = m_places[index];
  if (at.lane != car.lane || std::bit_cast<uint32_t>(at.alongM) != std::bit_cast<uint32_t>(car.alongM))
    at = {car.lane, car.alongM, lane.PointAt(car.alongM), lane.DirectionAt(car.alongM)};
  return at;
}

fs::Vec3 TrafficSim::CarPosition(const Car& car) const {
  const LanePlace at = PlaceOf(car);
  const fs::Vec3 right{at.direction.z, 0, -at.direction.x};
  return car.kerbM == 0 ? at.point : at.point + right * car.kerbM;
}

float TrafficSim::CarYawDegrees(const Car& car) const {
  const fs::Vec3 d = PlaceOf(car).direction;
  float yaw = std::atan2(d.x, d.z) * fs::kRadToDeg;
  // Nosing into the bay and out of it.
  if (car.phase == CarPhase::Parking) yaw += 14.0f * (1.0f - std::fabs(car.kerbM / m_settings.bayOffsetM - 0.5f) * 2);
  if (car.phase == CarPhase::Leaving) yaw -= 14.0f * (1.0f - std::fabs(car.kerbM / m_settings.bayOffsetM - 0.5f) * 2);
  return yaw;
}

bool TrafficSim::LaneClearBehind(size_t index, float fromM, float toM) const {
  const Car& me = m_cars[index];
  for (size_t i : m_byLane[size_t(me.lane)]) {
    const Car& c = m_cars[i];
    if (i == index || c.lane != me.lane || !OnStreet(c) || c.phase == CarPhase::Parked) continue;
    const float half = SizeOf(c.kind).lengthM / 2;
    if (c.alongM + half > fromM && c.alongM - half < toM) return false;
  }
  return true;
}

float TrafficSim::LeaderGap(size_t index) const {
  const Car& me = m_cars[index];
  const float myFront = me.alongM + SizeOf(me.kind).lengthM / 2;
  float gap = 1e9f;
  for (size_t i : m_byLane[size_t(me.lane)]) {
    const Car& c = m_cars[i];
    if (i == index || c.lane != me.lane || !OnStreet(c)) continue;
    // In its bay, beside the lane (a car still nosing in or out is in the way).
    if ((c.phase == CarPhase::Parked || c.kerbM >= kInBayKerbM) && me.kerbM < kOutOfLaneKerbM) continue;
    if (c.alongM < me.alongM || (c.alongM == me.alongM && i < index)) continue;
    gap = std::min(gap, c.alongM - SizeOf(c.kind).lengthM / 2 - myFront);
  }
  return gap;
}

// Cars of other lanes in this car's path: those that turned in ahead of it,
// or cross the street in front of it. Looked for straight ahead, as a
// driver does, among the poses of this step's start.
float TrafficSim::PathGap(size_t index) const {
  const Car& me = m_cars[index];
  const Pose& mine = m_poses[index];
  const CarSize size = SizeOf(me.kind);
  const fs::Vec3 right{mine.way.z, 0, -mine.way.x};
  float gap = 1e9f;
  // Only cars within the look-ahead square can count; the nearest of them is
  // the same whichever order they are met in.
  constexpr float kSquareM = kLookAheadM + 6;
  auto from = std::lower_bound(m_byX.begin(), m_byX.end(), mine.at.x - kSquareM,
                               [](const ByX& e, float x) { return e.x < x; });
  for (auto it = from; it != m_byX.end() && it->x <= mine.at.x + kSquareM; ++it) {
    const size_t i = it->index;
    const Car& c = m_cars[i];
    const Pose& other = m_poses[i];
    // The car's lane and phase as they are now: cars stepped before this one
    // may have turned or parked.
    if (i == index || c.lane == me.lane || c.phase == CarPhase::Parked) continue;
    const fs::Vec3 rel = other.at - mine.at;
    if (std::fabs(rel.x) > kSquareM || std::fabs(rel.z) > kSquareM) continue;
    const float cosine = fs::Dot(mine.way, other.way);
    if (cosine < kOncomingCos) continue;
    const float ahead = fs::Dot(rel, mine.way);
    if (ahead <= 0 || ahead > kLookAheadM) continue;
    const float sine = std::sqrt(std::max(0.0f, 1 - cosine * cosine));
    const CarSize s = SizeOf(c.kind);
    const float across = sine * s.lengthM / 2 + std::fabs(cosine) * s.widthM / 2;
    const float along = std::fabs(cosine) * s.lengthM / 2 + sine * s.widthM / 2;
    if (std::fabs(fs::Dot(rel, right)) > size.widthM / 2 + across + 0.3f) continue;
    gap = std::min(gap, ahead - along - size.lengthM / 2);
  }
  return gap;
}

// Lanes meet only at junctions (and short lanes, the side streets' and the
// turns', lie all near one): elsewhere a car has only its own lane to mind.
bool TrafficSim::NearOtherLanes(const Lane& lane, float alongM) const {
  if (lane.LengthM() < 120.0f) return true;
  for (const LaneStop& s : lane.stops)
    if (alongM > s.atM - kLookAheadM - 6.0f && alongM < s.atM + 20.0f) return true;
  return false;
}

bool TrafficSim::MainStreetBusy(size_t index, int junction) const {
  const Junction& j = m_plan.junctions[size_t(junction)];
  for (size_t i = 0; i < m_cars.size(); ++i) {
    const Car& c = m_cars[i];
    if (i == index || !m_poses[i].on || c.phase == CarPhase::Parked) continue;
    const Lane& lane = m_plan.lanes[size_t(c.lane)];
    bool cross = false;
    for (const LaneStop& s : lane.stops) {
      if (s.junction != junction) continue;
      if (s.axis == Axis::Cross) {
        cross = true;
        continue;
      }
      // Coming up the main street towards the box, or in it.
      const float front = c.alongM + SizeOf(c.kind).lengthM / 2;
      const float to = s.atM - front;
      if (to < m_settings.giveWayCarM && to > -(kStopLineM + j.crossWidthM + SizeOf(c.kind).lengthM)) return true;
    }
    // Anyone else in the box (a car turning, say) keeps it too.
    if (!cross && j.InBox(m_poses[i].at, 0.5f)) return true;
  }
  return false;
}

bool TrafficSim::MustStopAtLine(const Car& car, const LaneStop& stop, const std::optional<Footprint>& bus) const {
  const Junction& j = m_plan.junctions[size_t(stop.junction)];
  // Whatever the signals say: never into a box the bus stands in.
  if (bus) {
    int8_t& in = m_busInBox[size_t(stop.junction)];
    if (in < 0) in = FootprintInBox(j, *bus, 1.0f) ? 1 : 0;
    if (in) return true;
  }
  if (j.signals) {
    const Aspect a = AspectAt(j.timings, stop.axis, m_clock);
    if (a == Aspect::Red) return true;
    if (a == Aspect::Amber) {
      const float front = car.alongM + SizeOf(car.kind).lengthM / 2;
      return stop.atM - front >= car.speedMps * car.speedMps / (2 * m_settings.comfortBrakeMps2) - 0.1f;
    }
    return false;
  }
  if (stop.axis == Axis::Main) return false;
  const size_t index = size_t(&car - m_cars.data());
  if (MainStreetBusy(index, stop.junction)) return true;
  if (!bus) return false;
  // Giving way: the bus on the main street near the box, coming towards it.
  const fs::Vec3 local = j.ToLocal(bus->centre);
  const float heading = fs::Dot(bus->forward, j.Forward());
  const bool onMain = std::fabs(local.x) < j.mainWidthM / 2 + 2.0f;
  const bool near = std::fabs(local.z) < m_settings.giveWayM + bus->halfLengthM;
  const bool towards = local.z * heading < 0 || std::fabs(local.z) < j.crossWidthM / 2 + bus->halfLengthM;
  return onMain && near && towards;
}

void TrafficSim::SendAway(Car& c, float waitSeconds) {
  c.phase = CarPhase::Away;
  c.lane = c.home;
  c.timerSeconds = waitSeconds;
  c.kerbM = 0;
  c.speedMps = 0;
  c.blockedSeconds = 0;
  c.stuckSeconds = 0;
}

std::optional<float> TrafficSim::GapBehind(size_t index, const Outline& outline) const {
  const CarSize size = SizeOf(m_cars[index].kind);
  const fs::Vec3 at = m_poses[index].at, dir = m_poses[index].way;
  const fs::Vec3 right{dir.z, 0, -dir.x};
  const float band = size.widthM / 2 + 0.5f;
  const float far = kLookAheadM + 10.0f;
  // Every corner lies within reachM of the outline's centre, so an outline
  // whose centre is that much (and a metre more) beyond the box looked at has
  // no corner in it; judged with room to spare, so it never turns a close call.
  const fs::Vec3 off = outline.centre - at;
  const float sCentre = fs::Dot(off, dir), dCentre = fs::Dot(off, right);
  const float spare = outline.reachM + 1.0f;
  if (sCentre > far + spare || sCentre < -size.lengthM / 2 - spare || std::fabs(dCentre) > band + spare)
    return std::nullopt;
  const std::array<fs::Vec3, 4>& corners = outline.corners;
  float sLo = 1e9f, sHi = -1e9f, dLo = 1e9f, dHi = -1e9f;
  for (const fs::Vec3& p : corners) {
    const fs::Vec3 rel = p - at;
    const float s = fs::Dot(rel, dir), d = fs::Dot(rel, right);
    sLo = std::min(sLo, s), sHi = std::max(sHi, s), dLo = std::min(dLo, d), dHi = std::max(dHi, d);
  }
  if (dHi > -band && dLo < band && sHi > -size.lengthM / 2 && sLo < far)
    return sLo - size.lengthM / 2 - 1.0f;
  return std::nullopt;
}

bool TrafficSim::ClearToCross(fs::Vec3 from, fs::Vec3 to) const {
  fs::Vec3 along = to - from;
  const float length = Flat(along);
  if (length < 0.1f) return true;
  along = along / length;
  const fs::Vec3 across{along.z, 0, -along.x};
  for (const Car& c : m_cars) {
    if (!OnStreet(c) || c.phase == CarPhase::Parked) continue;
    const fs::Vec3 p = CarPosition(c), way = PlaceOf(c).direction;
    const fs::Vec3 rel = p - from;
    const float sideways = fs::Dot(rel, along);  // where along the crossing
    if (sideways < -3.0f || sideways > length + 3.0f) continue;
    // Distance to the crossing's line, along the car's way.
    const float off = fs::Dot(rel, across);
    const float towards = -off * fs::Dot(way, across);
    const float half = SizeOf(c.kind).lengthM / 2;
    if (std::fabs(off) < half + 1.5f) return false;  // on it or at it
    if (towards <= 0) continue;                     // going away
    const float need = c.speedMps * c.speedMps / (2 * m_settings.comfortBrakeMps2) + half + 3.0f;
    if (std::fabs(off) < need) return false;
  }
  return true;
}

void TrafficSim::StepCar(size_t index, float dt, const std::optional<Footprint>& bus) {
  Car& c = m_cars[index];
  const CarSize size = SizeOf(c.kind);
  const float half = size.lengthM / 2;

  if (c.phase == CarPhase::Away) {
    c.timerSeconds -= dt;
    if (c.timerSeconds > 0) return;
    const Lane& home = m_plan.lanes[size_t(c.home)];
    const float need = size.lengthM + m_settings.gapM + 4.0f;
    // Nobody of another lane where it comes in, nor the bus.
    bool clear = LaneClearBehind(index, 0.0f, need);
    const fs::Vec3 entry = home.PointAt(half);
    for (size_t i = 0; clear && i < m_cars.size(); ++i)
      if (i != index && m_poses[i].on && Flat(m_poses[i].at - entry) < need) clear = false;
    if (clear && bus && Flat(bus->centre - entry) < bus->halfLengthM + need) clear = false;
    if (!clear) return;
    c.phase = CarPhase::Driving;
    c.lane = c.home;
    c.alongM = half;
    c.speedMps = home.speedMps * 0.6f;
    c.kerbM = 0;
    c.blockedSeconds = c.stuckSeconds = 0;
    c.wantsBay = home.parkAtM && Next() % 3u == 0;
    c.nextTurn = 0;
    return;
  }
  const Lane& lane = m_plan.lanes[size_t(c.lane)];
  if (c.phase == CarPhase::Parked) {
    c.speedMps = 0;
    c.timerSeconds -= dt;
    c.parkedSeconds += dt;
    if (c.timerSeconds <= 0 && LaneClearBehind(index, c.alongM - 18.0f, c.alongM + half + 2.0f)) {
      c.phase = CarPhase::Leaving;
      c.parkedSeconds = 0;
    }
    return;
  }

  const float front = c.alongM + half;
  // hard: never closer than this; soft: where it means to stand.
  const float inLane = LeaderGap(index);
  const float across = c.kerbM < kOutOfLaneKerbM && NearOtherLanes(lane, c.alongM) ? PathGap(index) : 1e9f;
  const float leader = std::min(inLane, across);
  float hard = leader - 0.3f;
  float soft = leader - m_settings.gapM;
  bool forLine = false;
  for (const LaneStop& stop : lane.stops) {
    if (front > stop.atM + 0.3f) continue;
    if (stop.atM - front > 80.0f) break;
    if (MustStopAtLine(c, stop, bus)) {
      hard = std::min(hard, stop.atM - front + 0.2f);
      if (stop.atM - front < soft) forLine = true;
      soft = std::min(soft, stop.atM - front);
    }
    break;  // the nearest line ahead is the one that counts
  }
  if (c.phase == CarPhase::Driving && c.wantsBay && lane.parkAtM) {
    const float toBay = *lane.parkAtM - c.alongM;
    bool taken = false;
    for (size_t i = 0; i < m_cars.size(); ++i)
      if (i != index && m_cars[i].lane == c.lane && m_cars[i].kerbM > 0.05f &&
          std::fabs(m_cars[i].alongM - *lane.parkAtM) < 8.0f)
        taken = true;
    if (toBay < 0 || taken) c.wantsBay = toBay >= 0 && taken ? c.wantsBay : false;
    else if (toBay < kBayApproachM) c.phase = CarPhase::Parking;
  }
  if (c.phase == CarPhase::Parking) {
    const float toBay = *lane.parkAtM - c.alongM;
    soft = std::min(soft, toBay);
    hard = std::min(hard, toBay + 0.3f);
    c.kerbM = m_settings.bayOffsetM * Smoothstep(1.0f - toBay / kBayApproachM);
  }

  // The bus in this car's way (or beside its nose): stand behind it. And
  // whoever is crossing on foot.
  bool forBus = false;
  if (bus)
    if (const std::optional<float> gap = GapBehind(index, m_bus)) {
      if (*gap < soft + 2.0f) forBus = true;
      soft = std::min(soft, *gap);
      hard = std::min(hard, *gap + 0.8f);
    }
  for (const Outline& person : m_people)
    if (const std::optional<float> gap = GapBehind(index, person)) {
      soft = std::min(soft, *gap - 1.0f);
      hard = std::min(hard, *gap + 0.5f);
      forLine = true;  // waiting for them is no knot
    }

  float limit = lane.speedMps * (c.kind == CarKind::Bike ? 0.7f : 1.0f);
  limit = std::min(limit, lane.BendLimitMps(c.alongM, m_settings.comfortBrakeMps2));
  if (c.phase == CarPhase::Leaving || c.phase == CarPhase::Parking) limit = std::min(limit, 3.0f);
  const float target = soft > 0 ? std::min(limit, std::sqrt(2 * m_settings.comfortBrakeMps2 * soft)) : 0.0f;
  c.speedMps = std::clamp(target, c.speedMps - m_settings.hardBrakeMps2 * dt, c.speedMps + m_settings.accelMps2 * dt);
  c.speedMps = std::max(0.0f, c.speedMps);
  float step = c.speedMps * dt;
  if (step > std::max(0.0f, hard)) {
    step = std::max(0.0f, hard);
    c.speedMps = dt > 0 ? step / dt : 0.0f;
  }
  c.alongM += step;

  if (c.phase == CarPhase::Parking && std::fabs(*lane.parkAtM - c.alongM) < 0.35f && c.speedMps < 0.5f) {
    c.phase = CarPhase::Parked;
    c.kerbM = m_settings.bayOffsetM;
    c.speedMps = 0;
    c.wantsBay = false;
    c.timerSeconds = Uniform(kParkMinSeconds, kParkMaxSeconds);
  }
  if (c.phase == CarPhase::Leaving) {
    c.kerbM = std::max(0.0f, c.kerbM - std::max(step, 0.3f * dt) * 0.25f);
    if (c.kerbM <= 0) c.phase = CarPhase::Driving;
  }

  const bool standing = c.speedMps < 0.2f;
  c.blockedSeconds = forBus && standing ? c.blockedSeconds + dt : 0.0f;
  // Held up by a car of another lane that is itself held up: a knot that
  // could last, so it counts towards clearing away. Queueing in its own lane
  // behind a car waiting at a signal does not.
  const bool knot = across < inLane && across - m_settings.gapM <= soft + 0.5f && !forLine && !forBus;
  c.stuckSeconds = standing && knot ? c.stuckSeconds + dt : 0.0f;
  if (c.blockedSeconds >= m_settings.clearAfterSeconds || c.stuckSeconds >= m_settings.stuckSeconds) {
    // Out of the way for good: off the street, back at the start later.
    SendAway(c, m_settings.comeBackSeconds + Uniform(0.0f, 3.0f));
    ++m_cleared;
    return;
  }
  while (c.nextTurn < lane.turns.size() && c.alongM >= lane.turns[c.nextTurn].atM && c.phase == CarPhase::Driving) {
    const LaneTurn& t = lane.turns[c.nextTurn];
    ++c.nextTurn;
    // A turn passed long ago (by a car that came out of a bay beyond it) is
    // not taken from where the car is now.
    if (c.alongM - t.atM > 3.0f || Next() % uint32_t(t.everyNth) != 0) continue;
    const Lane& to = m_plan.lanes[size_t(t.lane)];
    c.alongM = t.toAtM + (c.alongM - t.atM);
    c.lane = t.lane;
    m_byLane[size_t(c.lane)].push_back(index);
    c.nextTurn = 0;
    while (c.nextTurn < to.turns.size() && to.turns[c.nextTurn].atM <= c.alongM) ++c.nextTurn;
    return;
  }
  if (c.alongM - half > lane.LengthM()) SendAway(c, m_settings.comeBackSeconds + Uniform(0.0f, 4.0f));
}

void TrafficSim::Step(float dt, const std::optional<Footprint>& bus, const std::vector<Footprint>& people) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  m_clock += dt;
  // Who is on which lane (a car that moves to another lane in the step is
  // added to it there; each use checks the car's lane again).
  // Room for every car in every lane's list from the first step: a car
  // turning into a lane later grows nothing in play.
  if (m_byLane.size() != m_plan.lanes.size()) {
    m_byLane.resize(m_plan.lanes.size());
    for (auto& list : m_byLane) list.reserve(m_cars.size() + 1);
  }
  for (auto& list : m_byLane) list.clear();
  for (size_t i = 0; i < m_cars.size(); ++i) {
    m_byLane[size_t(m_cars[i].lane)].push_back(i);
    if (m_cars[i].home != m_cars[i].lane) m_byLane[size_t(m_cars[i].home)].push_back(i);
  }
  for (size_t i = 0; i < m_cars.size(); ++i) {
    const Car& c = m_cars[i];
    const bool on = OnStreet(c);
    if (!on) {
      m_poses[i] = {{}, {}, false};
      continue;
    }
    const LanePlace at = PlaceOf(c);
    const fs::Vec3 way = at.direction;
    m_poses[i] = {at.point + fs::Vec3{way.z, 0, -way.x} * c.kerbM, way, true};
  }
  auto outline = [](const Footprint& f) {
    return Outline{Corners(f), f.centre, std::fabs(f.halfLengthM) + std::fabs(f.halfWidthM)};
  };
  if (bus) m_bus = outline(*bus);
  m_people.clear();
  // The director's list keeps room for everyone who may cross: so does this.
  m_people.reserve(people.capacity());
  for (const Footprint& person : people) m_people.push_back(outline(person));
  m_busInBox.assign(m_plan.junctions.size(), -1);
  m_byX.clear();
  m_byX.reserve(m_cars.size());
  for (size_t i = 0; i < m_cars.size(); ++i)
    if (m_poses[i].on) m_byX.push_back({m_poses[i].at.x, uint32_t(i)});
  std::sort(m_byX.begin(), m_byX.end(), [](const ByX& a, const ByX& b) { return a.x < b.x || (a.x == b.x && a.index < b.index); });
  for (size_t i = 0; i < m_cars.size(); ++i) StepCar(i, dt, bus);
}

Hold TrafficSim::HoldFor(const Footprint& bus, float comfortBrakeMps2) const {
  Hold hold;
  const fs::Vec3 front = bus.centre + bus.forward * bus.halfLengthM;
  const float v = std::max(0.0f, bus.speedMps);
  for (const Junction& j : m_plan.junctions) {
    if (!j.signals) continue;
    const fs::Vec3 at = j.ToLocal(front);
    const float fx = fs::Dot(bus.forward, j.Right()), fz = fs::Dot(bus.forward, j.Forward());
    const bool main = std::fabs(fz) >= std::fabs(fx);
    const float along = main ? at.z * (fz >= 0 ? 1.0f : -1.0f) : at.x * (fx >= 0 ? 1.0f : -1.0f);
    const float lateral = main ? at.x : at.z;
    const float halfBox = main ? j.crossWidthM / 2 : j.mainWidthM / 2;
    const float halfStreet = main ? j.mainWidthM / 2 : j.crossWidthM / 2;
    const float toBox = -along - halfBox;  // from the front to the box's near edge
    if (toBox < -0.5f || toBox > 80.0f || std::fabs(lateral) > halfStreet + 1.0f) continue;
    const Aspect a = AspectAt(j.timings, main ? Axis::Main : Axis::Cross, m_clock);
    const float stand = toBox - kStopLineM;
    const bool stop = a == Aspect::Red || (a == Aspect::Amber && stand >= v * v / (2 * comfortBrakeMps2));
    if (stop && stand < hold.distanceM) hold = {stand, true};
  }
  const fs::Vec3 right{bus.forward.z, 0, -bus.forward.x};
  for (const Car& c : m_cars) {
    if (!OnStreet(c)) continue;
    const CarSize size = SizeOf(c.kind);
    const fs::Vec3 rel = CarPosition(c) - front;
    // The car's extent along and across the bus's way, from how it is turned.
    const fs::Vec3 way = PlaceOf(c).direction;
    // Coming the other way: in the other lane (seen across a corner, say).
    if (fs::Dot(way, bus.forward) < kOncomingCos) continue;
    const float cosine = std::fabs(fs::Dot(way, bus.forward));
    const float sine = std::sqrt(std::max(0.0f, 1 - cosine * cosine));
    const float along = cosine * size.lengthM / 2 + sine * size.widthM / 2;
    const float across = sine * size.lengthM / 2 + cosine * size.widthM / 2;
    const float ahead = fs::Dot(rel, bus.forward) - along;
    const float lateral = fs::Dot(rel, right);
    if (ahead < -1.0f || ahead > 40.0f || std::fabs(lateral) > bus.halfWidthM + across + 0.5f) continue;
    const float stand = ahead - 2.0f;
    if (stand < hold.distanceM) hold = {stand, false};
  }
  return hold;
}

}  // namespace traffic
