#pragma once
// TrafficDirector: runs a level's traffic. It sits on the level root, so it
// runs from the countdown on and stands still with the physics while the
// time scale is 0. Every physics step it steps the TrafficSim with the
// player's bus, moves each car object (a kinematic body whose collider
// carries the cones' tag, so the bus's cone rule counts a touch) to its
// place, hides the cars that are off the street and lights the signal lamps.
//
// The people crossing at the zebra are its scene settings too: while one is
// on the crossing the cars stand for them and the bus is told to.
//
// It also watches the bus: when the bus's front enters a junction box while
// the signal for its way shows red, that counts as running a red light; the
// notice object is shown for a moment and every tally text reads the count.
// While it runs it is the engine's TrafficAhead service.
//
// The builder calls Setup with the plan first, then fills the scene settings
// below from Sim(): one car object per Sim().Cars() entry, in order.

#include <optional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/render_components.h"
#include "platform/engine/ui_components.h"
#include "traffic/traffic_ahead.h"

namespace fs {
class VehicleDrive;
}

namespace traffic {

class CrossingWalker;

// The bus's footprint from its object's pose and box collider.
Footprint FootprintOf(const fs::VehicleDrive& drive);

class TrafficDirector : public fs::Behaviour, public TrafficAhead {
 public:
  std::string_view TypeName() const override { return "TrafficDirector"; }

  struct SignalLamps {
    int junction = 0;
    Axis axis = Axis::Main;
    fs::MaterialPtr red, amber, green;
  };

  // Scene settings.
  std::vector<fs::SceneObject> cars;
  std::vector<fs::Ref<CrossingWalker>> walkers;
  std::vector<SignalLamps> lamps;
  fs::SceneObject notice;                // shown a moment after a red light
  std::vector<fs::Ref<fs::Text>> tallies;  // "Red lights: N" on the result panels
  float noticeSeconds = 2.5f;            // game time

  void Setup(TrafficPlan plan);
  const TrafficSim* Sim() const { return m_sim ? &*m_sim : nullptr; }

  int RedLightsRun() const { return m_redLights; }
  int CarTouches() const { return m_carTouches; }
  int PeopleTouched() const { return m_peopleTouched; }
  // A car's (or a person's) collider touched the bus (TrafficCar).
  void CountCarTouch() { ++m_carTouches; }
  void CountPersonTouch() { ++m_peopleTouched; }

  Hold HoldFor(const Footprint& bus, float comfortBrakeMps2) const override;
  bool ClearToCross(fs::Vec3 from, fs::Vec3 to) const override;

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  static constexpr fs::Color kLampOff{0.12f, 0.12f, 0.12f, 1};
  static constexpr fs::Color kRedOn{1.0f, 0.12f, 0.08f, 1};
  static constexpr fs::Color kAmberOn{1.0f, 0.68f, 0.05f, 1};
  static constexpr fs::Color kGreenOn{0.15f, 1.0f, 0.35f, 1};

 private:
  std::optional<Footprint> BusFootprint() const;
  void PlaceCars();
  void LightLamps();
  void WatchBus(const Footprint& bus);
  void Unregister();

  // Where each car was last put, while it is on the street.
  struct Placed {
    fs::Vec3 position;
    float yawDegrees = 0;
  };
  static bool SameBits(const Placed& a, const Placed& b);

  std::optional<TrafficSim> m_sim;
  std::vector<std::optional<Placed>> m_placed;
  std::vector<Footprint> m_people;  // each step's, kept to spare the allocation
  std::vector<bool> m_frontInBox;
  int m_redLights = 0;
  int m_carTouches = 0;
  int m_peopleTouched = 0;
  float m_noticeLeftSeconds = 0;
};

// On each car object (and each person on foot): tells the director when the
// bus touches it.
class TrafficCar : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "TrafficCar"; }
  fs::Ref<TrafficDirector> director;
  bool person = false;
  void OnCollisionEnter(const fs::Collision& collision) override;
};

// "Red lights: N", as the result panels show it.
std::string RedLightTally(int count);

}  // namespace traffic
