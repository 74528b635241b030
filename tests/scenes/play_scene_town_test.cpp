// The town around the route, as the level scene builds it: traffic on the
// city levels whose cars count as cones, and a light and weather that are
// drawn only, never felt by the bus.

#include <gtest/gtest.h>

#include "platform/engine/physics_components.h"
#include "platform/engine/render_components.h"
#include "state/prefs_keys.h"
#include "support/play_world.h"
#include "platform/vehicle/vehicle_drive.h"
#include "traffic/traffic_director.h"
#include "weather/town_look.h"
#include "weather/rain_shower.h"

namespace {

using fs::testing::PlayWorld;

// Every collider under `root`, hidden parts included.
int Colliders(fs::SceneObject root) {
  int n = root.GetComponent<fs::Collider>() ? 1 : 0;
  for (fs::SceneObject child : root.Children()) n += Colliders(child);
  return n;
}

TEST(PlaySceneTown, CityLevelsGetTrafficWhoseCarsCountAsCones) {
  PlayWorld w(prefs::kModeCity, 4);
  auto* director = w.f.engine().FindObjectOfType<traffic::TrafficDirector>(true);
  ASSERT_NE(director, nullptr);
  ASSERT_NE(director->Sim(), nullptr);
  ASSERT_EQ(director->cars.size(), director->Sim()->Cars().size());
  ASSERT_FALSE(director->cars.empty());
  for (fs::SceneObject car : director->cars) {
    EXPECT_TRUE(car.CompareTag("cones")) << car.Name();
    auto* body = car.GetComponent<fs::PhysicsBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsKinematic());
    auto* collider = car.GetComponent<fs::Collider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_FALSE(collider->isTrigger);
  }
  EXPECT_FALSE(director->lamps.empty()) << "a signalled junction has its lamps";
  EXPECT_TRUE(w.Find("RedLightNotice").IsAlive());

  PlayWorld parking(prefs::kModeParking, 4);
  EXPECT_EQ(parking.f.engine().FindObjectOfType<traffic::TrafficDirector>(true), nullptr);
}

TEST(PlaySceneTown, NightAndRainAreDrawnOnly) {
  // City 12: a rainy night.
  PlayWorld wet(prefs::kModeCity, 12);
  fs::Engine& e = wet.f.engine();
  EXPECT_GT(e.GetRenderSettings().fogEndM, 0.0f);
  auto* shower = e.FindObjectOfType<weather::RainShower>(true);
  ASSERT_NE(shower, nullptr);
  EXPECT_GT(shower->drops.size(), 50u);
  for (const char* part : {"Rain", "Wipers"}) {
    fs::SceneObject o = wet.Find(part);
    ASSERT_TRUE(o.IsAlive()) << part;
    EXPECT_EQ(Colliders(o), 0) << part << " would be felt by the bus";
  }
  // The street lamps glow, and light the road under them.
  fs::SceneObject glow = wet.Find("LampGlow");
  ASSERT_TRUE(glow.IsAlive());
  EXPECT_TRUE(glow.GetComponent<fs::MeshRenderer>()->material->emissive);
  EXPECT_TRUE(wet.Find("LampPool").IsAlive());
  fs::SceneObject beam = wet.Find("HeadlightBeam");
  ASSERT_TRUE(beam.IsAlive());
  EXPECT_EQ(beam.GetComponent<fs::Collider>(), nullptr);
  EXPECT_TRUE(beam.GetComponent<fs::MeshRenderer>()->material->emissive);

  // City 3: a clear noon, with none of it.
  PlayWorld dry(prefs::kModeCity, 3);
  EXPECT_EQ(dry.f.engine().GetRenderSettings().fogEndM, 0.0f);
  EXPECT_EQ(dry.f.engine().FindObjectOfType<weather::RainShower>(true), nullptr);
  EXPECT_FALSE(dry.Find("LampGlow").IsAlive());
  EXPECT_FALSE(dry.Find("HeadlightBeam").IsAlive());
}

TEST(PlaySceneTown, PeopleOnFootAreMetByTheBusLikeCones) {
  PlayWorld w(prefs::kModeCity, 3);
  auto* director = w.f.engine().FindObjectOfType<traffic::TrafficDirector>(true);
  ASSERT_NE(director, nullptr);
  // The two at the zebra are the director's, so the cars and the bus wait for them.
  ASSERT_EQ(director->walkers.size(), 2u);
  fs::SceneObject people = w.Find("Pedestrians");
  ASSERT_TRUE(people.IsAlive());
  ASSERT_GT(people.Children().size(), 2u);
  for (fs::SceneObject person : people.Children()) {
    SCOPED_TRACE(std::string(person.Name()));
    EXPECT_TRUE(person.CompareTag("cones"));
    auto* body = person.GetComponent<fs::PhysicsBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsKinematic());
    auto* collider = person.GetComponent<fs::Collider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_FALSE(collider->isTrigger);
    auto* touch = person.GetComponent<traffic::TrafficCar>();
    ASSERT_NE(touch, nullptr);
    EXPECT_TRUE(touch->person);
  }
}

TEST(PlaySceneTown, ARainyLevelsBusesGripLess) {
  auto grips = [](int level) {
    PlayWorld w(prefs::kModeCity, level);
    std::vector<float> out;
    for (fs::SceneObject bus : w.Handler()->AllVehicle_VX)
      out.push_back(bus.GetComponent<fs::VehicleDrive>()->tuning.frictionSlip);
    return out;
  };
  // City 12 is wet, city 3 dry; the same buses.
  const std::vector<float> wet = grips(12), dry = grips(3);
  ASSERT_EQ(wet.size(), dry.size());
  ASSERT_FALSE(dry.empty());
  for (size_t i = 0; i < dry.size(); ++i) EXPECT_FLOAT_EQ(wet[i], dry[i] * weather::kWetRoadGrip) << "bus " << i;
}

}  // namespace
