// Recorded attempts of real levels played again headless: the same result
// and the same bus, second by second; a changed input shows at its second.

#include <gtest/gtest.h>

#include "app/replay_run.h"
#include "replay/replay_file.h"
#include "replay/record_support.h"

namespace fs::replay {
namespace {

using testing_support::AutopilotWin;
using testing_support::RecordLevel;

Replay RecordedWin(int mode, int level) {
  std::vector<Replay> attempts = RecordLevel(mode, level, AutopilotWin(mode, level));
  EXPECT_EQ(attempts.size(), 1u);
  return attempts.empty() ? Replay{} : attempts.back();
}

TEST(ReplayLevel, AWinPlaysBackToTheSameWinAndTheSameBus) {
  // A parking level (its clock runs in the countdown) and a city level with
  // a stop, a cutscene and passengers.
  for (auto [mode, level] : {std::pair{2, 5}, std::pair{1, 3}}) {
    const Replay recorded = RecordedWin(mode, level);
    ASSERT_EQ(recorded.outcome, Outcome::Won) << mode << "/" << level;
    EXPECT_EQ(recorded.mode, mode);
    EXPECT_EQ(recorded.level, level);
    EXPECT_GT(recorded.hashes.size(), 10u);
    ASSERT_TRUE(recorded.clockSeconds);
    // Through the file, as a player's replay goes.
    const DecodeResult read = Decode(Encode(recorded));
    ASSERT_TRUE(read.Ok()) << read.error;
    const app::ReplayOutcome played = app::ReplayHeadless(*read.replay);
    ASSERT_EQ(played.error, "");
    EXPECT_TRUE(played.check.Matches(recorded)) << app::DescribeCheck(recorded, played.check);
    EXPECT_EQ(played.check.secondsCompared, recorded.hashes.size());
  }
}

TEST(ReplayLevel, AWinOnAnUnevenWallClockPlaysBackToTheSameWin) {
  // A slow machine's frames, in whole milliseconds as the window reads its
  // clock: some run no fixed step, some several, so the level's result
  // comes with steps of its frame still to run after it.
  const double pattern[] = {0.004, 0.016, 0.051, 0.017, 0.033, 0.009, 0.071, 0.016};
  testing_support::RunHooks hooks;
  hooks.frameSeconds = [&](uint64_t frame) { return pattern[frame % std::size(pattern)]; };
  for (auto [mode, level] : {std::pair{2, 1}, std::pair{2, 5}}) {
    const std::vector<Replay> attempts = RecordLevel(mode, level, AutopilotWin(mode, level), hooks);
    ASSERT_EQ(attempts.size(), 1u);
    const Replay& recorded = attempts[0];
    ASSERT_EQ(recorded.outcome, Outcome::Won) << mode << "/" << level;
    const app::ReplayOutcome played = app::ReplayHeadless(recorded);
    ASSERT_EQ(played.error, "");
    EXPECT_TRUE(played.check.Matches(recorded)) << mode << "/" << level << "\n"
                                                << app::DescribeCheck(recorded, played.check);
  }
}

TEST(ReplayLevel, AChangedInputIsCaughtAtItsSecond) {
  const Replay recorded = RecordedWin(2, 5);
  ASSERT_GT(recorded.inputs.size(), 900u);
  // Hash k holds the bus after (k + 1) * 60 steps: a change in step 600 is
  // first seen after 660 steps, second 11. A change only at the last step
  // is seen by no hash, and the result stays.
  struct Case {
    size_t step;
    std::optional<uint32_t> second;
  };
  for (const Case c : {Case{600, 11}, Case{659, 11}, Case{660, 12}}) {
    Replay altered = recorded;
    VehicleInput& in = altered.inputs[c.step];
    in.steer = in.steer > 0 ? in.steer - 0.5f : in.steer + 0.5f;
    const app::ReplayOutcome played = app::ReplayHeadless(altered);
    EXPECT_EQ(played.check.firstDifferentSecond, c.second) << "step " << c.step;
  }
}

TEST(ReplayLevel, AnAttemptAfterARestartPlaysBackFromAFreshStart) {
  // The first attempt is left half-way; the second, in the same run, wins.
  // Its replay starts from a fresh engine: nothing of the first attempt may
  // have stayed in the physics.
  const std::vector<Replay> attempts = RecordLevel(
      2, 3,
      "wait 2\nautopilot on\ncall PlayerHandler_VX.OnclickStoryLine\nwait 10 game\n"
      "call PlayerHandler_VX.OnclickVX_Restart\nwait 12\ncall PlayerHandler_VX.OnclickStoryLine\n"
      "until analytics completemode02level03 300\n");
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[0].outcome, Outcome::Left);
  const Replay& second = attempts[1];
  ASSERT_EQ(second.outcome, Outcome::Won);
  const app::ReplayOutcome played = app::ReplayHeadless(second);
  EXPECT_TRUE(played.check.Matches(second)) << app::DescribeCheck(second, played.check);
}

TEST(ReplayLevel, PausesAndButtonsAreKeptWithTheirFrames) {
  // Pause in the middle of the drive (behind the interstitial's notice),
  // resume after three seconds of real time, the horn and an indicator on
  // the way: the buttons clicked, the handlers called. The story-line
  // button runs two handlers, both kept.
  const std::vector<Replay> attempts =
      RecordLevel(2, 5,
                  "wait 2\nautopilot on\nclick StoryLineBtn\nwait 12 game\n"
                  "click PauseBtn\nuntil show PausePanel_VX 10\nwait 3\nclick ResumeBtn\n"
                  "call PlayerHandler_VX.OnHorn\ncall Player_VX.OnLIndicator\n"
                  "until analytics completemode02level05 300\n");
  ASSERT_EQ(attempts.size(), 1u);
  const Replay& r = attempts[0];
  std::vector<LevelCommand> commands;
  for (const Command& c : r.commands) commands.push_back(c.command);
  EXPECT_EQ(commands, (std::vector{LevelCommand::StoryLine, LevelCommand::SetCheckPoints, LevelCommand::Pause,
                                   LevelCommand::Resume, LevelCommand::Horn, LevelCommand::LeftIndicator}));
  for (const Command& c : r.commands) EXPECT_EQ(c.pass, FramePass::BetweenFrames);
  ASSERT_GE(r.scales.size(), 2u);
  EXPECT_EQ(r.scales[0].scale, 0.0);
  const app::ReplayOutcome played = app::ReplayHeadless(r);
  EXPECT_TRUE(played.check.Matches(r)) << app::DescribeCheck(r, played.check);
}

}  // namespace
}  // namespace fs::replay
