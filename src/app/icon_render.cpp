#include "app/icon_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/game_services.h"
#include "app/icon_image.h"
#include "platform/engine/clock.h"
#include "platform/engine/engine.h"
#include "platform/engine/render_components.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/png_file.h"
#include "platform/render/render_frame.h"
#include "platform/render/window.h"
#include "scenes/data_loader.h"

namespace fs::app {

namespace {

constexpr int kLevelSceneIndex = 2;

void Complain(const std::string& message) { std::fprintf(stderr, "farestage: %s\n", message.c_str()); }

// The shown parts of a model: its root and every descendant that is shown
// itself (lamps and particles start hidden), whether or not the root is.
void CollectModel(SceneObject object, bool isRoot, std::vector<DrawItem>& out) {
  if (!isRoot && !object.ActiveSelf()) return;
  if (auto* r = object.GetComponent<MeshRenderer>()) {
    DrawItem item;
    item.mesh = r->mesh;
    item.modelMesh = r->model.get();
    item.model = object.WorldMatrix();
    item.color = r->material ? r->material->color : Color{};
    item.castsShadow = r->castShadows;
    if (r->material) {
      item.emissive = r->material->emissive;
      item.surface = r->material->surface;
    }
    out.push_back(item);
  }
  for (SceneObject child : object.Children()) CollectModel(child, false, out);
}

// A camera at `eye` looking at `target` (the camera looks along its +z).
Quat LookRotation(Vec3 eye, Vec3 target) {
  const Vec3 d = Normalize(target - eye);
  const float yawDeg = std::atan2(d.x, d.z) / kDegToRad;
  const float pitchDeg = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) / kDegToRad;
  return Quat::Euler({pitchDeg, yawDeg, 0});
}

RgbaImage Draw(GlRenderer& renderer, RenderFrame frame, Color background, int sidePx) {
  frame.clearColor = background;
  // The matte is found from the two backgrounds, so nothing else may differ.
  frame.sky.drawn = false;
  renderer.Render(frame, sidePx, sidePx);
  RgbaImage image;
  image.pixels = renderer.ReadSceneRgba(image.widthPx, image.heightPx);
  return image;
}

}  // namespace

int RenderIcon(int sizePx, const std::string& path) {
  // A run of its own: a fresh store in memory and no network.
  ServiceOptions serviceOptions;
  serviceOptions.headless = true;
  GameServices services(serviceOptions);
  if (!services.DataError().empty()) {
    Complain(services.DataError());
    return 2;
  }

  std::string error;
  WindowSettings settings;
  settings.widthPx = settings.heightPx = 64;
  settings.hidden = true;
  settings.resizable = false;
  std::unique_ptr<Window> window = Window::Open(settings, error);
  if (!window) {
    Complain("--render-icon needs a display: " + error);
    return 1;
  }
  std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(error);
  if (!renderer) {
    Complain("cannot start OpenGL: " + error);
    return 1;
  }
  renderer->SetQualityLevel(3);

  ManualClock clock;
  auto engine = std::make_unique<Engine>(clock);
  services.Install(*engine);
  services.RegisterScenes(*engine);
  engine->LoadSceneNow(kLevelSceneIndex);
  const std::string& busName = services.Data()->settings.buses.front().name;
  SceneObject bus = engine->FindIncludingHidden(busName);
  if (!bus.IsAlive()) {
    Complain("the level scene has no bus " + busName);
    return 2;
  }
  bus.SetPositionAndRotation({0, 0, 0}, Quat::Identity());

  RenderFrame frame;
  CollectModel(bus, true, frame.items);
  // The bus's front is +z. Seen from close ahead and to its right, a little
  // from above, it shows its face, its windows down the side and its wheels,
  // and the near end's perspective keeps the long body close to square.
  const Vec3 target{0, 1.6f, 0.8f};
  const Vec3 eye = target + Normalize(Vec3{0.55f, 0.22f, 1.0f}) * 15.0f;
  frame.camera.position = eye;
  frame.camera.rotation = LookRotation(eye, target);
  frame.camera.fovYDegrees = 60;
  frame.camera.nearClip = 1;
  frame.camera.farClip = 200;
  frame.light.direction = Normalize(Vec3{-0.5f, -1.0f, -0.35f});
  // Bright and even, as a studio shot: every face keeps the livery's yellow.
  frame.light.intensity = 1.1f;
  frame.skyAmbient = {0.66f, 0.67f, 0.7f, 1};
  frame.sky.groundAmbient = {0.5f, 0.5f, 0.5f, 1};

  // Drawn large and scaled down, so small icons keep clean edges.
  const int side = std::clamp(sizePx * 4, 512, 2048);
  const RgbaImage overBlack = Draw(*renderer, frame, {0, 0, 0, 1}, side);
  const RgbaImage overWhite = Draw(*renderer, frame, {1, 1, 1, 1}, side);
  if (overBlack.pixels.empty() || overBlack.widthPx != overWhite.widthPx) {
    Complain("the icon could not be read back from OpenGL");
    return 1;
  }
  // The hicolor theme's icons leave a small margin round the picture.
  const int margin = std::max(0, static_cast<int>(std::lround(sizePx / 32.0)));
  const RgbaImage icon = FitIntoSquare(MatteFromBlackAndWhite(overBlack, overWhite), sizePx, margin);
  engine.reset();
  if (!WritePngRgba(path, icon.widthPx, icon.heightPx, icon.pixels)) {
    Complain("could not write " + path);
    return 2;
  }
  return 0;
}

}  // namespace fs::app
