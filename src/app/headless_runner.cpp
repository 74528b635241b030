/*
 * Carries one run from script to exit code. The scenario is parsed and checked first, so a bad
 * script ends the run before any services are built. Then services, engine and trace are set up in
 * that order, scene 0 is loaded, and one frame function moves the manual clock and the engine
 * together, either for a fixed number of frames or whenever the script interpreter asks for one.
 * Once the trace is set up, each end of the run goes through finish, which turns an outcome into a
 * summary event and the exit code.
 */
#include "app/headless_runner.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/demo_account.h"
#include "app/game_services.h"
#include "app/script_interpreter.h"
#include "app/trace_writer.h"
#include "platform/ads_sdk/ads_sdk.h"
#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/engine/engine.h"
#include "scenes/data_location.h"
#include "state/autopilot_switch.h"
#include "state/handler_registry.h"

namespace fs::app {

namespace {

constexpr std::string_view kBuiltInDemo =
    "# The built-in demo: the game from its first scene for a minute.\n"
    "wait 60 real\n";

// Keeps a simulated run at wall pace: sleeps while the simulation is ahead.
class WallPacer {
 public:
  // The offset is the wall reading that stands for simulated time zero: with the wall at 500 s and
  // the simulation at 2 s it is 498. Its initialiser reads m_wall, so m_wall must stay declared
  // above it.
  explicit WallPacer(double simulatedStart) : m_offset(m_wall.NowSeconds() - simulatedStart) {}
  void Keep(double simulatedNow) {
    // The offset never moves, so a slow stretch makes ahead negative and the next frames run
    // without sleep until the lag is made up.
    double ahead = simulatedNow - (m_wall.NowSeconds() - m_offset);
    if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
  }

 private:
  SteadyClock m_wall;
  double m_offset;
};

}  // namespace

ScenarioParseResult LoadDemoScenario() {
  if (scenes::DataLocation data = scenes::LocateGameData(); data.Ok()) {
    const std::filesystem::path path = data.dir / "scenarios" / "demo.scn";
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing, which leads to the
    // built-in demo. A demo.scn that exists but does not parse returns its error instead.
    if (std::filesystem::is_regular_file(path, ec)) return LoadScenarioFile(path.string());
  }
  return ParseScenario(kBuiltInDemo, "(built-in demo)");
}

HeadlessRunner::HeadlessRunner(HeadlessOptions options, GameCatalog catalog, std::FILE* out, std::FILE* err)
    : m_options(std::move(options)), m_catalog(std::move(catalog)), m_out(out), m_err(err) {}

void HeadlessRunner::Complain(const std::string& message) const {
  if (m_err) std::fprintf(m_err, "farestage: %s\n", message.c_str());
}

ScenarioParseResult HeadlessRunner::LoadScenario() const {
  if (m_options.demo) return LoadDemoScenario();
  if (m_options.scriptPath) return LoadScenarioFile(*m_options.scriptPath);
  return ParseScenario("", "(no script)");
}

int HeadlessRunner::Run() {
  if (m_catalog.registerHandlers) m_catalog.registerHandlers();
  // This comes before the frames branch, so even a run by frame count, which never executes the
  // scenario, ends with 2 when the script is bad.
  ScenarioParseResult parsed = LoadScenario();
  if (!parsed.Ok()) {
    Complain(parsed.error);
    return 2;
  }
  const Scenario& scenario = *parsed.scenario;
  if (std::string error = CheckHandlers(scenario); !error.empty()) {
    Complain(error);
    return 2;
  }

  // The services first and the engine after, so the engine's objects can
  // still call the SDKs and the store as they end; the trace goes first.
  ServiceOptions serviceOptions;
  serviceOptions.headless = true;
  serviceOptions.prefsPath = m_options.prefsPath;
  serviceOptions.seed = m_options.seed;
  serviceOptions.loadGameData = m_catalog.gameScenes;
  serviceOptions.realHttp = m_options.realHttp;
  serviceOptions.replaysDir = m_options.replaysDir;
  GameServices services(serviceOptions);
  if (!services.StartError().empty()) {
    Complain(services.StartError());
    return 2;
  }

  ManualClock clock;
  EngineSettings engineSettings;
  engineSettings.randomSeed = m_options.seed;
  Engine engine(clock, engineSettings);
  services.Install(engine);

  TraceWriter trace(engine);
  if (m_options.tracePath) {
    std::string error;
    if (!trace.OpenOutput(*m_options.tracePath, error)) {
      Complain(error);
      return 2;
    }
  }
  if (m_options.demo)
    trace.AddSink([this](const TraceEvent& e) {
      if (auto line = DescribeEvent(e); line && m_out) {
        std::fprintf(m_out, "%s\n", line->c_str());
        std::fflush(m_out);
      }
    });
  trace.WatchPrefs(services.Prefs());
  trace.WatchAds(services.Ads());
  trace.WatchAnalytics(services.Analytics());
  trace.WatchUrls(engine.GetApplication());
  for (const std::string& m : services.StartMessages()) trace.Emit("log", m);
  // Save failures during the run are "log" events; the listener goes before
  // the trace does.
  services.SetSaveProblemListener([&trace](std::string_view m) { trace.Emit("log", std::string(m)); });
  struct ListenerGuard {
    GameServices& services;
    ~ListenerGuard() { services.SetSaveProblemListener(nullptr); }
  } listenerGuard{services};
  ads::AdsSdk& adsSdk = services.Ads();
  AutopilotSwitch& autopilot = services.Autopilot();

  auto finish = [&](RunOutcome outcome, const std::string& message) {
    int code = RunResult{outcome, message}.ExitCode();
    if (!message.empty()) Complain(message);
    // The summary is emitted before OutputOk is asked, so a failure in writing this last event
    // counts too.
    trace.Emit("summary", std::string(OutcomeName(outcome)), int64_t(code));
    // A trace cut short is a file that could not be written: whoever reads
    // it must not take the run for a success.
    if (!trace.OutputOk()) {
      const std::string& path = *m_options.tracePath;
      Complain((path == "-" ? std::string("standard output") : path) + ": the trace could not be written in full");
      return 2;
    }
    return code;
  };

  if (m_catalog.gameScenes)
    services.RegisterScenes(engine);
  else if (m_catalog.scenes)
    m_catalog.scenes(engine);
  if (m_options.frames && *m_options.frames == 0) return finish(RunOutcome::Ended, {});
  engine.LoadSceneNow(0);
  if (engine.ActiveSceneIndex() != 0) {
    std::string message = "no scene with build index 0 is registered";
    trace.Emit("fail", "start", message);
    return finish(RunOutcome::Failed, message);
  }
  if (m_options.startScene && *m_options.startScene != 0) StartAtScene(engine, *m_options.startScene);
  // The first frame has no time step; it runs every Awake and Start.
  engine.Frame();

  std::unique_ptr<WallPacer> pacer;
  // Made after the first frame, so the time spent loading the scene is not counted as lag to catch
  // up.
  if (m_options.realtime) pacer = std::make_unique<WallPacer>(clock.NowSeconds());
  auto stepFrame = [&] {
    clock.Advance(kHeadlessFrameSeconds);
    engine.Frame();
    if (pacer) pacer->Keep(clock.NowSeconds());
  };

  if (m_options.frames) {
    while (engine.GetTime().FrameCount() < *m_options.frames && !engine.GetApplication().QuitRequested()) {
      stepFrame();
      trace.ClearRecent();
      // Sixty additions of 1/60 may come out just below 1, so the small tolerance stops a limit of
      // 1 s from costing one more frame. The limit is tested before the loop looks at
      // QuitRequested again, so a quit on the very frame that reaches it still ends as Failed.
      if (m_options.maxGameSeconds && engine.GetTime().GameTime() + 1e-6 >= *m_options.maxGameSeconds) {
        std::string message = "game time reached the limit of " + TraceWriter::FormatNumber(*m_options.maxGameSeconds) + " s";
        trace.Emit("fail", "max-seconds", message);
        return finish(RunOutcome::Failed, message);
      }
    }
    return finish(engine.GetApplication().QuitRequested() ? RunOutcome::Quit : RunOutcome::Ended, {});
  }

  RunLimits limits;
  limits.maxGameSeconds = m_options.maxGameSeconds;
  // The interpreter runs frames through stepFrame, so scripted runs keep the same step length and
  // pacing as counted ones.
  ScriptInterpreter interpreter({&engine, &trace, stepFrame, &adsSdk, &autopilot}, limits);
  RunResult result = interpreter.Run(scenario);
  return finish(result.outcome, result.message);
}

}  // namespace fs::app
