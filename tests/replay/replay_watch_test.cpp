// Watching a replay from the game: the result panel's button opens the
// viewer on the attempt just made and its status line says what became of
// it; the launcher starts the viewer as a program of its own, one at a
// time, tells why one could not start or stopped, and ends it with the game.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/replay_launcher.h"
#include "platform/engine/ui_components.h"
#include "platform/ui/scene_ui.h"
#include "replay/record_support.h"
#include "replay/replay_file.h"
#include "scenes/watch_replay_button.h"
#include "state/replay_watch.h"
#include "support/recording_replay_watch.h"

namespace fs::replay {
namespace {

namespace stdfs = std::filesystem;
using scenes::ReplayWatchStatus;

struct FakeWatch final : test::RecordingReplayWatch {
  bool has = true;
  bool HasReplay(int, int, ReplayKind kind) const override { return has && kind == ReplayKind::LastAttempt; }
};

// What the complete panel's watch strip showed at one moment.
struct Seen {
  bool interactable = false;
  std::string line;
};

Seen Look(Engine& engine) {
  Seen seen;
  if (auto* button = engine.Find("WatchReplayBtn").GetComponent<Button>()) seen.interactable = button->interactable;
  if (auto* text = engine.Find("WatchReplayStatus").GetComponent<Text>()) seen.line = text->text;
  return seen;
}

TEST(ReplayWatch, TheCompletePanelsButtonOpensTheAttemptJustMadeAndSaysWhatBecameOfIt) {
  for (const bool has : {true, false}) {
    SCOPED_TRACE(has);
    FakeWatch watch;
    watch.has = has;
    std::optional<Seen> shown, playing, closed, failed;
    int framesSinceClick = -1;
    testing_support::RunHooks hooks;
    hooks.setup = [&](Engine& engine, app::GameServices&) { engine.SetService<ReplayWatch>(&watch); };
    hooks.eachFrame = [&](Engine& engine) {
      if (!engine.Find("CompleteP")) return;
      if (!shown) shown = Look(engine);
      if (watch.watched.empty()) return;
      ++framesSinceClick;
      // The viewer runs for a while, then its window is closed; the second
      // press finds a damaged file.
      if (framesSinceClick == 10) {
        playing = Look(engine);
        watch.open = false;
      }
      if (framesSinceClick == 20) {
        closed = Look(engine);
        watch.nextProblem = "the replay is damaged";
      }
      if (watch.watched.size() == 2) failed = Look(engine);
    };
    // Clicking a greyed button is refused, and the run with it.
    const std::string clicks = has ? "click WatchReplayBtn\nwait 1\nclick WatchReplayBtn\nwait 0.2\n" : "";
    // The win's analytics event comes with the complete panel.
    testing_support::RecordLevel(2, 3, testing_support::AutopilotWin(2, 3) + clicks, hooks);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->interactable, has);
    if (!has) {
      EXPECT_TRUE(watch.watched.empty());
      continue;
    }
    EXPECT_EQ(watch.watched, (std::vector<std::pair<int, int>>{{2, 3}, {2, 3}}));
    ASSERT_TRUE(playing && closed && failed);
    // Greyed while the viewer runs: no second one, and the line says where it is.
    EXPECT_FALSE(playing->interactable);
    EXPECT_EQ(playing->line, ReplayWatchStatus::kPlaying);
    EXPECT_TRUE(closed->interactable);
    EXPECT_EQ(closed->line, shown->line);
    EXPECT_TRUE(failed->interactable);
    EXPECT_EQ(failed->line, std::string(ReplayWatchStatus::kCouldNot) + "the replay is damaged");
  }
}

// The complete panel reads as one column: the figures box fits the lines
// the level filled in (a first win has no time to beat) and the watch strip
// closes the column under the offer, as wide as it.
TEST(ReplayWatch, TheCompletePanelsBoxesFormOneColumn) {
  std::optional<Rect> figures, offer, bar;
  std::vector<Rect> lines;
  testing_support::RunHooks hooks;
  int framesShown = 0;
  hooks.eachFrame = [&](Engine& engine) {
    // Once the offer has slid in.
    if (figures || !engine.Find("CompleteP") || ++framesShown < 90) return;
    figures = CanvasRectOf(engine.Find("ResultFigures"));
    offer = CanvasRectOf(engine.Find("Rewardbtn"));
    bar = CanvasRectOf(engine.Find("WatchReplayBar"));
    for (const char* name : {"CoinsEarned", "ResultTimes", "TimeToBeat"})
      if (SceneObject line = engine.Find(name)) lines.push_back(CanvasRectOf(line));
  };
  testing_support::RecordLevel(2, 3, testing_support::AutopilotWin(2, 3) + "wait 2\n", hooks);
  ASSERT_TRUE(figures && offer && bar);
  // Coins and the time line; the time to beat is hidden on a first win.
  ASSERT_EQ(lines.size(), 2u);
  float linesHeight = 0;
  for (const Rect& l : lines) {
    EXPECT_GE(l.y, figures->y);
    EXPECT_LE(l.y + l.height, figures->y + figures->height);
    linesHeight += l.height;
  }
  // No empty band: the box is its lines and a small margin.
  EXPECT_LE(figures->height - linesHeight, 16.0f);
  for (const Rect& box : {*figures, *bar}) {
    EXPECT_FLOAT_EQ(box.x, offer->x);
    EXPECT_FLOAT_EQ(box.width, offer->width);
  }
  // Top to bottom (y grows down the canvas): figures, offer, strip, each
  // close under the last and none over another.
  const float figuresGap = offer->y - (figures->y + figures->height);
  const float barGap = bar->y - (offer->y + offer->height);
  EXPECT_GE(figuresGap, 0.0f);
  EXPECT_LE(figuresGap, 16.0f);
  EXPECT_GE(barGap, 0.0f);
  EXPECT_LE(barGap, 16.0f);
  EXPECT_LE(bar->y + bar->height, 720.0f);
}

// A real replay file, so the launcher's own check of it passes.
void WriteAttempt(const stdfs::path& path) {
  Replay r;
  r.mode = 2, r.level = 7;
  r.frameSeconds.assign(10, 1 / 60.0);
  r.inputs.assign(10, VehicleInput{});
  std::string error;
  ASSERT_TRUE(WriteReplayFile(path, r, error)) << error;
}

std::string ReadAll(const stdfs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct ReplayLauncherTest : ::testing::Test {
  void SetUp() override {
    dir = stdfs::path(::testing::TempDir()) / ("replay_watch_test_" + std::to_string(::getpid()));
    stdfs::remove_all(dir);
    stdfs::create_directories(dir / "replays");
  }
  void TearDown() override { stdfs::remove_all(dir); }

  // A stand-in for the game: notes its arguments, then runs `body`.
  stdfs::path Program(const std::string& body) {
    const stdfs::path program = dir / "viewer.sh";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir / "args").string() << "\"\n" << body;
    stdfs::permissions(program, stdfs::perms::owner_all);
    return program;
  }
  // Stays open until the test lets it go.
  std::string WaitForGo() const { return "while [ ! -e \"" + (dir / "go").string() + "\" ]; do sleep 0.01; done\n"; }

  stdfs::path dir;
};

TEST_F(ReplayLauncherTest, StartsOneViewerAtATimeOnTheLevelsLastAttemptOrBestWin) {
  const ReplayStore store(dir / "replays");
  WriteAttempt(store.LastPath(2, 7));
  WriteAttempt(store.BestPath(2, 9));
  app::ReplayLauncher launcher(store, Program(WaitForGo()));
  EXPECT_TRUE(launcher.HasReplay(2, 7, ReplayKind::LastAttempt));
  EXPECT_FALSE(launcher.HasReplay(2, 7, ReplayKind::BestWin));
  EXPECT_TRUE(launcher.HasReplay(2, 9, ReplayKind::BestWin));
  EXPECT_FALSE(launcher.Watch(2, 8, ReplayKind::LastAttempt));
  EXPECT_EQ(launcher.Problem(), "no replay is kept for this level");

  ASSERT_TRUE(launcher.Watch(2, 7, ReplayKind::LastAttempt));
  EXPECT_EQ(launcher.Problem(), "");
  // Still open: no second viewer, whichever replay is asked for.
  launcher.Poll();
  EXPECT_TRUE(launcher.ViewerOpen());
  EXPECT_FALSE(launcher.Watch(2, 9, ReplayKind::BestWin));
  std::ofstream(dir / "go") << "";
  ASSERT_TRUE(launcher.WaitForViewer());
  EXPECT_FALSE(launcher.ViewerOpen());
  EXPECT_EQ(launcher.Problem(), "");
  EXPECT_EQ(ReadAll(dir / "args"), "--replay\n" + store.LastPath(2, 7).string() + "\n");
  // Closed: the next one may open.
  ASSERT_TRUE(launcher.Watch(2, 9, ReplayKind::BestWin));
  EXPECT_TRUE(launcher.WaitForViewer());
  EXPECT_EQ(ReadAll(dir / "args"), "--replay\n" + store.BestPath(2, 9).string() + "\n");
}

TEST_F(ReplayLauncherTest, SaysWhyAViewerCouldNotStartOrStopped) {
  const ReplayStore store(dir / "replays");
  WriteAttempt(store.LastPath(2, 7));
  std::ofstream(store.LastPath(2, 8)) << "not a replay";
  struct Case {
    const char* what;
    std::string body;  // the stand-in's script; empty: no program at all
    int level;
    bool starts;
    std::string problem;
  };
  const Case cases[] = {
      {"a damaged file is told before any window opens", "exit 0\n", 8, false, "not a replay file"},
      {"no program to start", "", 7, false, "the replay viewer could not be started: "},
      {"the viewer's own last message", "echo 'farestage: no display to open a window on' >&2\nexit 2\n", 7, true,
       "no display to open a window on"},
      {"a viewer that says nothing", "exit 3\n", 7, true, "the replay viewer stopped (exit code 3)"},
      {"a viewer that closes as it should", "echo 'farestage: recorded by another build' >&2\nexit 0\n", 7, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::ReplayLauncher launcher(store, c.body.empty() ? dir / "no-such-program" : Program(c.body));
    EXPECT_EQ(launcher.Watch(2, c.level, ReplayKind::LastAttempt), c.starts);
    if (c.starts) {
      EXPECT_TRUE(launcher.WaitForViewer());
    }
    EXPECT_FALSE(launcher.ViewerOpen());
    if (c.problem.empty())
      EXPECT_EQ(launcher.Problem(), "");
    else
      EXPECT_TRUE(launcher.Problem().starts_with(c.problem)) << launcher.Problem();
  }
}

TEST_F(ReplayLauncherTest, AViewerStillOpenEndsWithTheGameAndLeavesNoZombie) {
  const ReplayStore store(dir / "replays");
  WriteAttempt(store.LastPath(2, 7));
  // Whatever the signal, a viewer that would never close by itself.
  for (const char* trap : {"", "trap '' TERM\n"}) {
    SCOPED_TRACE(trap);
    pid_t viewer = -1;
    {
      const stdfs::path ready = dir / "ready";
      stdfs::remove(ready);
      app::ReplayLauncher launcher(
          store, Program(std::string(trap) + ": > \"" + ready.string() + "\"\nwhile :; do sleep 0.01; done\n"));
      ASSERT_TRUE(launcher.Watch(2, 7, ReplayKind::LastAttempt));
      viewer = launcher.ViewerProcess();
      ASSERT_GT(viewer, 0);
      // Up and deaf to the polite request, if that is the case's point.
      while (!stdfs::exists(ready)) ::usleep(1000);
    }
    // Gone and reaped: neither the process nor a zombie of it is left.
    EXPECT_EQ(::kill(viewer, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(::waitpid(viewer, nullptr, WNOHANG), -1);
  }
}

}  // namespace
}  // namespace fs::replay
