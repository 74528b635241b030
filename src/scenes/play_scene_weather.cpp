// The selected level's light and weather: the sun, sky, ambient colour and
// fog from its time of day and weather; at dusk and night (and in rain or
// fog) the buses' and cars' headlights lit, with pools of light on the road
// ahead of the buses; street lamps along the town's streets at dusk and
// night; in rain the drops, a darker, wetter road with puddles, and the
// wipers seen from the cab. Everything added here is drawn only: no
// collider, so driving is the same in any weather.

#include <cmath>

#include "scenes/bus_camera_rig.h"
#include "scenes/play_scene_parts.h"
#include "state/prefs_keys.h"
#include "platform/vehicle/vehicle_drive.h"
#include "weather/rain_shower.h"

namespace scenes::play {

namespace {

constexpr fs::Color kLampGlow{1.0f, 0.86f, 0.55f, 1};
constexpr fs::Color kHeadlightGlow{1.0f, 0.96f, 0.82f, 1};
constexpr fs::Color kTailGlow{1.0f, 0.1f, 0.06f, 1};

fs::SceneObject Glow(fs::Engine& e, fs::SceneObject parent, std::string name, fs::MeshKind kind, fs::Vec3 centre,
                     fs::Vec3 size, fs::Color color, float yaw = 0) {
  fs::SceneObject o = MakeShape(e, parent, std::move(name), kind, centre, size, color, yaw);
  auto* r = o.GetComponent<fs::MeshRenderer>();
  r->material->emissive = true;
  r->castShadows = false;
  return o;
}

void Light(fs::SceneObject lamp, fs::Color color) {
  if (auto* r = lamp.GetComponent<fs::MeshRenderer>()) {
    // A lamp's own material: the shared ones also colour the garage's bus.
    r->material = std::make_shared<fs::Material>(*r->material);
    r->material->color = color;
    r->material->emissive = true;
  }
}

// Headlights on, and a pool of light on the road ahead of each bus.
void LightBuses(PlayBuild& b) {
  fs::Engine& e = b.engine;
  for (fs::SceneObject bus : b.handler->AllVehicle_VX) {
    if (!bus.IsAlive() || bus.ChildCount() == 0) continue;
    fs::SceneObject model = bus.Child(0);
    for (const char* name : {"HeadlightLeft", "HeadlightRight"})
      if (fs::SceneObject lamp = model.FindDeep(name); lamp.IsAlive()) Light(lamp, kHeadlightGlow);
    // Lying on the road (the bus's origin rides some 0.25 m above it on its springs), from the
    // bumper on, brighter near the bus where the two overlap. Places are in
    // metres; sizes are the model's, which a smaller bus scales down.
    const fs::Vec3 scale = bus.LossyScale();
    const float s = scale.z > 0 ? 1.0f / scale.z : 1.0f;
    const float length = 5.5f * scale.z;
    // Three overlapping ovals, wider and fainter further out; from the chase camera
    // only the far one shows past the bus's roof.
    const struct {
      const char* name;
      float from, to, width, alpha;
    } beams[] = {{"HeadlightBeamNear", 0.0f, 6.0f, 2.6f, 0.22f},
                 {"HeadlightBeam", 5.5f, 20.0f, 3.6f, 0.2f},
                 {"HeadlightBeamFar", 19.5f, 38.0f, 5.2f, 0.13f}};
    for (const auto& beam : beams)
      Glow(e, model, beam.name, fs::MeshKind::Cylinder, {0, -0.17f, length + (beam.from + beam.to) / 2},
           {beam.width * s, 0.02f, (beam.to - beam.from) * s}, {1.0f, 0.9f, 0.6f, beam.alpha});
  }
  // The traffic's lamps.
  const std::vector<fs::SceneObject>& roots = b.handler->LevelThings;
  const size_t slot = size_t(b.levelNumber - 1);
  if (b.mode != prefs::kModeCity || slot >= roots.size()) return;
  fs::SceneObject traffic = roots[slot].Find("Traffic");
  if (!traffic.IsAlive()) return;
  for (fs::SceneObject car : traffic.Children())
    for (fs::SceneObject part : car.Children()) {
      if (part.Name() == "HeadLamp") Light(part, kHeadlightGlow);
      if (part.Name() == "TailLamp") Light(part, kTailGlow);
    }
}

// The street lamps the town was dressed with (their model's head hangs 1.3 m
// out over the road, 5.3 m up): each head glows and lights a pool beneath.
int LightStreetLamps(PlayBuild& b) {
  if (!b.scenery.IsAlive()) return 0;
  int lit = 0;
  for (fs::SceneObject lamp : b.scenery.Children()) {
    if (lamp.Name().rfind("StreetLamp", 0) != 0) continue;
    ++lit;
    Glow(b.engine, lamp, "LampGlow", fs::MeshKind::Box, {0, 5.32f, 1.3f}, {0.36f, 0.06f, 0.52f}, kLampGlow);
    Glow(b.engine, lamp, "LampPool", fs::MeshKind::Cylinder, {0, -0.1f, 2.2f}, {6.5f, 0.01f, 6.5f},
         {1.0f, 0.85f, 0.55f, 0.16f});
  }
  return lit;
}

// Where the town has no lamps of its own: lamp posts along both kerbs of
// every street, staggered, each lighting a pool of road beneath it.
void BuildStreetLamps(PlayBuild& b) {
  fs::Engine& e = b.engine;
  fs::SceneObject holder = e.CreateObject("StreetLamps", b.scenery.IsAlive() ? b.scenery : b.world);
  int index = 0;
  for (const RoadSegment& road : b.level->road) {
    const fs::Vec3 d = road.to - road.from;
    const float length = std::hypot(d.x, d.z);
    if (length < 20.0f) continue;
    const fs::Vec3 along{d.x / length, 0, d.z / length};
    const fs::Vec3 side{along.z, 0, -along.x};
    const float yaw = std::atan2(along.x, along.z) * fs::kRadToDeg;
    int k = 0;
    for (float t = 12.0f; t < length - 8.0f; t += 22.0f, ++k) {
      const float sign = k % 2 == 0 ? 1.0f : -1.0f;
      const fs::Vec3 foot = road.from + along * t + side * (sign * (road.widthM / 2 + 0.8f));
      fs::SceneObject post = e.CreateObject(Numbered("StreetLamp", ++index), holder);
      post.SetPosition(foot);
      post.SetEulerAngles({0, yaw, 0});
      MakeShape(e, post, "Pole", fs::MeshKind::Cylinder, {0, 2.75f, 0}, {0.16f, 5.5f, 0.16f}, {0.2f, 0.21f, 0.23f, 1});
      MakeShape(e, post, "Arm", fs::MeshKind::Box, {-sign * 0.7f, 5.45f, 0}, {1.4f, 0.1f, 0.12f},
                {0.2f, 0.21f, 0.23f, 1});
      Glow(e, post, "LampGlow", fs::MeshKind::Box, {-sign * 1.3f, 5.3f, 0}, {0.5f, 0.18f, 0.3f}, kLampGlow);
      Glow(e, post, "LampPool", fs::MeshKind::Cylinder, {-sign * 1.6f, 0.03f, 0}, {6.5f, 0.01f, 6.5f},
           {1.0f, 0.85f, 0.55f, 0.16f});
    }
  }
}

// Rain darkens the asphalt and leaves puddles that show the sky.
void WetRoads(PlayBuild& b) {
  if (!b.scenery.IsAlive()) return;
  int index = 0;
  for (fs::SceneObject part : b.scenery.Children()) {
    if (part.Name().rfind("Road", 0) != 0) continue;
    if (auto* r = part.GetComponent<fs::MeshRenderer>()) {
      const fs::Color c = r->material->color;
      r->material->color = {c.r * 0.62f, c.g * 0.64f, c.b * 0.72f, c.a};
    }
  }
  fs::Engine& e = b.engine;
  const fs::Color sky = e.GetRenderSettings().clearColor;
  for (const RoadSegment& road : b.level->road) {
    const fs::Vec3 d = road.to - road.from;
    const float length = std::hypot(d.x, d.z);
    const fs::Vec3 along = length > 0 ? fs::Vec3{d.x / length, 0, d.z / length} : fs::Vec3::Forward();
    const fs::Vec3 side{along.z, 0, -along.x};
    for (float t = 17.0f; t < length - 5.0f; t += 31.0f) {
      ++index;
      const float offset = float((index * 37) % 7 - 3) * road.widthM / 9.0f;
      MakeShape(e, b.scenery, Numbered("Puddle", index), fs::MeshKind::Cylinder,
                road.from + along * t + side * offset + fs::Vec3{0, 0.02f, 0},
                {1.6f + float(index % 3), 0.01f, 1.0f + float(index % 2)},
                {sky.r * 0.8f + 0.05f, sky.g * 0.8f + 0.05f, sky.b * 0.85f + 0.08f, 0.55f})
          .GetComponent<fs::MeshRenderer>()
          ->castShadows = false;
    }
  }
}

void BuildRain(PlayBuild& b) {
  fs::Engine& e = b.engine;
  fs::SceneObject holder = e.CreateObject("Rain", b.world);
  auto* shower = holder.AddComponent<weather::RainShower>();
  for (int i = 0; i < 140; ++i) {
    fs::SceneObject drop = MakeShape(e, holder, "Drop", fs::MeshKind::Box, {0, -100, 0}, {0.025f, 0.6f, 0.025f},
                                     {0.78f, 0.82f, 0.9f, 0.55f});
    auto* r = drop.GetComponent<fs::MeshRenderer>();
    r->castShadows = false;
    r->material->emissive = true;
    shower->drops.push_back(drop);
  }
  // Wipers ride with the camera, in front of the cab's eye.
  fs::SceneObject camera = b.handler->BUSCam.Find("Camera");
  auto* rig = b.handler->BUSCam.GetComponent<BusCameraRig>();
  if (!camera.IsAlive() || !rig) return;
  fs::SceneObject wipers = e.CreateObject("Wipers", camera);
  auto* sweep = wipers.AddComponent<weather::Wipers>();
  fs::Ref<BusCameraRig> rigRef(rig);
  sweep->visible = [rigRef] { return rigRef && rigRef->View() == CameraView::Cab; };
  for (float x : {-0.55f, 0.15f}) {
    fs::SceneObject pivot = e.CreateObject("WiperPivot", wipers);
    pivot.SetLocalPosition({x, -0.42f, 0.75f});
    MakeShape(e, pivot, "Blade", fs::MeshKind::Box, {0, 0.32f, 0}, {0.025f, 0.64f, 0.01f}, {0.06f, 0.06f, 0.06f, 1})
        .GetComponent<fs::MeshRenderer>()
        ->castShadows = false;
    sweep->blades.push_back(pivot);
  }
}

}  // namespace

void BuildTownLook(PlayBuild& b) {
  if (!b.level) return;
  const weather::TownLook look = weather::LookFor(b.level->timeOfDay, b.level->weather);
  if (fs::Light* sun = b.sun.Get()) {
    sun->color = look.sunColor;
    sun->intensity = look.sunIntensity;
    sun->Object().SetEulerAngles(look.sunEulerDegrees);
  }
  fs::RenderSettings& settings = b.engine.GetRenderSettings();
  settings.ambientSky = look.ambient;
  settings.clearColor = look.sky;
  settings.skyZenith = look.zenith;
  settings.ambientGround = look.groundAmbient;
  settings.cloudCover = look.cloudCover;
  settings.fogEndM = look.fogEndM;
  settings.windowsLit = look.windowsLit;
  if (look.headlights) LightBuses(b);
  if (look.streetLamps && b.mode == prefs::kModeCity && LightStreetLamps(b) == 0) BuildStreetLamps(b);
  if (look.wetRoad) WetRoads(b);
  if (look.rain) BuildRain(b);
  // The buses build their tyres when they start, after this.
  if (look.roadGrip != 1.0f)
    for (fs::SceneObject bus : b.handler->AllVehicle_VX)
      if (auto* drive = bus.GetComponent<fs::VehicleDrive>()) drive->tuning.frictionSlip *= look.roadGrip;
}

}  // namespace scenes::play
