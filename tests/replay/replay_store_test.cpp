// Which attempts a player keeps: per level the newest and the fastest win.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <fstream>

#include "replay/replay_file.h"
#include "replay/replay_store.h"

namespace fs::replay {
namespace {

Replay Attempt(Outcome outcome, std::optional<float> clock, uint64_t seed) {
  Replay r;
  r.mode = 1, r.level = 4;
  r.seed = seed;  // tells the files apart
  r.frameSeconds.assign(10, 1 / 60.0);
  r.inputs.assign(10, VehicleInput{});
  r.outcome = outcome;
  r.clockSeconds = clock;
  return r;
}

uint64_t SeedIn(const std::filesystem::path& path) {
  const DecodeResult r = ReadReplayFile(path);
  return r.Ok() ? r.replay->seed : 0;
}

TEST(ReplayStore, KeepsTheNewestAttemptAndTheFastestWin) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / ("replay_store_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const ReplayStore store(dir / "replays");
  const auto last = store.LastPath(1, 4), best = store.BestPath(1, 4);
  EXPECT_EQ(last.filename(), "mode1-level04-last.fsreplay");

  // Step by step: what is kept, and which file then holds which attempt.
  struct Step {
    Replay attempt;
    uint64_t lastSeed, bestSeed;  // 0: no such file
  };
  const Step steps[] = {
      {Attempt(Outcome::Failed, std::nullopt, 1), 1, 0},  // a failure is only the newest
      {Attempt(Outcome::Won, 50.0f, 2), 2, 2},            // the first win is the best
      {Attempt(Outcome::Won, 55.0f, 3), 3, 2},            // a slower win is not
      {Attempt(Outcome::Left, std::nullopt, 4), 4, 2},
      {Attempt(Outcome::Won, 42.0f, 5), 5, 5},            // a faster one is
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(store.Keep(s.attempt).empty());
    EXPECT_EQ(SeedIn(last), s.lastSeed) << "after attempt " << s.attempt.seed;
    EXPECT_EQ(SeedIn(best), s.bestSeed) << "after attempt " << s.attempt.seed;
  }
  // Two files for the level, however many attempts.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "replays"), {}), 2);
  ASSERT_TRUE(store.Best(1, 4));
  EXPECT_EQ(store.Best(1, 4)->seed, 5u);
  EXPECT_FALSE(store.Best(1, 5));

  // A damaged best file is no best: the next win takes its place.
  std::ofstream(best, std::ios::trunc) << "damaged";
  EXPECT_FALSE(store.Best(1, 4));
  EXPECT_TRUE(store.Keep(Attempt(Outcome::Won, 60.0f, 6)).empty());
  EXPECT_EQ(SeedIn(best), 6u);
  std::filesystem::remove_all(dir);
}

TEST(ReplayStore, SaysWhatCouldNotBeWritten) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / ("replay_store_blocked_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Where the folder should be stands a file.
  std::ofstream(dir / "replays") << "in the way";
  const std::vector<std::string> messages = ReplayStore(dir / "replays").Keep(Attempt(Outcome::Won, 10.0f, 1));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("replays"), std::string::npos) << messages[0];
  std::filesystem::remove_all(dir);
}

TEST(ReplayStore, LivesBesideTheSaves) {
  EXPECT_EQ(ReplaysDirFor("/home/p/.local/share/farestage/prefs.sqlite"), "/home/p/.local/share/farestage/replays");
}

}  // namespace
}  // namespace fs::replay
