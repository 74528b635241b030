// Each level played by the built game itself, headless, through the level
// report: the autopilot must win it, on a clocked level with a fifth of the
// clock to spare and in the par time the level data records (so a change to
// the game or the levels that moves par shows here, and the generator's
// limits are brought up to date). The line the report prints is kept for the
// checks over whole modes (level_curve_test.cpp).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "levels/level_report_support.h"
#include "scenes/data_loader.h"

extern char** environ;

namespace {

namespace fsys = std::filesystem;
using fs::testing::ModeName;

const scenes::GameData& Data() {
  static const scenes::DataResult result = scenes::LoadGameData(fsys::path(FS_SOURCE_DIR) / "assets");
  static const scenes::GameData empty;
  return result.Ok() ? *result.data : empty;
}

struct LevelCase {
  int mode;
  int number;
};

std::vector<LevelCase> AllLevels() {
  std::vector<LevelCase> cases;
  for (int mode = 1; mode <= 3; ++mode)
    if (const scenes::LevelSet* set = Data().ForMode(mode))
      for (size_t i = 0; i < set->levels.size(); ++i) cases.push_back({mode, int(i) + 1});
  return cases;
}

// The built program with these arguments, no shell between; its exit code.
int RunGame(std::vector<std::string> args, const fsys::path& outPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  args.insert(args.begin(), FARESTAGE_BIN);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class LevelReport : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelReport, AutopilotWinsInParWithAFifthOfTheClockToSpare) {
  const LevelCase c = GetParam();
  const scenes::Level* level = Data().ForMode(c.mode) ? Data().ForMode(c.mode)->Find(c.number) : nullptr;
  ASSERT_NE(level, nullptr);
  const fsys::path file = fs::testing::LevelReportFile(c.mode, c.number);
  fsys::create_directories(file.parent_path());
  fsys::remove(file);
  ASSERT_EQ(RunGame({"--level-report", "--mode", std::to_string(c.mode), "--level", std::to_string(c.number),
                     "--jobs", "1"},
                    file),
            0);
  const std::optional<nlohmann::json> r = fs::testing::ReadLevelReport(c.mode, c.number);
  ASSERT_TRUE(r.has_value()) << "no report line in " << file;
  std::printf("[ report   ] %s\n", r->dump().c_str());
  EXPECT_EQ((*r)["mode"], c.mode);
  EXPECT_EQ((*r)["level"], c.number);
  ASSERT_EQ((*r)["autopilot"], "won");
  ASSERT_TRUE((*r)["parS"].is_number());
  const double par = (*r)["parS"].get<double>();
  EXPECT_GT(par, 0.0);
  EXPECT_GT((*r)["routeM"].get<double>(), 0.0);
  EXPECT_TRUE((*r)["careless"].is_string());
  // A careful driver stands at every red light, traffic or not.
  EXPECT_EQ((*r)["redLights"], 0);
  if (!level->timeLimitSeconds) {
    // No clock on this level: completion is the test, and no limit is made up.
    EXPECT_TRUE((*r)["limitS"].is_null());
    EXPECT_TRUE((*r)["marginPct"].is_null());
    return;
  }
  ASSERT_TRUE(level->parSeconds.has_value()) << "the level data records no par: run scripts/make_levels.py after "
                                                "measuring with farestage --level-report";
  EXPECT_NEAR(par, *level->parSeconds, std::max(0.5, 0.02 * par))
      << "par has moved: measure again and regenerate the levels";
  EXPECT_GE((*r)["marginPct"].get<double>(), 20.0);
  EXPECT_LT(par, *level->timeLimitSeconds);
}

INSTANTIATE_TEST_SUITE_P(Every, LevelReport, ::testing::ValuesIn(AllLevels()),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                           return ModeName(info.param.mode) + std::to_string(info.param.number);
                         });

}  // namespace
