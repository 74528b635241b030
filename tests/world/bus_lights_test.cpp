#include "world/bus_lights.h"

#include <gtest/gtest.h>

#include <memory>

#include "level/vehicle_link.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_registry.h"
#include "support/engine_fixture.h"

namespace {

using fs::testing::EngineFixture;
using world::BusLights;

fs::MaterialPtr Lamp() { return std::make_shared<fs::Material>(); }

// A bus with its vehicle in the registry, its two indicator objects (hidden,
// as the level starts) and the lamps' shared materials.
struct LitBus {
  EngineFixture f;
  fs::RecordingVehicle vehicle;
  fs::VehicleRegistry registry;
  fs::SceneObject bus, li, ri;
  BusLights* lights = nullptr;

  explicit LitBus(bool linked = true) {
    f.engine().SetService(&registry);
    f.engine().SetFramesDrawn(true);  // lamps are lit only where frames are drawn
    bus = f.engine().CreateObject("Bus1");
    li = f.engine().CreateObject("LI", bus);
    ri = f.engine().CreateObject("RI", bus);
    li.SetActive(false);
    ri.SetActive(false);
    if (linked) bus.AddComponent<VehicleLink>()->handle = registry.Add(vehicle);
    lights = bus.AddComponent<BusLights>();
    lights->brakeLamps = Lamp();
    lights->leftLamps = Lamp();
    lights->rightLamps = Lamp();
    lights->leftIndicator = li;
    lights->rightIndicator = ri;
    f.Step(1);
  }
  void Brake(float amount) { vehicle.SetInput({0, 0, amount, false}); }
  fs::Color BrakeColor() const { return lights->brakeLamps->color; }
  fs::Color Left() const { return lights->leftLamps->color; }
  fs::Color Right() const { return lights->rightLamps->color; }
};

TEST(BusLights, BrakeLightsFollowTheVehiclesBrakeInput) {
  LitBus t;
  EXPECT_EQ(t.BrakeColor(), BusLights::kBrakeOff);
  struct Case {
    float brake;
    bool lit;
  } cases[] = {{1.0f, true}, {0.0f, false}, {0.3f, true}, {BusLights::kBrakeThreshold / 2, false}};
  for (const Case& c : cases) {
    t.Brake(c.brake);
    t.f.Step(1);
    EXPECT_EQ(t.BrakeColor(), c.lit ? BusLights::kBrakeOn : BusLights::kBrakeOff) << "brake " << c.brake;
  }
  // Throttle or a handbrake alone is no brake pedal.
  t.vehicle.SetInput({1, 0, 0, true});
  t.f.Step(1);
  EXPECT_EQ(t.BrakeColor(), BusLights::kBrakeOff);
}

TEST(BusLights, ABusWithoutVehicleNeverBrakes) {
  LitBus t(false);
  t.Brake(1);
  t.f.Step(3);
  EXPECT_EQ(t.BrakeColor(), BusLights::kBrakeOff);
}

TEST(BusLights, AShownIndicatorBlinksItsSideOnlyAndStopsDarkWhenHidden) {
  LitBus t;
  t.li.SetActive(true);
  // Lit at once, dark after half a period, lit again after a whole one.
  t.f.Step(1);
  EXPECT_EQ(t.Left(), BusLights::kIndicatorOn);
  EXPECT_EQ(t.Right(), BusLights::kIndicatorOff);
  t.f.Simulate(BusLights::kBlinkPeriodSeconds / 2);
  EXPECT_EQ(t.Left(), BusLights::kIndicatorOff);
  t.f.Simulate(BusLights::kBlinkPeriodSeconds / 2);
  EXPECT_EQ(t.Left(), BusLights::kIndicatorOn);
  // Both together (the hazard lights) blink in step.
  t.ri.SetActive(true);
  t.f.Simulate(BusLights::kBlinkPeriodSeconds / 2);
  EXPECT_EQ(t.Left(), t.Right());
  // Switched off in the dark half or the lit one, a lamp stays dark.
  t.li.SetActive(false);
  t.ri.SetActive(false);
  for (int frame = 0; frame < 60; ++frame) {
    t.f.Step(1);
    ASSERT_EQ(t.Left(), BusLights::kIndicatorOff) << "frame " << frame;
    ASSERT_EQ(t.Right(), BusLights::kIndicatorOff) << "frame " << frame;
  }
}

}  // namespace
