// Opens a window, renders the demo street scene and its UI for a number of
// frames, and optionally saves a screenshot, prints what the renderer really
// set up, or prints the mean frame time. The window test runs it under Xvfb.
//
//   render_demo [--size WxH] [--frames N] [--quality N] [--screenshot PATH]
//               [--report] [--profile N]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo_scene.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/window.h"
#include "platform/ui/imgui_ui_painter.h"

namespace {

struct Options {
  int width = 320, height = 180;
  int frames = 3;
  int quality = 1;
  int profileFrames = 0;
  bool report = false;
  std::string screenshot;
};

bool ParseInt(const char* text, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 100000) return false;
  out = static_cast<int>(v);
  return true;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--report") {
      o.report = true;
    } else if (arg == "--size" && hasValue) {
      std::string v = argv[++i];
      auto x = v.find('x');
      if (x == std::string::npos || !ParseInt(v.substr(0, x).c_str(), o.width) ||
          !ParseInt(v.substr(x + 1).c_str(), o.height) || o.width < 1 || o.height < 1)
        return false;
    } else if (arg == "--frames" && hasValue) {
      if (!ParseInt(argv[++i], o.frames)) return false;
    } else if (arg == "--quality" && hasValue) {
      if (!ParseInt(argv[++i], o.quality)) return false;
    } else if (arg == "--profile" && hasValue) {
      if (!ParseInt(argv[++i], o.profileFrames)) return false;
    } else if (arg == "--screenshot" && hasValue) {
      o.screenshot = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: render_demo [--size WxH] [--frames N] [--quality N] "
                 "[--screenshot PATH] [--report] [--profile N]\n");
    return 2;
  }
  fs::WindowSettings settings;
  settings.title = "render_demo";
  settings.widthPx = options.width;
  settings.heightPx = options.height;
  settings.resizable = false;
  // Profiling measures the renderer, not the display's refresh.
  settings.vsync = false;
  std::string error, warning;
  std::unique_ptr<fs::Window> window = fs::Window::Open(settings, error);
  if (!window) {
    std::fprintf(stderr, "render_demo: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<fs::GlRenderer> renderer = fs::GlRenderer::Create(error);
  if (!renderer) {
    std::fprintf(stderr, "render_demo: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<fs::ImGuiUiPainter> ui = fs::ImGuiUiPainter::Create(
      window->NativeWindow(), window->GlContext(), fs::kDefaultUiFontPath, error, warning);
  if (!ui) {
    std::fprintf(stderr, "render_demo: %s\n", error.c_str());
    return 1;
  }
  if (!warning.empty()) std::fprintf(stderr, "render_demo: %s\n", warning.c_str());
  renderer->SetQualityLevel(options.quality);

  std::vector<fs::UiElement> elements = fs::demo::BuildUi();
  auto frame = [&](float spin) {
    const fs::InputState& input = window->PollEvents();
    fs::RenderFrame scene = fs::demo::BuildScene(spin);
    renderer->Render(scene, window->WidthPx(), window->HeightPx());
    (void)ui->Draw(elements, input);
  };

  for (int i = 0; i < options.frames; ++i) {
    frame(0);
    // The screenshot reads the back buffer, so it is taken before the last swap.
    if (i + 1 == options.frames && !options.screenshot.empty() &&
        !renderer->SaveScreenshotPng(options.screenshot)) {
      std::fprintf(stderr, "render_demo: could not write %s\n", options.screenshot.c_str());
      return 1;
    }
    window->SwapBuffers();
  }

  if (options.report) {
    const fs::RenderStats& s = renderer->LastStats();
    std::printf("level=%d window=%dx%d target=%dx%d samples=%d shadow=%d fxaa=%d drawn=%zu of %zu\n",
                renderer->Quality().level, s.windowWidthPx, s.windowHeightPx, s.targetWidthPx,
                s.targetHeightPx, s.msaaSamples, s.shadowMapSize, s.fxaa ? 1 : 0, s.itemsDrawn, s.itemsSubmitted);
  }

  if (options.profileFrames > 0) {
    // A profiling tool, not game code: it measures real elapsed time.
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    for (int i = 0; i < options.profileFrames; ++i) {
      frame(static_cast<float>(i) * 0.01f);
      window->SwapBuffers();
    }
    glFinish();
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("frame_ms=%.2f\n", ms / options.profileFrames);
  }
  std::fflush(stdout);
  return 0;
}
