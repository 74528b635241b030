// farestage: the program. Reads the command line and hands over to the front
// end it asks for.

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "app/app_options.h"
#include "app/game_catalog.h"
#include "app/game_services.h"
#include "app/headless_runner.h"
#include "app/icon_render.h"
#include "app/layout_check.h"
#include "app/level_report.h"
#include "app/replay_run.h"
#include "app/replay_viewer.h"
#include "app/save_notice.h"
#include "app/window_runner.h"
#include "platform/engine/engine.h"

namespace {

// The clicks and the input script of the command line, for the window.
bool TakeWindowInput(const fs::app::AppOptions& options, app::WindowOptions& window) {
  for (const auto& c : options.clicks) window.clicks.push_back({c.x, c.y, c.frame});
  if (options.inputScriptPath.empty()) return true;
  std::ifstream file(options.inputScriptPath, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "farestage: cannot read the input script %s\n", options.inputScriptPath.c_str());
    return false;
  }
  window.inputScript.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  window.inputScriptName = options.inputScriptPath;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit must show as a write error the saves can report and
  // retry, not as a kill that loses the run.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  fs::app::OptionsResult parsed = fs::app::ParseAppOptions(args);
  if (!parsed.Ok()) {
    std::fprintf(stderr, "farestage: %s\n%s", parsed.error.c_str(), fs::app::UsageText().c_str());
    return 2;
  }
  const fs::app::AppOptions& options = *parsed.options;
  switch (options.mode) {
    case fs::app::AppMode::Version:
      std::printf("farestage %s\n", FS_VERSION);
      return 0;
    case fs::app::AppMode::Help:
      std::printf("%s", fs::app::HelpText().c_str());
      return 0;
    case fs::app::AppMode::RenderIcon:
      return fs::app::RenderIcon(options.iconSizePx, options.iconPath);
    case fs::app::AppMode::LayoutCheck: {
      fs::app::LayoutCheckResult result = fs::app::RunLayoutCheck(options.widthPx, options.heightPx, stdout);
      return result.Ok() ? 0 : 1;
    }
    case fs::app::AppMode::LevelReport: {
      fs::app::LevelReportOptions report;
      report.mode = options.report.mode;
      report.level = options.report.level;
      report.jobs = options.report.jobs;
      return fs::app::RunLevelReport(report);
    }
    case fs::app::AppMode::Headless: {
      if (options.replayPath) return fs::app::RunHeadlessReplay(*options.replayPath);
      fs::app::HeadlessRunner runner(options.headless, fs::app::DefaultGameCatalog());
      return runner.Run();
    }
    case fs::app::AppMode::Window: {
      if (options.replayPath) {
        app::WindowOptions window;
        window.fullscreen = options.fullscreen;
        window.widthPx = options.widthPx;
        window.heightPx = options.heightPx;
        window.fixedStep = options.fixedStep;
        // The viewer's own controls take them (tests, screenshots).
        if (!TakeWindowInput(options, window)) return 2;
        if (options.screenshotPath) {
          window.screenshotPath = *options.screenshotPath;
          window.frames = static_cast<int>(*options.headless.frames);
        }
        return fs::app::WatchReplay(*options.replayPath, window);
      }
      fs::app::ServiceOptions serviceOptions;
      serviceOptions.headless = false;
      serviceOptions.prefsPath = options.headless.prefsPath;
      serviceOptions.replaysDir = options.headless.replaysDir;
      // Made before the window's engine and ended after it.
      fs::app::GameServices services(serviceOptions);
      if (!services.StartError().empty()) {
        std::fprintf(stderr, "farestage: %s\n", services.StartError().c_str());
        return 2;
      }
      for (const std::string& m : services.StartMessages()) std::fprintf(stderr, "farestage: %s\n", m.c_str());
      // Outlives the window and the services' last writes.
      static app::SaveNotice saveNotice;
      services.SetSaveProblemListener([](std::string_view m) {
        std::fprintf(stderr, "farestage: %.*s\n", static_cast<int>(m.size()), m.data());
        saveNotice.Post(m);
      });
      app::WindowOptions window;
      window.fullscreen = options.fullscreen;
      window.sizeGiven = options.sizeGiven;
      // A screenshot or a measurement neither reads nor changes the
      // player's window settings.
      window.rememberGeometry = !options.screenshotPath && options.profileFrames == 0;
      window.profileFrames = options.profileFrames;
      window.widthPx = options.widthPx;
      window.heightPx = options.heightPx;
      window.fixedStep = options.fixedStep;
      window.pressObject = options.pressObject;
      window.pressFrame = options.pressFrame;
      window.shotAfterObject = options.shotAfterObject;
      window.shotAfterFrames = options.shotAfterFrames;
      static_assert(fs::app::AppOptions::kDrawFromShown == app::WindowOptions::kDrawFromShown);
      window.drawFrom = options.drawFrom;
      if (!TakeWindowInput(options, window)) return 2;
      window.saveNotice = &saveNotice;
      if (options.screenshotPath) {
        window.screenshotPath = *options.screenshotPath;
        window.frames = static_cast<int>(*options.headless.frames);
      }
      return app::RunWindow(window, [&services, &options](fs::Engine& engine) -> std::shared_ptr<void> {
        services.Install(engine);
        services.Autopilot().on = options.autopilot;
        services.RegisterScenes(engine);
        engine.LoadSceneNow(0);
        if (options.headless.startScene && *options.headless.startScene != 0) {
          // The menu applies the stored graphics and control settings when it starts;
          // starting past it must not leave the level on the default.
          fs::app::ApplyStoredQuality(engine);
          fs::app::ApplyStoredControls(engine);
          fs::app::StartAtScene(engine, *options.headless.startScene);
        }
        return nullptr;
      });
    }
  }
  return 2;
}
