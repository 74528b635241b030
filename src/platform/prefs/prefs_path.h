#pragma once
// Where the saves live: $XDG_DATA_HOME/farestage/prefs.sqlite, or
// ~/.local/share/farestage/prefs.sqlite when XDG_DATA_HOME is unset, empty or
// relative (the base directory rules allow only absolute paths there).

#include <string>
#include <string_view>

namespace fs {

// The path for the given environment values (empty: unset). With neither an
// absolute data home nor a home directory, a file in the working directory.
[[nodiscard]] std::string PrefsPathFor(std::string_view xdgDataHome, std::string_view home);

// PrefsPathFor() from this process's environment; creates the directory. When
// the directory cannot be created the path is returned anyway and opening the
// store reports the failure.
std::string DefaultPrefsPath();

}  // namespace fs
