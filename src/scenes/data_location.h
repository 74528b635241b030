#pragma once
// Where the game's data folder (game.json, levels/, scenarios/) is, for a
// program that may be installed under any prefix, run from its build folder,
// or pointed elsewhere by the player. First match wins:
//  1. $FARESTAGE_ASSETS, when set and not empty: used if it holds game.json,
//     and an error otherwise (the player asked for that folder, so another
//     one is not taken in its place);
//  2. the installed data beside the program: <directory of the program>/
//     <the install's path from bin/ to share/farestage/>, so a moved or
//     re-rooted install (a package, a DESTDIR) still finds its own data;
//  3. the source tree's assets/ of the build, for programs run from a build
//     folder (left out of relocatable builds such as the Debian package).
// When nothing matches, the error is one line naming every place looked in.

#include <filesystem>
#include <optional>
#include <string>

namespace scenes {

// What a search looks at; the defaults are this program's (see
// ThisProgramsDataSearch), tests fill in their own.
struct DataSearch {
  std::optional<std::string> environment;  // the value of FARESTAGE_ASSETS
  std::filesystem::path executable;        // empty when it cannot be known
  std::filesystem::path fromBinDir;        // e.g. "../share/farestage"
  std::filesystem::path sourceTree;        // empty in relocatable builds
};

struct [[nodiscard]] DataLocation {
  std::filesystem::path dir;
  std::string error;
  [[nodiscard]] bool Ok() const { return error.empty(); }
};

[[nodiscard]] DataLocation LocateGameData(const DataSearch& search);

// FARESTAGE_ASSETS from the environment, the program from /proc/self/exe and
// the install and source paths this build was configured with.
[[nodiscard]] DataSearch ThisProgramsDataSearch();

// LocateGameData(ThisProgramsDataSearch()).
[[nodiscard]] DataLocation LocateGameData();

}  // namespace scenes
