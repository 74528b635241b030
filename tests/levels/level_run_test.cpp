// Each level played by the built game itself, headless, with the autopilot at
// the wheel, as a player would: choose it in the saves, open the level scene,
// press the story-line button and drive. A level is won when the complete
// panel's analytics event arrives with no failure before it and the goal is
// reached inside the level's clock. Prints the margin (limit minus the time
// from the countdown's "Go" to the goal) for every level.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "scenes/data_loader.h"
#include "state/prefs_keys.h"

extern char** environ;

namespace {

namespace fsys = std::filesystem;

const scenes::GameData& Data() {
  static const scenes::DataResult result = scenes::LoadGameData(std::filesystem::path(FS_SOURCE_DIR) / "assets");
  static const scenes::GameData empty;
  return result.Ok() ? *result.data : empty;
}

struct LevelCase {
  int mode;
  int number;
};

std::string ModeName(int mode) { return mode == 1 ? "City" : mode == 2 ? "Parking" : "Impossible"; }

std::vector<LevelCase> AllLevels() {
  std::vector<LevelCase> cases;
  for (int mode = 1; mode <= 3; ++mode)
    if (const scenes::LevelSet* set = Data().ForMode(mode))
      for (size_t i = 0; i < set->levels.size(); ++i) cases.push_back({mode, int(i) + 1});
  return cases;
}

std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// The built program with these arguments, no shell between; its exit code.
int RunGame(const std::vector<std::string>& args, const fsys::path& outPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> all{FARESTAGE_BIN};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TraceFacts {
  std::optional<double> goSeconds;    // the countdown's end: the clock starts
  std::optional<double> goalSeconds;  // the level recorded as completed
  bool completed = false;
  bool failed = false;
  std::string lastFail;
};

TraceFacts ReadTrace(const fsys::path& path, const LevelCase& c, const std::string& levelName) {
  TraceFacts facts;
  const std::string complete = "completemode" + TwoDigits(c.mode) + "level" + TwoDigits(c.number);
  const std::string fail = "failmode" + TwoDigits(c.mode) + "level" + TwoDigits(c.number);
  const std::string doneKey = prefs::LevelCompletedKey(levelName, c.mode);
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!e.is_object() || !e.contains("kind") || !e.contains("name")) continue;
    const std::string kind = e["kind"].get<std::string>(), name = e["name"].get<std::string>();
    const double g = e.value("g", 0.0);
    // City level 1 runs its clock from the driver choice instead of a countdown.
    if (kind == "show" && (name == "GoS" || name == "driverbtn") && !facts.goSeconds) facts.goSeconds = g;
    if (kind == "prefs" && name == doneKey && !facts.goalSeconds) facts.goalSeconds = g;
    if (kind == "analytics" && name == complete) facts.completed = true;
    if (kind == "analytics" && name == fail) facts.failed = true;
    if (kind == "fail") facts.lastFail = e.value("value", std::string());
  }
  return facts;
}

class LevelRun : public ::testing::TestWithParam<LevelCase> {
 protected:
  fsys::path dir = fsys::temp_directory_path() /
                   ("fs_levels_" + std::to_string(::getpid()) + "_" + ModeName(GetParam().mode) +
                    std::to_string(GetParam().number));
  void SetUp() override { fsys::create_directories(dir); }
  void TearDown() override {
    if (!HasFailure()) fsys::remove_all(dir);  // a lost level keeps its trace to read
  }
};

TEST_P(LevelRun, AutopilotWinsInsideTheTimeLimit) {
  const LevelCase c = GetParam();
  const scenes::LevelSet* set = Data().ForMode(c.mode);
  ASSERT_NE(set, nullptr);
  const scenes::Level* level = set->Find(c.number);
  ASSERT_NE(level, nullptr);
  // The impossible tracks run no clock: they get half as long again as the route's own pace.
  const double limit = level->timeLimitSeconds ? *level->timeLimitSeconds : level->RouteSeconds() * 1.5;

  const fsys::path prefsFile = dir / "saves.db";
  std::ofstream(dir / "setup.scn") << "prefs text IsPrivacyAccepted Yes\n"
                                   << "prefs int CurrentModeQZ " << c.mode << "\n"
                                   << "prefs int SelectedLevel " << c.number << "\n"
                                   << "prefs int SelectedVehicle 0\n"
                                   << "quit\n";
  ASSERT_EQ(RunGame({"--headless", "--prefs", prefsFile.string(), "--script", (dir / "setup.scn").string()},
                    dir / "setup.out"),
            0);

  // Intro cutscene, countdown, end cutscene and loading panel come on top of the clock.
  const int timeout = int(limit) + 120;
  std::ofstream script(dir / "level.scn");
  script << "wait 2\nautopilot on\ncall PlayerHandler_VX.OnclickStoryLine\n";
  // City level 1 is the driver choice: after its cutscene the player picks a driver.
  if (c.mode == 1 && c.number == 1) script << "until show driverbtn " << timeout << "\nclick Driver1\n";
  script << "until analytics completemode" << TwoDigits(c.mode) << "level" << TwoDigits(c.number) << " " << timeout
         << "\n";
  script.close();
  const fsys::path trace = dir / "trace.jsonl";
  const int code = RunGame({"--headless", "--prefs", prefsFile.string(), "--start-scene", "2", "--script",
                        (dir / "level.scn").string(), "--trace", trace.string()},
                       dir / "level.out");

  const TraceFacts facts = ReadTrace(trace, c, level->name);
  const double taken = facts.goSeconds && facts.goalSeconds ? *facts.goalSeconds - *facts.goSeconds : -1;
  std::printf("[ margin   ] %s L%d: limit %.1f s, taken %.1f s, margin %.1f s\n", ModeName(c.mode).c_str(), c.number,
              limit, taken, limit - taken);
  RecordProperty("margin_seconds", std::to_string(limit - taken));
  EXPECT_EQ(code, 0) << facts.lastFail << " (trace kept in " << dir << ")";
  EXPECT_TRUE(facts.completed);
  EXPECT_FALSE(facts.failed);
  ASSERT_TRUE(facts.goSeconds.has_value()) << "the clock never started";
  ASSERT_TRUE(facts.goalSeconds.has_value()) << "the level was never recorded as completed";
  EXPECT_GT(taken, 0.0);
  EXPECT_LT(taken, limit);
}

INSTANTIATE_TEST_SUITE_P(Every, LevelRun, ::testing::ValuesIn(AllLevels()),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                           return ModeName(info.param.mode) + std::to_string(info.param.number);
                         });

}  // namespace
