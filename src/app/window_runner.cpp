#include "app/window_runner.h"

#include <cstdio>
#include <ctime>

#include "app/touch_overlay.h"
#include "app/save_notice.h"
#include "platform/ads_sdk/ads_sdk.h"
#include "platform/audio/mixer_audio_output.h"
#include "platform/engine/engine.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/scene_frame.h"
#include "platform/render/window.h"
#include "platform/ui/imgui_ui_painter.h"
#include "platform/ui/scene_ui.h"
#include "platform/ui/ui_scale.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_registry.h"

namespace app {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kFixedStepSeconds = 1.0 / 60.0;

bool Held(const fs::UiInteraction& ui, uint64_t id) {
  for (uint64_t h : ui.held)
    if (h == id) return true;
  return false;
}
bool Clicked(const fs::UiInteraction& ui, uint64_t id) {
  for (uint64_t h : ui.clicked)
    if (h == id) return true;
  return false;
}

fs::UiElement Box(uint64_t id, fs::Rect rect, fs::Color color, std::string text, int order, float fontSize = 28) {
  fs::UiElement e;
  e.kind = id ? fs::UiElement::Kind::Button : fs::UiElement::Kind::Image;
  e.id = id;
  e.screenRect = rect;
  e.color = color;
  e.text = std::move(text);
  e.textColor = {1, 1, 1, 1};
  e.fontSizePx = fontSize;
  e.order = order;
  e.blocksInput = id == 0;
  return e;
}

// The placeholders of the stand-in advertising SDK.
void AddAdElements(fs::ads::AdsSdk* ads, std::vector<fs::UiElement>& out, fs::Vec2 canvas) {
  if (!ads) return;
  const int top = 1 << 20;
  for (const fs::ads::BannerPlacement& b : ads->VisibleBanners(canvas))
    out.push_back(Box(0, {b.rect.origin.x, b.rect.origin.y, b.rect.size.x, b.rect.size.y},
                      {0.15f, 0.15f, 0.2f, 0.9f}, "Advertisement", top, 18));
  if (auto shown = ads->ShownAd()) {
    out.push_back(Box(0, {0, 0, canvas.x, canvas.y}, {0.05f, 0.05f, 0.08f, 0.97f},
                      "Advertisement (" + shown->unitId + ")", top + 1, 36));
    out.push_back(Box(kIdAdClose, {canvas.x - 90, 20, 70, 70}, {0.6f, 0.1f, 0.1f, 1}, "X", top + 2));
    if (shown->format != fs::ads::AdFormat::Interstitial && !shown->rewardEarned)
      out.push_back(Box(kIdAdEarn, {canvas.x / 2 - 160, canvas.y - 160, 320, 90}, {0.1f, 0.5f, 0.2f, 1},
                        "Watch to the end", top + 2));
  }
}

fs::KeyboardState KeysOf(const fs::InputState& in) {
  fs::KeyboardState k;
  k.up = in.IsDown(fs::Key::Up);
  k.down = in.IsDown(fs::Key::Down);
  k.left = in.IsDown(fs::Key::Left);
  k.right = in.IsDown(fs::Key::Right);
  k.w = in.IsDown(fs::Key::W);
  k.a = in.IsDown(fs::Key::A);
  k.s = in.IsDown(fs::Key::S);
  k.d = in.IsDown(fs::Key::D);
  k.space = in.IsDown(fs::Key::Space);
  return k;
}

fs::PadState PadOf(const fs::InputState& in) {
  fs::PadState p;
  const fs::GamepadState& g = in.gamepad;
  p.connected = g.connected;
  p.leftStickX = g.Axis(fs::GamepadAxis::LeftX);
  p.leftTrigger = g.Axis(fs::GamepadAxis::TriggerLeft);
  p.rightTrigger = g.Axis(fs::GamepadAxis::TriggerRight);
  p.buttonA = g.IsDown(fs::GamepadButton::A);
  p.buttonB = g.IsDown(fs::GamepadButton::B);
  p.buttonX = g.IsDown(fs::GamepadButton::X);
  return p;
}

// The developer's --press: the same path a click on the painted button takes.
void PressShown(fs::Engine& engine, const std::string& name) {
  fs::SceneObject object = engine.Find(name);
  auto* button = object.GetComponent<fs::Button>();
  if (!button || !button->Click()) std::fprintf(stderr, "farestage: --press: no shown button %s\n", name.c_str());
}

std::string TimestampedPath(const std::string& dir) {
  char name[64];
  std::time_t now = std::time(nullptr);
  std::strftime(name, sizeof name, "farestage-%Y%m%d-%H%M%S.png", std::localtime(&now));
  return dir + "/" + name;
}

}  // namespace

int RunWindow(const WindowOptions& options, const GameInstaller& install) {
  std::string error;
  fs::WindowSettings settings;
  settings.widthPx = options.widthPx;
  settings.heightPx = options.heightPx;
  settings.fullscreen = options.fullscreen;
  settings.hidden = options.hidden;
  std::unique_ptr<fs::Window> window = fs::Window::Open(settings, error);
  if (!window) {
    std::fprintf(stderr, "farestage: cannot open a window: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<fs::GlRenderer> renderer = fs::GlRenderer::Create(error);
  if (!renderer) {
    std::fprintf(stderr, "farestage: cannot start OpenGL: %s\n", error.c_str());
    return 1;
  }
  std::string warning;
  std::unique_ptr<fs::ImGuiUiPainter> painter =
      fs::ImGuiUiPainter::Create(window->NativeWindow(), window->GlContext(), kFontPath, error, warning);
  if (!painter) {
    std::fprintf(stderr, "farestage: cannot start the UI: %s\n", error.c_str());
    return 1;
  }
  if (!warning.empty()) std::fprintf(stderr, "farestage: %s\n", warning.c_str());

  fs::SteadyClock wallClock;
  fs::ManualClock stepClock;
  fs::Clock& clock = options.fixedStep ? static_cast<fs::Clock&>(stepClock) : wallClock;
  // Made on the heap so it can end before the services the game installed.
  auto engineOwner = std::make_unique<fs::Engine>(clock);
  fs::Engine& engine = *engineOwner;
  std::string audioReason;
  engine.SetAudioOutput(std::make_unique<fs::MixerAudioOutput>(/*openDevice=*/true, &audioReason));
  std::shared_ptr<void> game = install(engine);

  int frame = 0;
  fs::UiInteraction lastUi;
  fs::SteadyClock profileClock;
  double profileStart = profileClock.NowSeconds();
  for (;;) {
    const fs::InputState& in = window->PollEvents();
    if (in.quitRequested || engine.GetApplication().QuitRequested()) break;
    if (in.WasPressed(fs::Key::F11)) window->SetFullscreen(!window->IsFullscreen());
    bool screenshot = in.WasPressed(fs::Key::F12);
    int w = window->WidthPx(), h = window->HeightPx();
    // The layout stretches to the window's shape: anchors and banners are
    // placed on the canvas the painter scales to this window.
    const fs::Vec2 canvas = fs::UiScale::ForWindow(w, h).CanvasSize();
    engine.GetScreen().width = w;
    engine.GetScreen().height = h;

    auto* ads = engine.Service<fs::ads::AdsSdk>();
    if (ads && Clicked(lastUi, kIdAdEarn)) ads->EarnShownAdReward();
    if (ads && Clicked(lastUi, kIdAdClose)) ads->CloseShownAd();

    auto* controls = engine.Service<fs::VehicleControls>();
    auto* vehicles = engine.Service<fs::VehicleRegistry>();
    bool driving = controls && vehicles && vehicles->Current();
    if (controls) {
      fs::TouchControlsState touch;
      touch.leftHeld = Held(lastUi, kIdLeft);
      touch.rightHeld = Held(lastUi, kIdRight);
      touch.accelerateHeld = Held(lastUi, kIdAccelerate);
      touch.brakeHeld = Held(lastUi, kIdBrake);
      // Tilt follows the mouse across the window; the wheel follows the
      // pointer's sideways drag while held.
      float x = w > 0 ? in.mousePositionPx.x / float(w) * 2 - 1 : 0;
      touch.tilt = controls->Scheme() == fs::ControlScheme::Tilt && driving ? x : 0;
      touch.wheelHeld = Held(lastUi, kIdWheel);
      touch.wheelDegrees = x * fs::VehicleControls::kWheelLockDegrees;
      controls->Update(KeysOf(in), PadOf(in), touch, engine.GetTime().UnscaledDeltaTime());
    }

    if (options.fixedStep) stepClock.Advance(kFixedStepSeconds);
    engine.Frame();

    renderer->SetQualityLevel(engine.GetScreen().QualityLevel());
    renderer->Render(fs::BuildRenderFrame(engine), w, h);
    fs::SceneUi ui = fs::CollectSceneUi(engine, canvas);
    std::vector<fs::UiElement> elements = ui.elements;
    if (driving && !(ads && ads->ShownAd())) AddTouchControls(engine, ui, elements);
    AddAdElements(ads, elements, canvas);
    if (options.saveNotice)
      if (auto notice = options.saveNotice->Element(engine.GetTime().RealTime(), canvas)) elements.push_back(*notice);
    lastUi = painter->Draw(elements, in);
    fs::ApplyUiClicks(ui, lastUi);

    ++frame;
    for (const WindowOptions::Click& c : options.clicks) {
      if (frame == c.frame) window->PushMouseButton(c.x, c.y, true);
      if (frame == c.frame + 1) window->PushMouseButton(c.x, c.y, false);
    }
    if (!options.pressObject.empty() && frame == options.pressFrame) PressShown(engine, options.pressObject);
    if (options.profileFrames > 0 && frame % options.profileFrames == 0) {
      double now = profileClock.NowSeconds();
      std::printf("frame_ms=%.2f quality=%d scene=%s\n", (now - profileStart) * 1000.0 / options.profileFrames,
                  engine.GetScreen().QualityLevel(), std::string(engine.ActiveSceneName()).c_str());
      std::fflush(stdout);
      profileStart = now;
    }
    bool last = options.frames > 0 && frame >= options.frames;
    if (screenshot || (last && !options.screenshotPath.empty())) {
      std::string path = last && !options.screenshotPath.empty() ? options.screenshotPath
                                                                  : TimestampedPath(options.screenshotDir);
      if (!renderer->SaveScreenshotPng(path)) std::fprintf(stderr, "farestage: could not save %s\n", path.c_str());
    }
    window->SwapBuffers();
    if (last) break;
  }
  engineOwner.reset();
  game.reset();
  return 0;
}

}  // namespace app
