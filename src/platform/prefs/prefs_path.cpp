/*
 * Works out the save path from plain values, then applies that to the real environment and
 * prepares the directory.
 */
#include "platform/prefs/prefs_path.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs {

std::string PrefsPathFor(std::string_view xdgDataHome, std::string_view home) {
  std::filesystem::path base;
  if (!xdgDataHome.empty() && xdgDataHome.front() == '/') {
    base = std::filesystem::path(xdgDataHome);
  } else if (!home.empty() && home.front() == '/') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return "prefs.sqlite";
  }
  return (base / "farestage" / "prefs.sqlite").string();
}

std::string DefaultPrefsPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // getenv gives null for an unset variable, which a string_view cannot be built from.
  std::string path = PrefsPathFor(xdg ? xdg : "", home ? home : "");
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  // The bare working-directory name has an empty parent, so there is nothing to create.
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
  }
  return path;
}

}  // namespace fs
