#pragma once
// TrafficSim: the cars of a level's lanes and the signals of its junctions,
// stepped on the fixed physics step. Pure: it knows no scene objects; the
// director moves car objects to CarPose and reads the signals from it.
//
// A car follows its lane: it keeps a gap to the car ahead (in its lane, or
// any car of another lane standing in its path), slows for bends, stops at
// its stop lines on red (and on amber when it can), gives way while the bus
// is in the junction box or, at a junction without signals, while the bus or
// a car comes up the main street; it brakes for the bus in its path. A car
// may pull into its lane's kerbside bay, wait there and pull out again once
// the lane behind is clear, and may turn off into another lane. A car kept
// standing by the bus for `clearAfterSeconds` (or by anything but a signal
// for `stuckSeconds`) clears itself: it leaves the street and comes back at
// its lane's start later, so traffic never blocks the route for good. Cars
// past their lane's end come back at their home lane's start. Everything
// follows from the plan's seed and the steps given: the same plan and the
// same bus give the same traffic.

#include <array>
#include <optional>
#include <vector>

#include "traffic/signal_cycle.h"
#include "traffic/traffic_plan.h"

namespace traffic {

enum class CarKind { Car, Van, Bike };

struct CarSize {
  float lengthM;
  float widthM;
  float heightM;
};
CarSize SizeOf(CarKind kind);

// The bus as an oriented rectangle on the ground.
struct Footprint {
  fs::Vec3 centre;
  fs::Vec3 forward{0, 0, 1};  // unit, in the ground plane
  float halfLengthM = 6.0f;
  float halfWidthM = 1.3f;
  float speedMps = 0;  // along forward
};

enum class CarPhase {
  Away,     // off the street, waiting to come back at its lane's start
  Driving,
  Parking,  // turning into the bay
  Parked,
  Leaving,  // pulling out of the bay
};

struct Car {
  int lane = 0;
  int home = 0;  // the lane it comes back to
  size_t nextTurn = 0;  // of its lane's turns, the next it comes to
  CarKind kind = CarKind::Car;
  CarPhase phase = CarPhase::Driving;
  float alongM = 0;    // centre, along the lane
  float speedMps = 0;
  float kerbM = 0;     // to the right of the lane's line, towards the bay
  float timerSeconds = 0;
  float blockedSeconds = 0;  // standing for the bus
  float stuckSeconds = 0;    // standing for anything but a signal
  bool wantsBay = false;
  float parkedSeconds = 0;  // of the current stay
};

struct TrafficSettings {
  float accelMps2 = 2.0f;
  float comfortBrakeMps2 = 3.0f;
  float hardBrakeMps2 = 8.0f;
  float gapM = 2.0f;            // standing gap to the car ahead
  float bayOffsetM = 2.1f;      // the bay's centre right of the lane line
  float clearAfterSeconds = 8.0f;
  float stuckSeconds = 40.0f;   // standing for anything but a signal
  float comeBackSeconds = 3.0f; // least wait before a car comes back
  // At a junction without signals: give way while the bus is this near on
  // the main street, coming towards the box (a car: giveWayCarM).
  float giveWayM = 30.0f;
  float giveWayCarM = 45.0f;
};

// What the bus must stop for, ahead of its front.
struct Hold {
  float distanceM = 1e9f;  // from the bus's front to where it must stand
  bool redLight = false;   // the nearest hold is a signal (else a car)
};

class TrafficSim {
 public:
  explicit TrafficSim(TrafficPlan plan, const TrafficSettings& settings = {});

  // `people`: those on foot crossing the street now; cars stand for them as
  // for the bus (but never clear away for them: they are soon across).
  void Step(float dtSeconds, const std::optional<Footprint>& bus, const std::vector<Footprint>& people = {});

  const TrafficPlan& Plan() const { return m_plan; }
  float ClockSeconds() const { return m_clock; }
  Aspect AspectFor(int junction, Axis axis) const;
  const std::vector<Car>& Cars() const { return m_cars; }
  // Where a car stands (ground height) and its heading, in degrees about +y.
  fs::Vec3 CarPosition(const Car& car) const;
  float CarYawDegrees(const Car& car) const;
  bool OnStreet(const Car& car) const { return car.phase != CarPhase::Away; }
  // Cars that cleared themselves after standing for the bus too long.
  int Cleared() const { return m_cleared; }

  // Where a bus at `bus` must stop: before the stop line of a junction ahead
  // whose signal for its way is red (or amber, when it can stop at
  // `comfortBrakeMps2`), or behind a car in its path.
  Hold HoldFor(const Footprint& bus, float comfortBrakeMps2) const;
  // Whether someone may step out to walk from `from` to `to`: no car is in
  // the way or coming too fast to stop at `comfortBrakeMps2` short of it.
  bool ClearToCross(fs::Vec3 from, fs::Vec3 to) const;

 private:
  uint32_t Next();
  float Uniform(float lo, float hi);
  void Place();
  void StepCar(size_t index, float dt, const std::optional<Footprint>& bus);
  // How far this car may go before whoever stands in its way (the bus or
  // someone on foot): its gap, or nothing in the way.
  struct Outline;
  std::optional<float> GapBehind(size_t index, const Outline& outline) const;
  bool MustStopAtLine(const Car& car, const LaneStop& stop, const std::optional<Footprint>& bus) const;
  bool MainStreetBusy(size_t index, int junction) const;
  bool NearOtherLanes(const Lane& lane, float alongM) const;
  float LeaderGap(size_t index) const;
  float PathGap(size_t index) const;
  void SendAway(Car& c, float waitSeconds);
  bool LaneClearBehind(size_t index, float fromM, float toM) const;

  TrafficPlan m_plan;
  TrafficSettings m_settings;
  std::vector<Car> m_cars;
  // Each step's pose of every car, for the checks between cars.
  struct Pose {
    fs::Vec3 at;
    fs::Vec3 way;
    bool on;
  };
  std::vector<Pose> m_poses;
  // A car's point and way on its lane, worked out once for each place it
  // stands at: the step's poses, the director's placing and the bus's checks
  // all ask for them.
  struct LanePlace {
    int lane = -1;
    float alongM = 0;
    fs::Vec3 point;
    fs::Vec3 direction;
  };
  LanePlace PlaceOf(const Car& car) const;
  mutable std::vector<LanePlace> m_places;
  std::vector<std::vector<size_t>> m_byLane;
  // This step's corners of the bus and of each person on foot, which every car
  // measures its gap to, and how far they reach from their centre (a car far
  // beyond that needs no measuring).
  struct Outline {
    std::array<fs::Vec3, 4> corners{};
    fs::Vec3 centre;
    float reachM = 0;
  };
  Outline m_bus;
  std::vector<Outline> m_people;
  // Whether the bus stands in each junction's box, asked by every car coming
  // up to a line: worked out once a step (-1: not yet).
  mutable std::vector<int8_t> m_busInBox;
  // The cars on the street, by their x at this step's start,
  // for the looks across lanes.
  struct ByX {
    float x;
    uint32_t index;
  };
  std::vector<ByX> m_byX;
  float m_clock = 0;
  uint32_t m_rng = 1;
  int m_cleared = 0;
};

}  // namespace traffic
