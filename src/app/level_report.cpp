#include "app/level_report.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/game_catalog.h"
#include "app/game_services.h"
#include "app/scenario_script.h"
#include "app/script_interpreter.h"
#include "app/trace_writer.h"
#include "traffic/traffic_director.h"
#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"
#include "scenes/data_loader.h"
#include "scenes/data_location.h"
#include "state/prefs_keys.h"
#include "world/player_vx.h"

extern char** environ;

namespace fs::app {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// A level without a clock that has not ended after this long never will.
constexpr double kNoClockCapSeconds = 600.0;
// Intro cutscenes, countdown and the loading before the complete panel come
// on top of the level's own clock.
constexpr double kOverheadSeconds = 150.0;

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

float FlatLength(Vec3 v) { return std::hypot(v.x, v.z); }

// Where the line from p along `side` (unit, ground plane) meets a box's
// footprint, as distances along that line: false when it misses it.
bool ClipToFootprint(Vec3 p, Vec3 side, const scenes::Box& box, float& t0, float& t1) {
  const float yaw = box.yawDegrees * kDegToRad;
  const Vec3 right{std::cos(yaw), 0, -std::sin(yaw)};
  const Vec3 forward{std::sin(yaw), 0, std::cos(yaw)};
  const Vec3 rel{p.x - box.position.x, 0, p.z - box.position.z};
  t0 = -std::numeric_limits<float>::infinity();
  t1 = std::numeric_limits<float>::infinity();
  const float origin[2] = {Dot(rel, right), Dot(rel, forward)};
  const float dir[2] = {Dot(side, right), Dot(side, forward)};
  const float half[2] = {box.size.x / 2, box.size.z / 2};
  for (int k = 0; k < 2; ++k) {
    if (std::fabs(dir[k]) < 1e-6f) {
      if (std::fabs(origin[k]) > half[k]) return false;
      continue;
    }
    float a = (-half[k] - origin[k]) / dir[k], b = (half[k] - origin[k]) / dir[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  return t0 <= t1;
}

// The free width across the route at p (heading `along`): from the nearest
// obstacle on the left to the nearest on the right, where obstacles are the
// cones, the solid scenery and the edge of the laid road.
float FreeWidthAt(const scenes::Level& level, Vec3 p, Vec3 along) {
  constexpr float kFar = 30.0f;
  const Vec3 side{along.z, 0, -along.x};  // to the right
  float left = kFar, right = kFar;
  auto obstacle = [&](float t0, float t1) {
    if (t0 > 0) right = std::min(right, t0);
    else if (t1 < 0) left = std::min(left, -t1);
    else left = right = 0;  // the route runs through it
  };
  float t0 = 0, t1 = 0;
  for (Vec3 c : level.cones) {
    const scenes::Box cone{c, {0.5f, 0.8f, 0.5f}, 0};
    if (ClipToFootprint(p, side, cone, t0, t1)) obstacle(t0, t1);
  }
  for (const scenes::Scenery& s : level.props.scenery) {
    // Only what stands at the bus's height: not the pillars under a track.
    if (s.box.position.y + s.box.size.y < p.y + 0.2f || s.box.position.y > p.y + 3.0f) continue;
    if (ClipToFootprint(p, side, s.box, t0, t1)) obstacle(t0, t1);
  }
  // The road: the run of strips that holds p, followed outwards.
  std::vector<std::pair<float, float>> strips;
  for (const scenes::RoadSegment& r : level.road) {
    const Vec3 d{r.to.x - r.from.x, 0, r.to.z - r.from.z};
    const float length = FlatLength(d);
    if (length < 1e-3f) continue;
    scenes::Box strip{(r.from + r.to) * 0.5f, {r.widthM, 1, length + r.widthM}, std::atan2(d.x, d.z) * kRadToDeg};
    if (std::fabs(r.HeightAt(p) - p.y) > 1.0f) continue;
    if (ClipToFootprint(p, side, strip, t0, t1)) strips.push_back({t0, t1});
  }
  float lo = 0, hi = 0;
  bool grew = true;
  bool inside = false;
  while (grew) {
    grew = false;
    for (auto [a, b] : strips)
      if (a <= hi + 1e-3f && b >= lo - 1e-3f && (a < lo - 1e-3f || b > hi + 1e-3f || !inside)) {
        lo = std::min(lo, a), hi = std::max(hi, b);
        grew = inside = true;
      }
  }
  if (inside) left = std::min(left, -lo), right = std::min(right, hi);
  return left + right;
}

}  // namespace

LevelShape MeasureShape(const scenes::Level& level) {
  LevelShape shape;
  shape.routeM = level.RouteLengthM();
  shape.narrowestM = std::numeric_limits<double>::infinity();
  float bend = 0;        // heading change gathered since the last counted turn
  float straightM = 0;   // metres since the heading last changed
  Vec3 lastDir{};
  for (size_t i = 1; i < level.route.size(); ++i) {
    const Vec3 a = level.route[i - 1].position, b = level.route[i].position;
    const Vec3 d{b.x - a.x, 0, b.z - a.z};
    const float length = FlatLength(d);
    if (length < 1e-3f) continue;
    const Vec3 dir = d / length;
    // A quarter metre apart: a cone is half a metre across.
    for (float s = 0.125f; s < length; s += 0.25f)
      shape.narrowestM = std::min<double>(shape.narrowestM, FreeWidthAt(level, a + (b - a) * (s / length), dir));
    if (i > 1 && FlatLength(lastDir) > 0) {
      const float turn = std::acos(std::clamp(Dot(lastDir, dir), -1.0f, 1.0f)) * kRadToDeg;
      const bool reversal = level.route[i].reverse != level.route[i - 1].reverse;
      if (!reversal && turn > 0.5f) {
        bend += turn;
        straightM = 0;
      }
      if (bend >= 45.0f) {
        ++shape.turns;
        bend = 0;
      }
    }
    straightM += length;
    if (straightM > 12.0f) bend = 0;
    lastDir = dir;
  }
  if (!std::isfinite(shape.narrowestM)) shape.narrowestM = 0;
  return shape;
}

LevelRun PlayLevel(int mode, int levelNumber, bool careless) {
  LevelRun run;
  RegisterGameHandlers();
  ServiceOptions serviceOptions;
  serviceOptions.headless = true;
  GameServices services(serviceOptions);
  if (!services.DataError().empty() || !services.Data()) return {"data", {}};
  const scenes::LevelSet* set = services.Data()->ForMode(mode);
  const scenes::Level* level = set ? set->Find(levelNumber) : nullptr;
  if (!level) return {"no such level", {}};

  ManualClock clock;
  Engine engine(clock, EngineSettings{});
  services.Install(engine);
  TraceWriter trace(engine);
  trace.WatchPrefs(services.Prefs());
  trace.WatchAnalytics(services.Analytics());

  const std::string complete = "completemode" + TwoDigits(mode) + "level" + TwoDigits(levelNumber);
  const std::string fail = "failmode" + TwoDigits(mode) + "level" + TwoDigits(levelNumber);
  const std::string doneKey = prefs::LevelCompletedKey(level->name, mode);
  std::optional<double> goAt, endAt, clockUsed;
  bool completed = false, failed = false;
  std::string cause;
  trace.AddSink([&](const TraceEvent& e) {
    // City level 1 runs its clock from the driver choice instead of a countdown.
    if (e.kind == "show" && (e.name == "GoS" || e.name == "driverbtn") && !goAt) goAt = e.g;
    if (e.kind == "prefs" && e.name == doneKey && !endAt) {
      endAt = e.g;
      // On a clocked level, the time the clock itself ran: a parking level's
      // clock already runs during the countdown after its intro.
      if (level->timeLimitSeconds)
        for (PlayerHandler_VX* h : engine.FindObjectsOfType<PlayerHandler_VX>(true))
          clockUsed = *level->timeLimitSeconds - h->VX_time;
    }
    if (e.kind == "analytics" && e.name == complete) completed = true;
    if (e.kind == "analytics" && e.name == fail) failed = true;
    if (e.kind == "sound" && e.name == "VX_failure" && cause.empty()) {
      // The failure sound plays once a rule fails: tell which one.
      const auto handlers = engine.FindObjectsOfType<PlayerHandler_VX>(true);
      const bool timeUp = std::any_of(handlers.begin(), handlers.end(), [](auto* h) { return h->isEnded; });
      int hits = 0;
      for (Player_VX* p : engine.FindObjectsOfType<Player_VX>(true)) hits = std::max(hits, int(p->HitCount()));
      cause = timeUp ? "time" : hits >= 5 ? "cone" : "zone";
      if (!endAt) endAt = e.g;
    }
  });

  services.Prefs().SetString(prefs::kIsPrivacyAccepted, "Yes");
  services.Prefs().SetInt(prefs::kCurrentModeQZ, mode);
  services.Prefs().SetInt(prefs::kSelectedLevel, levelNumber);
  services.Prefs().SetInt(prefs::kSelectedVehicle, 0);
  services.RegisterScenes(engine);
  engine.LoadSceneNow(0);
  engine.LoadScene(2);
  engine.Frame();
  auto stepFrame = [&] {
    clock.Advance(kFrameSeconds);
    engine.Frame();
  };

  std::string script = std::string("wait 2\nautopilot ") + (careless ? "careless" : "on") +
                       "\ncall PlayerHandler_VX.OnclickStoryLine\n";
  // City level 1 is the driver choice: after its cutscene the player picks a driver.
  if (mode == prefs::kModeCity && levelNumber == 1) script += "until show driverbtn 200\nclick Driver1\n";
  ScenarioParseResult parsed = ParseScenario(script, "(level report)");
  ScriptInterpreter interpreter({&engine, &trace, stepFrame, &services.Ads(), &services.Autopilot()}, RunLimits{});
  if (interpreter.Run(*parsed.scenario).outcome == RunOutcome::Failed) return {"script", {}};

  const double limit = level->timeLimitSeconds ? *level->timeLimitSeconds : kNoClockCapSeconds;
  const double until = engine.GetTime().GameTime() + limit + kOverheadSeconds;
  while (!completed && !failed && engine.GetTime().GameTime() < until) {
    stepFrame();
    trace.ClearRecent();
  }
  if (completed && !failed && cause.empty()) run.result = "won";
  else if (!cause.empty()) run.result = cause;
  else run.result = level->timeLimitSeconds ? "time" : "stuck";
  for (const traffic::TrafficDirector* t : engine.FindObjectsOfType<traffic::TrafficDirector>(true)) {
    run.redLights += t->RedLightsRun();
    run.carTouches += t->CarTouches();
  }
  if (clockUsed) run.seconds = *clockUsed;
  else if (goAt && endAt) run.seconds = *endAt - *goAt;
  return run;
}

namespace {

int CoresAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return 1;
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string output;
};

// This program again, reporting one level, its standard output into a pipe.
std::optional<Worker> StartWorker(int mode, int level) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  std::vector<std::string> args{"/proc/self/exe", "--level-report", "--mode", std::to_string(mode),
                                "--level",        std::to_string(level), "--jobs", "1"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Worker w;
  const int spawned = posix_spawn(&w.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return std::nullopt;
  }
  w.fd = pipeFds[0];
  return w;
}

// Reads the worker's output to its end and waits for it; its exit code.
int FinishWorker(Worker& w) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(w.fd, buffer, sizeof buffer);
    if (n > 0) w.output.append(buffer, size_t(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(w.fd);
  int status = 0;
  while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

nlohmann::ordered_json ReportLevel(int mode, const scenes::Level& level) {
  SteadyClock wall;
  const LevelShape shape = MeasureShape(level);
  const LevelRun good = PlayLevel(mode, level.number, false);
  const LevelRun careless = PlayLevel(mode, level.number, true);
  auto round1 = [](double v) { return std::round(v * 10.0) / 10.0; };
  nlohmann::ordered_json j;
  j["mode"] = mode;
  j["level"] = level.number;
  j["name"] = level.name;
  j["routeM"] = round1(shape.routeM);
  j["turns"] = shape.turns;
  j["narrowestM"] = std::round(shape.narrowestM * 100.0) / 100.0;
  j["manoeuvres"] = level.manoeuvres;
  j["limitS"] = level.timeLimitSeconds ? nlohmann::ordered_json(round1(*level.timeLimitSeconds)) : nlohmann::ordered_json();
  j["parS"] = good.result == "won" && good.seconds ? nlohmann::ordered_json(round1(*good.seconds)) : nlohmann::ordered_json();
  j["recordedParS"] = level.parSeconds ? nlohmann::ordered_json(round1(*level.parSeconds)) : nlohmann::ordered_json();
  if (level.timeLimitSeconds && good.result == "won" && good.seconds)
    j["marginPct"] = round1(100.0 * (*level.timeLimitSeconds - *good.seconds) / *level.timeLimitSeconds);
  else
    j["marginPct"] = nullptr;
  j["autopilot"] = good.result;
  j["careless"] = careless.result;
  j["carelessS"] = careless.seconds ? nlohmann::ordered_json(round1(*careless.seconds)) : nlohmann::ordered_json();
  j["redLights"] = good.redLights;
  j["carelessRedLights"] = careless.redLights;
  j["carelessCarTouches"] = careless.carTouches;
  j["wallS"] = round1(wall.NowSeconds());
  return j;
}

}  // namespace

int RunLevelReport(const LevelReportOptions& options, std::FILE* out, std::FILE* err) {
  const scenes::DataLocation where = scenes::LocateGameData();
  if (!where.Ok()) {
    std::fprintf(err, "farestage: %s\n", where.error.c_str());
    return 2;
  }
  const scenes::DataResult data = scenes::LoadGameData(where.dir);
  if (!data.Ok()) {
    std::fprintf(err, "farestage: %s\n", data.error.c_str());
    return 2;
  }
  std::vector<std::pair<int, const scenes::Level*>> wanted;
  for (int mode = 1; mode <= 3; ++mode) {
    if (options.mode && *options.mode != mode) continue;
    const scenes::LevelSet* set = data.data->ForMode(mode);
    for (const scenes::Level& level : set->levels)
      if (!options.level || *options.level == level.number) wanted.push_back({mode, &level});
  }
  if (wanted.empty()) {
    std::fprintf(err, "farestage: level %d of mode %d does not exist\n", options.level.value_or(0),
                 options.mode.value_or(0));
    return 2;
  }
  const int jobs = options.jobs > 0 ? options.jobs : CoresAvailable();
  if (jobs == 1 || wanted.size() == 1) {
    for (auto [mode, level] : wanted) {
      std::fprintf(out, "%s\n", ReportLevel(mode, *level).dump().c_str());
      std::fflush(out);
    }
    return 0;
  }
  // Workers side by side; their lines printed in level order as they come.
  std::deque<std::pair<size_t, Worker>> running;
  size_t next = 0;
  int code = 0;
  while (next < wanted.size() || !running.empty()) {
    while (next < wanted.size() && running.size() < size_t(jobs)) {
      std::optional<Worker> w = StartWorker(wanted[next].first, wanted[next].second->number);
      if (!w) {
        std::fprintf(err, "farestage: could not start a worker for the level report\n");
        return 2;
      }
      running.push_back({next++, std::move(*w)});
    }
    // The oldest first: reading it to its end keeps the order; the others
    // run meanwhile (each writes one short line, which a pipe holds).
    auto& [index, worker] = running.front();
    if (FinishWorker(worker) != 0 || worker.output.empty()) {
      std::fprintf(err, "farestage: the report of mode %d level %d failed\n", wanted[index].first,
                   wanted[index].second->number);
      code = 2;
    }
    std::fputs(worker.output.c_str(), out);
    std::fflush(out);
    running.pop_front();
  }
  return code;
}

}  // namespace fs::app
