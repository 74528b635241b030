/*
 * Checks how the location of the prefs file is chosen, first as a pure function of two directory
 * strings, then through the real environment. The second test changes a process-wide variable and
 * puts it back before it checks anything.
 */
#include "platform/prefs/prefs_path.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "prefs_test_dir.h"

namespace fs {
namespace {

TEST(PrefsPath, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    const char* expected;
  };
  // With neither directory absolute, the result is a bare file name, relative to the working
  // directory.
  const Case cases[] = {
      {"/data", "/home/ann", "/data/farestage/prefs.sqlite"},
      {"", "/home/ann", "/home/ann/.local/share/farestage/prefs.sqlite"},
      // Only an absolute data home counts.
      {"relative/data", "/home/ann", "/home/ann/.local/share/farestage/prefs.sqlite"},
      {"", "", "prefs.sqlite"},
      {"", "not/absolute", "prefs.sqlite"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrefsPathFor(c.xdgDataHome, c.home), c.expected) << c.xdgDataHome << " | " << c.home;
  }
}

TEST(PrefsPath, DefaultPathCreatesItsDirectory) {
  testing::TempDir dir;
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", dir.File("share").c_str(), 1);
  std::string path = DefaultPrefsPath();
  // An unset variable is removed again, not left behind as an empty one.
  if (old) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(path, dir.File("share") + "/farestage/prefs.sqlite");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("share") + "/farestage"));
}

}  // namespace
}  // namespace fs
