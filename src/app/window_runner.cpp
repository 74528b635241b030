#include "app/window_runner.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/save_notice.h"
#include "replay/ghost.h"
#include "platform/audio/mixer_audio_output.h"
#include "platform/engine/engine.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/scene_frame.h"
#include "platform/render/synthetic_input.h"
#include "platform/render/window.h"
#include "platform/render/window_settings_file.h"
#include "platform/ui/ad_placeholders.h"
#include "platform/ui/imgui_ui_painter.h"
#include "platform/ui/screen_fade.h"
#include "platform/ui/ui_frame.h"
#include "platform/ui/ui_scale.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/driving_controls.h"

namespace app {

namespace {

// Notes that a scene was loaded (at the end of the frame that asked).
struct SceneLoads final : fs::EngineObserver {
  bool loaded = false;
  void OnSceneLoaded(int, std::string_view) override { loaded = true; }
};

using fs::app::InputCommand;
using fs::app::InputScript;
using fs::app::ParseInputScript;

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kFixedStepSeconds = 1.0 / 60.0;

// The processor time of the whole process, the GL driver's threads included:
// beside the wall time, what a frame costs on a machine that others share.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The saves' notice strip, drawn over everything else; it takes no input.
class SaveNoticeOverlay final : public fs::UiOverlay {
 public:
  explicit SaveNoticeOverlay(SaveNotice* notice) : m_notice(notice) {}
  void Input(fs::Engine&, const fs::UiFrameInput&) override {}
  void AddElements(fs::Engine& engine, const fs::SceneUi&, std::vector<fs::UiElement>& out,
                   fs::Vec2 canvas) override {
    if (!m_notice) return;
    if (auto notice = m_notice->Element(engine.GetTime().RealTime(), canvas)) out.push_back(*notice);
  }

 private:
  SaveNotice* m_notice;
};

std::string TimestampedPath(const std::string& dir) {
  char name[64];
  std::time_t now = std::time(nullptr);
  std::strftime(name, sizeof name, "farestage-%Y%m%d-%H%M%S.png", std::localtime(&now));
  return dir + "/" + name;
}

// Applies what the last run left to `settings`, under the options given now,
// and returns the file to keep this run's geometry in.
fs::WindowSettingsFile RestoreGeometry(const WindowOptions& options, fs::WindowSettings& settings) {
  fs::WindowSettingsFile file(options.geometryFile.empty() ? fs::DefaultWindowSettingsPath()
                                                           : std::filesystem::path(options.geometryFile));
  std::vector<std::string> messages;
  if (std::optional<fs::WindowGeometry> g = file.Load(messages)) {
    if (!options.sizeGiven) {
      settings.widthPx = g->widthPx;
      settings.heightPx = g->heightPx;
    }
    settings.xPx = g->xPx;
    settings.yPx = g->yPx;
    settings.fullscreen = options.fullscreen || g->fullscreen;
  }
  for (const std::string& m : messages) std::fprintf(stderr, "farestage: %s\n", m.c_str());
  return file;
}

void KeepGeometry(const fs::WindowSettingsFile& file, fs::Window& window) {
  std::string error;
  if (!file.Save(window.Geometry(), error)) std::fprintf(stderr, "farestage: window settings: %s\n", error.c_str());
}

// What the bus obeys and does now, for the input script's `report`.
void Report(fs::Engine& engine, const fs::UiFrame& ui, int frame) {
  auto* vehicles = engine.Service<fs::VehicleRegistry>();
  auto* controls = engine.Service<fs::VehicleControls>();
  const fs::Vehicle* bus = vehicles ? vehicles->Current() : nullptr;
  const fs::VehicleInput in = bus ? bus->Input() : fs::VehicleInput{};
  const fs::SceneObject focus = engine.Handle(ui.FocusedObject());
  std::printf(
      "input_report frame=%d scene=%s scheme=%d bus=%d steer=%.3f throttle=%.3f brake=%.3f speed=%.3f wheel=%.1f "
      "handbrake=%d focus=%s\n",
      frame, std::string(engine.ActiveSceneName()).c_str(), controls ? int(controls->Scheme()) : -1, bus ? 1 : 0,
      in.steer, in.throttle, in.brake, bus ? bus->SpeedMps() : 0.0f, controls ? controls->SteeringWheelDegrees() : 0.0f,
      in.handbrake ? 1 : 0, focus.IsAlive() ? std::string(focus.Name()).c_str() : "-");
  std::fflush(stdout);
}

// Runs the input script's commands that follow `frame`.
void PlayInput(const InputScript& script, std::size_t& next, int frame, fs::SyntheticInput& synthetic,
               fs::Engine& engine, fs::UiFrame& ui, int widthPx, int heightPx) {
  using K = InputCommand::Kind;
  for (; next < script.commands.size() && script.commands[next].frame <= frame; ++next) {
    const InputCommand& c = script.commands[next];
    std::string error;
    switch (c.kind) {
      case K::Finger:
        synthetic.Finger(c.action == "down" ? fs::FingerAction::Down
                         : c.action == "up" ? fs::FingerAction::Up
                                            : fs::FingerAction::Move,
                         c.id, c.x, c.y);
        break;
      case K::MouseMove:
        synthetic.MouseMove(int(c.x * float(widthPx)), int(c.y * float(heightPx)));
        break;
      case K::Key:
        if (!synthetic.Key(c.name, c.action == "down")) error = "no key is named " + c.name;
        break;
      case K::PadAttach:
        (void)synthetic.AttachPad(error);
        break;
      case K::PadDetach:
        synthetic.DetachPad();
        break;
      case K::PadAxis: {
        fs::GamepadAxis axis{};
        if (!fs::GamepadAxisFromName(c.name, axis)) error = "no pad axis is named " + c.name;
        else if (!synthetic.PadAxis(axis, c.x)) error = "no pad is attached";
        break;
      }
      case K::PadButton: {
        fs::GamepadButton button{};
        if (!fs::GamepadButtonFromName(c.name, button)) error = "no pad button is named " + c.name;
        else if (!synthetic.PadButton(button, c.action == "down")) error = "no pad is attached";
        break;
      }
      case K::PadSensor:
        if (!synthetic.PadSensor(c.action == "gyro", c.x, c.y, c.z)) error = "no pad is attached";
        break;
      case K::Press:
        ui.Press(c.name);
        break;
      case K::Report:
        Report(engine, ui, frame);
        break;
    }
    if (!error.empty()) std::fprintf(stderr, "farestage: input script line %d: %s\n", c.line, error.c_str());
  }
}

}  // namespace

int RunWindow(const WindowOptions& options, const GameInstaller& install) {
  std::string error;
  InputScript inputScript;
  if (!ParseInputScript(options.inputScript, inputScript, error)) {
    std::fprintf(stderr, "farestage: %s: %s\n", options.inputScriptName.c_str(), error.c_str());
    return 2;
  }
  fs::WindowSettings settings;
  settings.widthPx = options.widthPx;
  settings.heightPx = options.heightPx;
  settings.fullscreen = options.fullscreen;
  settings.hidden = options.hidden;
  std::optional<fs::WindowSettingsFile> remembered;
  if (options.rememberGeometry) remembered = RestoreGeometry(options, settings);
  std::unique_ptr<fs::Window> window = fs::Window::Open(settings, error);
  if (!window) {
    std::fprintf(stderr, "farestage: cannot open a window: %s\n", error.c_str());
    return 1;
  }
  // At once too, so a run that is killed still leaves the file of its start.
  if (remembered) KeepGeometry(*remembered, *window);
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

  fs::SteadyClock steadyClock;
  // Whole milliseconds: a replay keeps each frame's step, and steps that
  // repeat pack small.
  fs::MillisecondClock wallClock(steadyClock);
  fs::ManualClock stepClock;
  fs::Clock& clock = options.clock       ? *options.clock
                     : options.fixedStep ? static_cast<fs::Clock&>(stepClock)
                                         : static_cast<fs::Clock&>(wallClock);
  WindowFrameDriver* const driver = options.frameDriver;
  // Made on the heap so it can end before the services the game installed.
  auto engineOwner = std::make_unique<fs::Engine>(clock);
  fs::Engine& engine = *engineOwner;
  engine.SetFramesDrawn(true);
  std::string audioReason;
  engine.SetAudioOutput(std::make_unique<fs::MixerAudioOutput>(/*openDevice=*/true, &audioReason));
  std::shared_ptr<void> game = install(engine);
  // The game's vibration (a cone hit, a failed level) rumbles the pad in use.
  engine.GetApplication().vibrator = [w = window.get()](int milliseconds) { w->Rumble(0.6f, milliseconds); };
  fs::SyntheticInput synthetic(*window);
  std::size_t nextInput = 0;
  // The game's own input and clicks go to the engine, which takes them in
  // its poll step: the frame order in engine.h is the whole frame.
  fs::AdPlaceholders adPlaceholders;
  scenes::DrivingControls drivingControls;
  // Cuts between screens fade through black (drawn only in the window).
  fs::ScreenFade screenFade;
  auto uiFrame = std::make_unique<fs::UiFrame>(engine);
  uiFrame->AddOverlay(&screenFade);
  // A replay drives the bus itself and has no advertisements to show: no
  // pads to press and no placeholders.
  if (!driver) uiFrame->AddOverlay(&adPlaceholders);
  if (!driver) uiFrame->AddOverlay(&drivingControls);
  SaveNoticeOverlay saveNotice(options.saveNotice);
  uiFrame->AddOverlay(&saveNotice);
  if (driver) uiFrame->AddOverlay(&driver->Overlay());
  // While a driver runs the frames the game hears nothing from the player.
  const fs::InputState noInput;
  double lastWall = steadyClock.NowSeconds();

  int exitCode = 0;
  int frame = 0;
  // The frame the screenshot waits for once its object has shown (0: not yet).
  int shotFrame = 0;
  // A scene loaded at the end of a frame stands as built until its
  // behaviours start in the next: what they hide at once (the countdown's
  // GO!) has not been shown yet, so such a frame does not count.
  SceneLoads sceneLoads;
  if (!options.shotAfterObject.empty()) engine.AddObserver(&sceneLoads);
  fs::RenderFrame renderFrame;
  fs::SteadyClock profileClock;
  double profileStart = profileClock.NowSeconds();
  double profileCpuStart = ProcessCpuSeconds();
  for (;;) {
    const fs::InputState& in = window->PollEvents();
    if (in.quitRequested || engine.GetApplication().QuitRequested() || (driver && driver->QuitRequested())) break;
    if (in.WasPressed(fs::Key::F11)) {
      window->SetFullscreen(!window->IsFullscreen());
      if (remembered) KeepGeometry(*remembered, *window);
    }
    // The pad and the keys move between buttons unless they drive (or a
    // replay runs the frames).
    uiFrame->SetNavigation(!driver && drivingControls.WantsMenuNavigation(engine));
    // G turns the ghost of the best run off or back on.
    if (!driver && in.WasPressed(fs::Key::G))
      if (auto* ghost = engine.Service<fs::replay::Ghost>()) ghost->Flip();
    bool screenshot = in.WasPressed(fs::Key::F12);
    int w = window->WidthPx(), h = window->HeightPx();
    // The layout stretches to the window's shape: anchors and banners are
    // placed on the canvas the painter scales to this window.
    const fs::Vec2 canvas = fs::UiScale::ForWindow(w, h).CanvasSize();
    engine.GetScreen().width = w;
    engine.GetScreen().height = h;
    uiFrame->SetInput(driver ? noInput : in, {float(w), float(h)});

    const double wallNow = steadyClock.NowSeconds();
    if (driver) {
      driver->Drive(engine, in, options.fixedStep ? kFixedStepSeconds : wallNow - lastWall);
    } else {
      if (options.fixedStep) stepClock.Advance(kFixedStepSeconds);
      engine.Frame();
    }
    lastWall = wallNow;

    // The world's drawing waits when the caller wants just the one late
    // picture; the UI is painted every frame, since painting it is what
    // finds the buttons under fingers and clicks.
    if (options.drawFrom == WindowOptions::kDrawFromShown ? shotFrame != 0 : frame + 1 >= options.drawFrom) {
      renderer->SetQualityLevel(engine.GetScreen().QualityLevel());
      // Both fill buffers kept from frame to frame.
      fs::BuildRenderFrame(engine, renderFrame);
      if (driver) driver->AdjustCamera(engine, renderFrame.camera);
      renderer->Render(renderFrame, w, h);
    }
    painter->Draw(uiFrame->Compose(canvas), in, uiFrame->DrawnInteraction());

    ++frame;
    for (const WindowOptions::Click& c : options.clicks) {
      if (frame == c.frame) window->PushMouseButton(c.x, c.y, true);
      if (frame == c.frame + 1) window->PushMouseButton(c.x, c.y, false);
    }
    if (!options.pressObject.empty() && frame == options.pressFrame) uiFrame->Press(options.pressObject);
    PlayInput(inputScript, nextInput, frame, synthetic, engine, *uiFrame, w, h);
    for (const fs::SyntheticInput::Rumble& r : synthetic.TakeRumbles()) {
      std::printf("pad_rumble frame=%d low=%u high=%u\n", frame, unsigned(r.low), unsigned(r.high));
      std::fflush(stdout);
    }
    if (options.profileFrames > 0 && frame % options.profileFrames == 0) {
      double now = profileClock.NowSeconds();
      const double cpu = ProcessCpuSeconds();
      std::printf("frame_ms=%.2f cpu_ms=%.2f quality=%d scene=%s\n", (now - profileStart) * 1000.0 / options.profileFrames,
                  (cpu - profileCpuStart) * 1000.0 / options.profileFrames, engine.GetScreen().QualityLevel(),
                  std::string(engine.ActiveSceneName()).c_str());
      profileCpuStart = cpu;
      std::fflush(stdout);
      profileStart = now;
    }
    bool last = options.frames > 0 && frame >= options.frames;
    bool shoot = last && !options.screenshotPath.empty();
    if (!options.shotAfterObject.empty()) {
      // Undrawn until the object shows, the picture is at least one frame later.
      if (shotFrame == 0 && !sceneLoads.loaded && engine.Find(options.shotAfterObject))
        shotFrame = frame + std::max(options.shotAfterFrames, options.drawFrom == WindowOptions::kDrawFromShown ? 1 : 0);
      // Waiting for an object, running out of frames is a failed run: no
      // picture of some other moment is left for whoever checks it.
      shoot = shotFrame != 0 && frame >= shotFrame;
      if (last && !shoot) {
        std::fprintf(stderr, "farestage: --screenshot-after: %s was not shown within %d frames\n",
                     options.shotAfterObject.c_str(), options.frames);
        exitCode = 1;
      }
      last = last || shoot;
      sceneLoads.loaded = false;
    }
    if (screenshot || shoot) {
      std::string path = shoot ? options.screenshotPath : TimestampedPath(options.screenshotDir);
      if (!renderer->SaveScreenshotPng(path)) std::fprintf(stderr, "farestage: could not save %s\n", path.c_str());
    }
    window->SwapBuffers();
    if (last) break;
  }
  if (remembered) KeepGeometry(*remembered, *window);
  if (!options.shotAfterObject.empty()) engine.RemoveObserver(&sceneLoads);
  engine.GetApplication().vibrator = nullptr;
  uiFrame.reset();
  engineOwner.reset();
  game.reset();
  return exitCode;
}

}  // namespace app
