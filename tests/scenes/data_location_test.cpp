// Finding the data folder: the player's FARESTAGE_ASSETS, then the installed
// data beside the program, then the build's source tree; one line naming
// every place looked in when none holds the data.

#include "scenes/data_location.h"

#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

namespace {

namespace stdfs = std::filesystem;

// Sets up the three candidate folders under one root. They exist but start out empty, so a folder
// counts only after Fill has put a game.json in it.
class DataLocation : public ::testing::Test {
 protected:
  // Must stay the first member: the paths below are built from it, and members are initialised in
  // the order they are declared.
  stdfs::path root = stdfs::temp_directory_path() / ("fs_data_location_" + std::to_string(::getpid()));
  // A prefix with the program in bin/ and (when made) its data in share/farestage/.
  stdfs::path program = root / "prefix/bin/farestage";
  stdfs::path installed = root / "prefix/share/farestage";
  stdfs::path source = root / "src/assets";
  stdfs::path custom = root / "custom";

  void SetUp() override {
    stdfs::create_directories(root / "prefix/bin");
    for (const stdfs::path& d : {installed, source, custom}) stdfs::create_directories(d);
  }
  void TearDown() override { stdfs::remove_all(root); }

  // An empty object is enough, since the search asks only whether the file is there.
  static void Fill(const stdfs::path& dir) { std::ofstream(dir / "game.json") << "{}"; }

  // No value stands for an unset variable. The relative path starts from the program's folder, so
  // prefix/bin plus ../share/farestage leads to the installed folder.
  scenes::DataSearch Search(std::optional<std::string> env = std::nullopt) const {
    return {std::move(env), program, "../share/farestage", source};
  }
};

TEST_F(DataLocation, FirstFolderHoldingGameJsonWins) {
  struct Case {
    const char* what;
    bool env, inInstalled, inSource, inCustom;
    stdfs::path expected;
  };
  for (const Case& c : {
           Case{"installed beside the program", false, true, true, false, installed},
           Case{"source tree of a build", false, false, true, false, source},
           Case{"FARESTAGE_ASSETS over both", true, true, true, true, custom},
       }) {
    SCOPED_TRACE(c.what);
    // The cases share the folders, so files left by the one before must go first.
    for (const stdfs::path& d : {installed, source, custom}) stdfs::remove(d / "game.json");
    if (c.inInstalled) Fill(installed);
    if (c.inSource) Fill(source);
    if (c.inCustom) Fill(custom);
    const scenes::DataLocation found =
        scenes::LocateGameData(Search(c.env ? std::optional<std::string>(custom.string()) : std::nullopt));
    ASSERT_TRUE(found.Ok()) << found.error;
    // Paths compare by their parts, not by what is on disk, so the result must come back without a
    // '..' in it.
    EXPECT_EQ(found.dir, c.expected);
  }
}

TEST_F(DataLocation, AnEmptyVariableCountsAsUnset) {
  Fill(installed);
  const scenes::DataLocation found = scenes::LocateGameData(Search(""));
  ASSERT_TRUE(found.Ok()) << found.error;
  EXPECT_EQ(found.dir, installed);
}

TEST_F(DataLocation, AVariableNamingAFolderWithoutDataIsAnErrorNotAFallBack) {
  // With usable data in the installed folder, a search that fell back would succeed, so the
  // failure below shows that it did not.
  Fill(installed);
  const scenes::DataLocation found = scenes::LocateGameData(Search(custom.string()));
  EXPECT_FALSE(found.Ok());
  EXPECT_EQ(found.error, "FARESTAGE_ASSETS is " + custom.string() + ", which holds no game.json");
}

TEST_F(DataLocation, NothingFoundNamesEveryPlaceOnOneLine) {
  const scenes::DataLocation found = scenes::LocateGameData(Search());
  EXPECT_FALSE(found.Ok());
  EXPECT_EQ(found.error, "no game data found: looked for game.json in " + installed.string() + ", " +
                             source.string() + "; set FARESTAGE_ASSETS to the data folder");
  EXPECT_EQ(found.error.find('\n'), std::string::npos);

  // A relocatable build has no source tree to fall back on.
  scenes::DataSearch relocatable = Search();
  // An empty path means there is no such place, and the message must drop it, not list a blank.
  relocatable.sourceTree.clear();
  EXPECT_EQ(scenes::LocateGameData(relocatable).error,
            "no game data found: looked for game.json in " + installed.string() +
                "; set FARESTAGE_ASSETS to the data folder");
}

TEST(ThisProgramsDataSearch, KnowsTheProgramAndThisBuildsSourceTree) {
  const scenes::DataSearch search = scenes::ThisProgramsDataSearch();
  // The program here is the running test binary, so its path has to exist.
  EXPECT_TRUE(stdfs::exists(search.executable)) << search.executable;
  // Stays relative, so an installed tree can be moved as a whole.
  EXPECT_EQ(search.fromBinDir, stdfs::path("../share/farestage"));
  EXPECT_EQ(search.sourceTree, stdfs::path(FS_SOURCE_DIR) / "assets");
}

}  // namespace
