// Watching a replay from the game: the result panel's button opens the
// viewer on the attempt just made, and the launcher starts the viewer as a
// program of its own, one at a time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <fstream>
#include <sstream>

#include "app/replay_launcher.h"
#include "platform/engine/ui_components.h"
#include "replay/record_support.h"
#include "state/replay_watch.h"

namespace fs::replay {
namespace {

namespace stdfs = std::filesystem;

struct FakeWatch final : ReplayWatch {
  bool has = true;
  std::vector<std::pair<int, int>> watched;
  bool HasReplay(int, int) const override { return has; }
  bool Watch(int mode, int level) override {
    watched.push_back({mode, level});
    return true;
  }
};

TEST(ReplayWatch, TheCompletePanelsButtonOpensTheAttemptJustMade) {
  for (const bool has : {true, false}) {
    SCOPED_TRACE(has);
    FakeWatch watch;
    watch.has = has;
    std::optional<bool> interactable;
    testing_support::RunHooks hooks;
    hooks.setup = [&](Engine& engine, app::GameServices&) { engine.SetService<ReplayWatch>(&watch); };
    hooks.eachFrame = [&](Engine& engine) {
      if (interactable || !engine.Find("CompleteP")) return;
      const SceneObject button = engine.Find("WatchReplayBtn");
      ASSERT_TRUE(button) << "the complete panel shows without its button";
      interactable = button.GetComponent<Button>()->interactable;
    };
    // Clicking a greyed button is refused, and the run with it.
    const std::string click = has ? "click WatchReplayBtn\n" : "";
    // The win's analytics event comes with the complete panel.
    testing_support::RecordLevel(2, 3, testing_support::AutopilotWin(2, 3) + click, hooks);
    ASSERT_TRUE(interactable);
    EXPECT_EQ(*interactable, has);
    if (has) {
      EXPECT_EQ(watch.watched, (std::vector<std::pair<int, int>>{{2, 3}}));
    } else {
      EXPECT_TRUE(watch.watched.empty());
    }
  }
}

TEST(ReplayWatch, TheLauncherStartsOneViewerAtATimeOnTheLevelsLastAttempt) {
  const stdfs::path dir = stdfs::path(::testing::TempDir()) / ("replay_watch_test_" + std::to_string(::getpid()));
  stdfs::remove_all(dir);
  stdfs::create_directories(dir / "replays");
  const ReplayStore store(dir / "replays");
  std::ofstream(store.LastPath(2, 7)) << "a replay";
  // A stand-in for the game: notes its arguments, then stays open until
  // the test lets it go.
  const stdfs::path program = dir / "viewer.sh";
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir / "args").string() << "\"\n"
                         << "while [ ! -e \"" << (dir / "go").string() << "\" ]; do sleep 0.01; done\n";
  stdfs::permissions(program, stdfs::perms::owner_all);

  app::ReplayLauncher launcher(store, program);
  EXPECT_TRUE(launcher.HasReplay(2, 7));
  EXPECT_FALSE(launcher.HasReplay(2, 8));
  EXPECT_FALSE(launcher.Watch(2, 8));

  ASSERT_TRUE(launcher.Watch(2, 7));
  // Still open: no second viewer.
  EXPECT_FALSE(launcher.Watch(2, 7));
  std::ofstream(dir / "go") << "";
  ASSERT_TRUE(launcher.WaitForViewer());
  std::ifstream argsFile(dir / "args");
  std::stringstream args;
  args << argsFile.rdbuf();
  EXPECT_EQ(args.str(), "--replay\n" + store.LastPath(2, 7).string() + "\n");
  // Closed: the next one may open.
  EXPECT_TRUE(launcher.Watch(2, 7));
  EXPECT_TRUE(launcher.WaitForViewer());
  stdfs::remove_all(dir);
}

}  // namespace
}  // namespace fs::replay
