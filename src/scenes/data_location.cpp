/*
 * Finds the folder holding game.json by trying candidates in order and returning the first that
 * fits, or a one-line error. The search takes its inputs as a DataSearch, so only
 * ThisProgramsDataSearch touches the environment and the running process.
 */
#include "scenes/data_location.h"

#include <cstdlib>
#include <system_error>
#include <vector>

// Set by the build for this file alone (see src/scenes/CMakeLists.txt).
#ifndef FS_DATA_FROM_BIN
#define FS_DATA_FROM_BIN "../share/farestage"
#endif
#ifndef FS_SOURCE_DATA_DIR
#define FS_SOURCE_DATA_DIR ""
#endif

namespace scenes {

namespace {

namespace stdfs = std::filesystem;

bool HoldsGameData(const stdfs::path& dir) {
  // The error code overload does not throw for a missing or unreadable folder; that simply counts
  // as no data.
  std::error_code ec;
  return stdfs::is_regular_file(dir / "game.json", ec);
}

}  // namespace

DataLocation LocateGameData(const DataSearch& search) {
  if (search.environment && !search.environment->empty()) {
    const stdfs::path dir = *search.environment;
    if (HoldsGameData(dir)) return {dir, {}};
    return {{}, "FARESTAGE_ASSETS is " + dir.string() + ", which holds no game.json"};
  }

  std::vector<stdfs::path> looked;
  if (!search.executable.empty()) {
    // A program in /usr/bin with "../share/farestage" gives /usr/share/farestage. The ".." is
    // resolved on the text alone, without following links.
    const stdfs::path installed = (search.executable.parent_path() / search.fromBinDir).lexically_normal();
    if (HoldsGameData(installed)) return {installed, {}};
    looked.push_back(installed);
  }
  if (!search.sourceTree.empty()) {
    if (HoldsGameData(search.sourceTree)) return {search.sourceTree, {}};
    looked.push_back(search.sourceTree);
  }

  std::string places;
  for (const stdfs::path& p : looked) places += (places.empty() ? "" : ", ") + p.string();
  if (places.empty()) places = "nowhere (the program's own location is unknown)";
  return {{}, "no game data found: looked for game.json in " + places + "; set FARESTAGE_ASSETS to the data folder"};
}

DataSearch ThisProgramsDataSearch() {
  DataSearch search;
  if (const char* env = std::getenv("FARESTAGE_ASSETS")) search.environment = env;
  std::error_code ec;
  // Where the link cannot be read, executable stays empty and the search skips the installed
  // folder.
  stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
  if (!ec) search.executable = exe;
  search.fromBinDir = FS_DATA_FROM_BIN;
  search.sourceTree = FS_SOURCE_DATA_DIR;
  return search;
}

DataLocation LocateGameData() { return LocateGameData(ThisProgramsDataSearch()); }

}  // namespace scenes
