/*
 * Checks how a window's size, place and fullscreen flag are kept in a small JSON file between
 * runs, and whether a saved place can still be used. The file tests work in a directory of their
 * own, put there either by Save or as raw text, and then read it back with Load. Load appends its
 * complaints to a list and can still return a geometry with defaults in place of bad values, while
 * Save returns false and fills in an error string. The path rules and the display check are plain
 * functions tested from tables without touching the disk.
 */
#include "platform/render/window_settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace fs {
namespace {

using ::testing::HasSubstr;

// The process id and test name keep parallel runs apart. It needs a running test, since the name
// comes from the current test's info, and two objects alive in one test would share a directory.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_path = std::filesystem::temp_directory_path() /
             ("fs_window_settings_" + std::to_string(::getpid()) + "_" + info->name());
    // Clears what an earlier run may have left. The directory is not created here, so a test can
    // start from a place that does not exist yet.
    std::filesystem::remove_all(m_path);
  }
  ~TempDir() { std::filesystem::remove_all(m_path); }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // The unnamed stream closes at the end of this statement, so the text is on disk before a test
  // loads it.
  std::ofstream(path) << text;
}

TEST(WindowSettingsFile, PathFollowsTheConfigHomeRules) {
  struct Case {
    const char* xdg;
    const char* home;
    // An empty or relative config home is passed over for .config under the home directory. If
    // that is not absolute either, the path is empty, which means there is nowhere to save.
    const char* path;
  } cases[] = {
      {"/cfg", "/home/p", "/cfg/farestage/window.json"},
      {"", "/home/p", "/home/p/.config/farestage/window.json"},
      {"relative/cfg", "/home/p", "/home/p/.config/farestage/window.json"},
      {"", "", ""},
      {"", "not/absolute", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowSettingsPathFor(c.xdg, c.home).string(), c.path) << c.xdg << " " << c.home;
}

TEST(WindowSettingsFile, SavedGeometryReadsBackAndAFreshPlaceHasNone) {
  TempDir dir;
  WindowSettingsFile file(dir.Path() / "farestage" / "window.json");
  std::vector<std::string> messages;
  // A missing file is the normal first start, so it gives no geometry and no message.
  EXPECT_FALSE(file.Load(messages).has_value());
  EXPECT_TRUE(messages.empty());

  for (const WindowGeometry& g : {WindowGeometry{900, 500, 40, -20, true}, WindowGeometry{640, 480, {}, {}, false}}) {
    std::string error;
    ASSERT_TRUE(file.Save(g, error)) << error;
    const std::optional<WindowGeometry> back = file.Load(messages);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->widthPx, g.widthPx);
    EXPECT_EQ(back->heightPx, g.heightPx);
    EXPECT_EQ(back->xPx, g.xPx);
    EXPECT_EQ(back->yPx, g.yPx);
    EXPECT_EQ(back->fullscreen, g.fullscreen);
    EXPECT_TRUE(messages.empty());
  }
  // Only the file itself is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.Path().parent_path()),
                          std::filesystem::directory_iterator{}),
            1);
}

TEST(WindowSettingsFile, BadFilesAndValuesAreDroppedWithAMessage) {
  struct Case {
    const char* text;
    bool loads;
    int width, height;
    std::optional<int> x;
    bool fullscreen;
    // Width and height stand or fall together: a width of 20 beside a good height of 600 gives
    // 1280 x 720, not 1280 x 600. A missing partner or a flag of the wrong type falls back
    // silently.
    const char* message;  // "" for none
  } cases[] = {
      {"{\"width\":800,\"height\":600,\"x\":10,\"y\":20,\"fullscreen\":true}", true, 800, 600, 10, true, ""},
      {"not json", false, 0, 0, {}, false, "does not read as JSON"},
      {"[1,2]", false, 0, 0, {}, false, "does not read as JSON"},
      {"{\"width\":20,\"height\":600}", true, 1280, 720, {}, false, "width 20 is not between"},
      {"{\"width\":800.5,\"height\":600}", true, 1280, 720, {}, false, "width 800.5"},
      {"{\"width\":800}", true, 1280, 720, {}, false, ""},
      {"{\"x\":10,\"fullscreen\":\"yes\"}", true, 1280, 720, {}, false, ""},
      {"{\"x\":99999999,\"y\":0}", true, 1280, 720, {}, false, "x 99999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case gets an emptied directory, as the previous object is destroyed at the end of its
    // pass.
    TempDir dir;
    WindowSettingsFile file(dir.Path() / "window.json");
    Write(file.Path(), c.text);
    std::vector<std::string> messages;
    const std::optional<WindowGeometry> g = file.Load(messages);
    ASSERT_EQ(g.has_value(), c.loads);
    if (g) {
      EXPECT_EQ(g->widthPx, c.width);
      EXPECT_EQ(g->heightPx, c.height);
      EXPECT_EQ(g->xPx, c.x);
      EXPECT_EQ(g->fullscreen, c.fullscreen);
    }
    if (*c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_THAT(messages[0], HasSubstr(c.message));
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST(WindowSettingsFile, AHugeFileIsNotRead) {
  TempDir dir;
  WindowSettingsFile file(dir.Path() / "window.json");
  // The JSON is valid and its sizes are acceptable, so only the length can be the reason for
  // refusing it.
  Write(file.Path(), "{\"width\":800,\"height\":600,\"pad\":\"" + std::string(10000, 'x') + "\"}");
  std::vector<std::string> messages;
  EXPECT_FALSE(file.Load(messages).has_value());
  ASSERT_EQ(messages.size(), 1u);
}

TEST(WindowSettingsFile, AFailedSaveSaysWhy) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path());
  // A plain file stands where the settings directory would have to be, so creating the parent
  // fails.
  Write(dir.Path() / "blocker", "x");
  std::string error;
  EXPECT_FALSE(WindowSettingsFile(dir.Path() / "blocker" / "window.json").Save({}, error));
  EXPECT_THAT(error, HasSubstr("blocker"));
  EXPECT_FALSE(WindowSettingsFile({}).Save({}, error));
  EXPECT_THAT(error, HasSubstr("XDG_CONFIG_HOME"));
}

TEST(WindowSettingsFile, ACornerCountsOnlyWhereItsTopEdgeCanBeGrabbed) {
  const std::vector<DisplayArea> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    std::optional<int> x, y;
    bool on;
  } cases[] = {
      {100, 100, true},    {2000, 50, true},  {-700, 10, true},   {-790, 10, false}, {3100, 0, true},
      {3150, 0, false},    {100, 1060, false}, {100, -40, false}, {{}, {}, false},   {5000, 5000, false},
  };
  // The window is 800 wide. At x = -700 it leaves 100 pixels on the first display and counts, at
  // -790 only 10 and does not. The second display ends at 1920 + 1280 = 3200, so 3100 passes with
  // 100 pixels and 3150 fails with 50.
  for (const Case& c : cases) {
    WindowGeometry g{800, 600, c.x, c.y, false};
    EXPECT_EQ(TopEdgeOnADisplay(g, two), c.on) << c.x.value_or(-1) << "," << c.y.value_or(-1);
  }
  EXPECT_FALSE(TopEdgeOnADisplay(WindowGeometry{800, 600, 0, 0, false}, {}));
}

}  // namespace
}  // namespace fs
