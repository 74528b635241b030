// The game's window comes back as the player left it: the real program runs
// in a window on a private Xvfb server with its settings file in a folder of
// the test's own, is closed as a desktop closes it (SIGTERM), and the file it
// leaves is read.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "support/xvfb_session.h"

namespace {

namespace stdfs = std::filesystem;

std::string ReadAll(const stdfs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WindowGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string xvfb = fs::testing::FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    ASSERT_TRUE(m_server.Start(xvfb)) << "no Xvfb display could be started";
    m_dir = stdfs::temp_directory_path() / ("farestage_window_geometry_" + std::to_string(getpid()));
    stdfs::remove_all(m_dir);
    stdfs::create_directories(m_dir / "config" / "farestage");
    m_file = m_dir / "config" / "farestage" / "window.json";
  }
  void TearDown() override {
    m_server.Stop();
    std::error_code ec;
    stdfs::remove_all(m_dir, ec);
  }

  // Starts the game with `stored` as the settings file (compact, so the
  // game's own rewrite at start is told apart), waits for that rewrite, closes
  // the game and returns the file it left.
  nlohmann::json RunWith(const std::string& stored, std::vector<std::string> extra = {}) {
    std::ofstream(m_file) << stored;
    std::vector<std::string> args = {FARESTAGE_PATH, "--prefs", (m_dir / "saves.db").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_t pid = m_server.Launch(args, {"XDG_CONFIG_HOME=" + (m_dir / "config").string()});
    // A loaded machine may take long to open the window; nothing here
    // depends on how long.
    bool rewritten = false;
    for (int i = 0; i < 1200 && !rewritten; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      rewritten = ReadAll(m_file) != stored;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ADD_FAILURE() << "the game ended before it opened its window";
        return {};
      }
    }
    EXPECT_TRUE(rewritten) << "the game never wrote its window settings";
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return nlohmann::json::parse(ReadAll(m_file), nullptr, false);
  }

  fs::testing::XvfbSession m_server;
  stdfs::path m_dir;
  stdfs::path m_file;
};

TEST_F(WindowGeometryTest, SizeCornerAndFullScreenComeBackAndACornerOffTheScreenIsCentred) {
  nlohmann::json left = RunWith(R"({"width":800,"height":500,"x":60,"y":40,"fullscreen":false})");
  EXPECT_EQ(left.value("width", 0), 800);
  EXPECT_EQ(left.value("height", 0), 500);
  EXPECT_EQ(left.value("x", -1), 60);
  EXPECT_EQ(left.value("y", -1), 40);
  EXPECT_EQ(left.value("fullscreen", true), false);

  // Full screen comes back, and the size to leave it for is kept.
  left = RunWith(R"({"width":700,"height":420,"x":30,"y":20,"fullscreen":true})");
  EXPECT_EQ(left.value("fullscreen", false), true);
  EXPECT_EQ(left.value("width", 0), 700);
  EXPECT_EQ(left.value("height", 0), 420);

  // The screen is 1280x720: a corner saved on a monitor that is gone centres.
  left = RunWith(R"({"width":800,"height":500,"x":5000,"y":40,"fullscreen":false})");
  EXPECT_EQ(left.value("x", -1), (1280 - 800) / 2);
  EXPECT_EQ(left.value("y", -1), (720 - 500) / 2);

  // --size wins for its run, and is what that run leaves.
  left = RunWith(R"({"width":800,"height":500,"x":60,"y":40,"fullscreen":false})", {"--size", "640x360"});
  EXPECT_EQ(left.value("width", 0), 640);
  EXPECT_EQ(left.value("height", 0), 360);
}

TEST_F(WindowGeometryTest, AScreenshotRunLeavesThePlayersSettingsAlone) {
  const std::string stored = R"({"width":800,"height":500,"x":60,"y":40,"fullscreen":false})";
  std::ofstream(m_file) << stored;
  fs::testing::ChildResult result =
      m_server.Run({FARESTAGE_PATH, "--prefs", (m_dir / "saves.db").string(), "--size", "320x180", "--screenshot",
                    (m_dir / "shot.png").string(), "--frames", "2"},
                   {"XDG_CONFIG_HOME=" + (m_dir / "config").string()});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(ReadAll(m_file), stored);
}

}  // namespace
