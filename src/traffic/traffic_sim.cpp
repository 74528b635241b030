#include "traffic/traffic_sim.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace traffic {
namespace {

// A bay's car stands in it for this long before it pulls out again.
constexpr float kParkMinSeconds = 5.0f, kParkMaxSeconds = 14.0f;
// Driving into the bay starts this far before it.
constexpr float kBayApproachM = 12.0f;
// A car this far into its bay no longer stands in its lane.
constexpr float kOutOfLaneKerbM = 1.2f;
// The stop line lies this far before the junction box.
constexpr float kStopLineM = 1.5f;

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
  // Lanes that name no junction of the plan cross none; keep them out rather
  // than index past the list.
  std::erase_if(m_plan.lanes, [&](const Lane& l) {
    return l.junction < 0 || size_t(l.junction) >= m_plan.junctions.size() || !(l.LengthM() > 1.0f);
  });
  Place();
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
    float before = std::min(lane.stopAtM, length);
    for (int k = 0; k < std::clamp(lane.cars, 0, 8); ++k) {
      Car car;
      car.lane = int(li);
      const uint32_t pick = Next() % 10u;
      car.kind = pick < 7 ? CarKind::Car : pick < 9 ? CarKind::Van : CarKind::Bike;
      const float half = SizeOf(car.kind).lengthM / 2;
      // Queued up towards the stop line, then coming back from the start.
      before -= half + Uniform(3.0f, 14.0f);
      if (before - half > 0.5f) {
        car.alongM = before;
        car.speedMps = lane.speedMps * 0.5f;
        before -= half;
      } else {
        car.phase = CarPhase::Away;
        car.timerSeconds = Uniform(1.0f, 6.0f) + 4.0f * float(k);
      }
      car.wantsBay = lane.parkAtM && Next() % 3u == 0;
      m_cars.push_back(car);
    }
    if (lane.parkAtM) {
      Car parked;
      parked.lane = int(li);
      parked.kind = Next() % 4u == 0 ? CarKind::Van : CarKind::Car;
      parked.phase = CarPhase::Parked;
      parked.alongM = std::clamp(*lane.parkAtM, 0.0f, length);
      parked.kerbM = m_settings.bayOffsetM;
      parked.timerSeconds = Uniform(kParkMinSeconds, kParkMaxSeconds);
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

fs::Vec3 TrafficSim::CarPosition(const Car& car) const {
  const Lane& lane = m_plan.lanes[size_t(car.lane)];
  const float length = lane.LengthM();
  const float t = length > 0 ? std::clamp(car.alongM / length, 0.0f, 1.0f) : 0.0f;
  fs::Vec3 p = lane.from + lane.Direction() * car.alongM + lane.RightSide() * car.kerbM;
  p.y = lane.from.y + (lane.to.y - lane.from.y) * t;
  return p;
}

float TrafficSim::CarYawDegrees(const Car& car) const {
  const fs::Vec3 d = m_plan.lanes[size_t(car.lane)].Direction();
  float yaw = std::atan2(d.x, d.z) * fs::kRadToDeg;
  // Nosing into the bay and out of it.
  if (car.phase == CarPhase::Parking) yaw += 14.0f * (1.0f - std::fabs(car.kerbM / m_settings.bayOffsetM - 0.5f) * 2);
  if (car.phase == CarPhase::Leaving) yaw -= 14.0f * (1.0f - std::fabs(car.kerbM / m_settings.bayOffsetM - 0.5f) * 2);
  return yaw;
}

bool TrafficSim::LaneClearBehind(size_t index, float fromM, float toM) const {
  const Car& me = m_cars[index];
  for (size_t i = 0; i < m_cars.size(); ++i) {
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
  for (size_t i = 0; i < m_cars.size(); ++i) {
    const Car& c = m_cars[i];
    if (i == index || c.lane != me.lane || !OnStreet(c)) continue;
    if (c.kerbM >= kOutOfLaneKerbM && me.kerbM < kOutOfLaneKerbM) continue;  // in its bay, beside the lane
    if (c.alongM < me.alongM || (c.alongM == me.alongM && i < index)) continue;
    gap = std::min(gap, c.alongM - SizeOf(c.kind).lengthM / 2 - myFront);
  }
  return gap;
}

bool TrafficSim::MustStopAtLine(const Car& car, const Lane& lane, const std::optional<Footprint>& bus) const {
  const Junction& j = m_plan.junctions[size_t(lane.junction)];
  // Whatever the signals say: never into a box the bus stands in.
  if (bus && FootprintInBox(j, *bus, 1.0f)) return true;
  if (j.signals) {
    const Aspect a = AspectAt(j.timings, lane.axis, m_clock);
    if (a == Aspect::Red) return true;
    if (a == Aspect::Amber) {
      const float front = car.alongM + SizeOf(car.kind).lengthM / 2;
      return lane.stopAtM - front >= car.speedMps * car.speedMps / (2 * m_settings.comfortBrakeMps2) - 0.1f;
    }
    return false;
  }
  if (lane.axis == Axis::Main || !bus) return false;
  // Giving way: the bus on the main street near the box, coming towards it.
  const fs::Vec3 local = j.ToLocal(bus->centre);
  const float heading = fs::Dot(bus->forward, j.Forward());
  const bool onMain = std::fabs(local.x) < j.mainWidthM / 2 + 2.0f;
  const bool near = std::fabs(local.z) < m_settings.giveWayM + bus->halfLengthM;
  const bool towards = local.z * heading < 0 || std::fabs(local.z) < j.crossWidthM / 2 + bus->halfLengthM;
  return onMain && near && towards;
}

void TrafficSim::StepCar(size_t index, float dt, const std::optional<Footprint>& bus) {
  Car& c = m_cars[index];
  const Lane& lane = m_plan.lanes[size_t(c.lane)];
  const CarSize size = SizeOf(c.kind);
  const float half = size.lengthM / 2;

  if (c.phase == CarPhase::Away) {
    c.timerSeconds -= dt;
    if (c.timerSeconds <= 0 && LaneClearBehind(index, 0.0f, size.lengthM + m_settings.gapM + 4.0f)) {
      c.phase = CarPhase::Driving;
      c.alongM = half;
      c.speedMps = lane.speedMps * 0.6f;
      c.kerbM = 0;
      c.blockedSeconds = 0;
      c.wantsBay = lane.parkAtM && Next() % 3u == 0;
    }
    return;
  }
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
  const float leader = LeaderGap(index);
  float hard = leader - 0.3f;
  float soft = leader - m_settings.gapM;
  if (front <= lane.stopAtM + 0.3f && MustStopAtLine(c, lane, bus)) {
    hard = std::min(hard, lane.stopAtM - front + 0.3f);
    soft = std::min(soft, lane.stopAtM - front);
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

  // The bus in this car's way (or beside its nose): stand behind it.
  bool forBus = false;
  if (bus) {
    const fs::Vec3 dir = lane.Direction(), right = lane.RightSide();
    float sLo = 1e9f, sHi = -1e9f, dLo = 1e9f, dHi = -1e9f;
    for (const fs::Vec3& p : Corners(*bus)) {
      const fs::Vec3 rel = p - lane.from;
      const float s = fs::Dot(rel, dir), d = fs::Dot(rel, right);
      sLo = std::min(sLo, s), sHi = std::max(sHi, s), dLo = std::min(dLo, d), dHi = std::max(dHi, d);
    }
    const float band = size.widthM / 2 + 0.5f;
    if (dHi > c.kerbM - band && dLo < c.kerbM + band && sHi > c.alongM - half) {
      const float gap = sLo - front - 1.0f;
      if (gap < soft + 2.0f) forBus = true;
      soft = std::min(soft, gap);
      hard = std::min(hard, gap + 0.8f);
    }
  }

  float limit = lane.speedMps * (c.kind == CarKind::Bike ? 0.7f : 1.0f);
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

  c.blockedSeconds = forBus && c.speedMps < 0.2f ? c.blockedSeconds + dt : 0.0f;
  if (c.blockedSeconds >= m_settings.clearAfterSeconds) {
    // Out of the bus's way for good: off the street, back at the start later.
    c.phase = CarPhase::Away;
    c.timerSeconds = m_settings.comeBackSeconds + Uniform(0.0f, 3.0f);
    c.kerbM = 0;
    c.speedMps = 0;
    c.blockedSeconds = 0;
    ++m_cleared;
    return;
  }
  if (c.alongM - half > lane.LengthM()) {
    c.phase = CarPhase::Away;
    c.timerSeconds = m_settings.comeBackSeconds + Uniform(0.0f, 4.0f);
    c.kerbM = 0;
    c.speedMps = 0;
  }
}

void TrafficSim::Step(float dt, const std::optional<Footprint>& bus) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  m_clock += dt;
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
    const float extent = std::max(size.lengthM, size.widthM) / 2;
    const float ahead = fs::Dot(rel, bus.forward) - extent;
    const float lateral = fs::Dot(rel, right);
    if (ahead < -1.0f || ahead > 40.0f || std::fabs(lateral) > bus.halfWidthM + extent + 0.5f) continue;
    const float stand = ahead - 2.0f;
    if (stand < hold.distanceM) hold = {stand, false};
  }
  return hold;
}

}  // namespace traffic
