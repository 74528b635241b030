// The autopilot's winning run of every level, recorded into regression/ by
// scripts/record-regression-replays, played back: a change to driving,
// physics or the level rules shows here, named by its level and the first
// second of driving where the bus differs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/replay_run.h"
#include "replay/replay_file.h"

namespace fs::replay {
namespace {

const std::filesystem::path kDir = std::filesystem::path(FS_SOURCE_DIR) / "tests" / "replay" / "regression";

std::vector<std::string> Recorded() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(kDir, ec))
    if (entry.path().extension() == ".fsreplay") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RegressionReplays, OneForEveryLevel) {
  // 15 city levels, 26 parking levels, 10 impossible tracks.
  EXPECT_EQ(Recorded().size(), 51u);
}

class RegressionReplay : public testing::TestWithParam<std::string> {};

TEST_P(RegressionReplay, PlaysBackTheSameWin) {
  const DecodeResult read = ReadReplayFile(kDir / (GetParam() + ".fsreplay"));
  ASSERT_TRUE(read.Ok()) << read.error;
  const Replay& recorded = *read.replay;
  ASSERT_EQ(recorded.outcome, Outcome::Won) << GetParam() << " holds no win";
  const app::ReplayOutcome played = app::ReplayHeadless(recorded);
  ASSERT_EQ(played.error, "");
  EXPECT_TRUE(played.check.Matches(recorded))
      << "mode " << recorded.mode << " level " << recorded.level << " no longer drives as recorded"
      << (played.check.firstDifferentSecond
              ? " from second " + std::to_string(*played.check.firstDifferentSecond) + " of driving"
              : std::string())
      << ":\n"
      << app::DescribeCheck(recorded, played.check)
      << "If the change is meant, run scripts/record-regression-replays and say so in the commit.";
}

INSTANTIATE_TEST_SUITE_P(Levels, RegressionReplay, testing::ValuesIn(Recorded()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RegressionReplay);

}  // namespace
}  // namespace fs::replay
