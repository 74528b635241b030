// A level attempt played in the window, on the wall clock, is recorded
// beside the saves and plays back headless to the same end, the bus the
// same in every second.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/xvfb_session.h"

namespace {

namespace stdfs = std::filesystem;

TEST(ReplayWindowTest, AWindowAttemptReplaysHeadlessToTheSameEnd) {
  const std::string xvfb = fs::testing::FindOnPath("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "no Xvfb";
  fs::testing::XvfbSession x;
  ASSERT_TRUE(x.Start(xvfb));
  const stdfs::path dir = stdfs::path(testing::TempDir()) / "replay_window_test";
  stdfs::remove_all(dir);
  stdfs::create_directories(dir / "data");
  const std::string saves = (dir / "saves" / "prefs.sqlite").string();
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + (dir / "data").string(),
                                        "XDG_CONFIG_HOME=" + (dir / "config").string()};
  {
    std::ofstream script(dir / "prefs.scn");
    script << "prefs text IsPrivacyAccepted Yes\nprefs int CurrentModeQZ 2\nprefs int SelectedLevel 5\nquit\n";
  }
  const fs::testing::ChildResult prefs =
      x.Run({FARESTAGE_PATH, "--headless", "--prefs", saves, "--script", (dir / "prefs.scn").string()}, env);
  ASSERT_EQ(prefs.exitCode, 0) << prefs.out;

  // The intro, the countdown, then the bus in play for as long as
  // the frames last: the window's own clock, so every frame's step is
  // whatever the machine took (how far the level gets depends on it; that
  // it plays back the same does not).
  const fs::testing::ChildResult window =
      x.Run({FARESTAGE_PATH, "--prefs", saves, "--size", "640x360", "--start-scene", "2", "--press", "StoryLineBtn@30",
             "--screenshot", (dir / "shot.png").string(), "--frames", "900"},
            env);
  ASSERT_EQ(window.exitCode, 0) << window.out;
  const stdfs::path replay = dir / "saves" / "replays" / "mode2-level05-last.fsreplay";
  ASSERT_TRUE(stdfs::exists(replay)) << window.out;
  // Nothing went to the real home or the data folder the saves are not in.
  EXPECT_FALSE(stdfs::exists(dir / "data" / "farestage" / "replays"));

  const fs::testing::ChildResult played = x.Run({FARESTAGE_PATH, "--headless", "--replay", replay.string()}, env);
  EXPECT_EQ(played.exitCode, 0) << played.out;
  EXPECT_NE(played.out.find("replayed: left (the same)"), std::string::npos) << played.out;
  EXPECT_NE(played.out.find("the bus matches in all"), std::string::npos) << played.out;
  stdfs::remove_all(dir);
}

}  // namespace
