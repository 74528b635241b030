// Level attempts driven in the window are recorded beside the saves and play
// back headless to the same end, the bus the same in every second: keys and
// a pad's stick through the window's own events on the fixed step, and the
// autopilot on the wall clock, where every frame's step is whatever the
// machine took.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "replay/replay_file.h"
#include "support/xvfb_session.h"

namespace {

namespace stdfs = std::filesystem;

struct WindowRun {
  const char* name;
  int level;  // of the parking mode
  const char* inputScript;  // empty: none
  std::vector<std::string> args;
  bool steers;  // the run is sure to turn the wheel off the centre
  bool wins;
};

TEST(ReplayWindowTest, DrivenWindowAttemptsReplayHeadlessToTheSameEnd) {
  const std::string xvfb = fs::testing::FindOnPath("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "no Xvfb";
  fs::testing::XvfbSession x;
  ASSERT_TRUE(x.Start(xvfb));
  // Named for this process: runs from two checkouts at once share the temp folder.
  const stdfs::path root = stdfs::path(testing::TempDir()) / ("replay_window_test_" + std::to_string(::getpid()));
  stdfs::remove_all(root);

  // The story-line button at frame 30; on the fixed step the bus is in play
  // from about frame 430 (intro and countdown). The pad's stick sits off
  // the input grid, the keys steer both ways, brake and back up.
  const char* keysAndPad =
      "10 pad attach\n"
      "450 key down Up\n"
      "520 pad axis leftx -0.43\n"
      "560 pad axis leftx 0\n"
      "600 key down Right\n"
      "640 key up Right\n"
      "700 key up Up\n"
      "700 key down Space\n"
      "740 key up Space\n"
      "760 key down Down\n"
      "820 key up Down\n";
  const WindowRun runs[] = {
      {"keys", 5, keysAndPad,
       {"--fixed-step", "--press", "StoryLineBtn@30", "--frames", "900", "--draw-from", "900"}, true, false},
      // To the win however fast the machine (the goal's particles show
      // then): several fixed steps in a slow frame, none in a quick one.
      {"autopilot-wall-clock", 1, "",
       {"--autopilot", "--press", "StoryLineBtn@30", "--screenshot-after", "endParticle@10", "--draw-from", "shown",
        "--frames", "100000"},
       false, true},
  };
  for (const WindowRun& run : runs) {
    SCOPED_TRACE(run.name);
    const stdfs::path dir = root / run.name;
    stdfs::create_directories(dir / "data");
    const std::string saves = (dir / "saves" / "prefs.sqlite").string();
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + (dir / "data").string(),
                                          "XDG_CONFIG_HOME=" + (dir / "config").string()};
    {
      std::ofstream script(dir / "prefs.scn");
      script << "prefs text IsPrivacyAccepted Yes\nprefs int CurrentModeQZ 2\nprefs int SelectedLevel " << run.level
             << "\nquit\n";
    }
    const fs::testing::ChildResult prefs =
        x.Run({FARESTAGE_PATH, "--headless", "--prefs", saves, "--script", (dir / "prefs.scn").string()}, env);
    ASSERT_EQ(prefs.exitCode, 0) << prefs.out;

    std::vector<std::string> argv = {FARESTAGE_PATH, "--prefs", saves, "--size", "640x360", "--start-scene", "2",
                                     "--screenshot", (dir / "shot.png").string()};
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    if (*run.inputScript) {
      std::ofstream(dir / "drive.in") << run.inputScript;
      argv.insert(argv.end(), {"--input", (dir / "drive.in").string()});
    }
    const fs::testing::ChildResult window = x.Run(argv, env);
    ASSERT_EQ(window.exitCode, 0) << window.out;
    const stdfs::path file = dir / "saves" / "replays" / ("mode2-level0" + std::to_string(run.level) + "-last.fsreplay");
    ASSERT_TRUE(stdfs::exists(file)) << window.out;
    // Nothing went to the real home or the data folder the saves are not in.
    EXPECT_FALSE(stdfs::exists(dir / "data" / "farestage" / "replays"));

    // The bus was driven, not an idle attempt.
    const fs::replay::DecodeResult read = fs::replay::ReadReplayFile(file);
    ASSERT_TRUE(read.Ok()) << read.error;
    const std::vector<fs::VehicleInput>& inputs = read.replay->inputs;
    EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(), [](const fs::VehicleInput& i) { return i.throttle > 0; }));
    if (run.steers) {
      EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(), [](const fs::VehicleInput& i) { return i.steer != 0; }));
    }
    ASSERT_FALSE(read.replay->hashes.empty());
    if (run.wins) {
      EXPECT_EQ(read.replay->outcome, fs::replay::Outcome::Won);
    }

    const fs::testing::ChildResult played = x.Run({FARESTAGE_PATH, "--headless", "--replay", file.string()}, env);
    EXPECT_EQ(played.exitCode, 0) << played.out;
    EXPECT_NE(played.out.find("(the same)"), std::string::npos) << played.out;
    const std::string all = "the bus matches in all " + std::to_string(read.replay->hashes.size()) + " seconds";
    EXPECT_NE(played.out.find(all), std::string::npos) << played.out;
  }
  stdfs::remove_all(root);
}

}  // namespace
