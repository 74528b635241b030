#pragma once
// WindowSettingsFile: the window's size, position and full-screen state kept
// between starts, in $XDG_CONFIG_HOME/farestage/window.json (by default
// ~/.config/farestage/window.json). It is a file of the front end's own, not a
// key of the game's saves.
//
// Loading never fails the start: a missing file gives nothing, and a file
// that does not read, or values a window cannot take, are dropped one by one
// with a message for the log. Saving writes a temporary file beside it and
// renames it over the old one, so a crash mid-write leaves the previous
// settings whole.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

// What is remembered. The size and position are those of the window when not
// full screen, so leaving full screen at the next start restores them.
struct WindowGeometry {
  int widthPx = 1280;
  int heightPx = 720;
  // Top-left corner on the desktop; none: centred.
  std::optional<int> xPx;
  std::optional<int> yPx;
  bool fullscreen = false;
};

// A display's area on the desktop, in pixels.
struct DisplayArea {
  int xPx = 0, yPx = 0, widthPx = 0, heightPx = 0;
};

// Whether a window placed at the geometry's corner keeps enough of its top
// edge (where it is grabbed) on one of the displays: a corner saved with a
// monitor that is gone now would put the window out of reach.
[[nodiscard]] bool TopEdgeOnADisplay(const WindowGeometry& geometry, const std::vector<DisplayArea>& displays);

// The file's path for the given environment values (empty: unset); empty
// when neither an absolute config home nor a home directory is known.
[[nodiscard]] std::filesystem::path WindowSettingsPathFor(std::string_view xdgConfigHome, std::string_view home);
// WindowSettingsPathFor() from this process's environment.
[[nodiscard]] std::filesystem::path DefaultWindowSettingsPath();

class WindowSettingsFile {
 public:
  static constexpr int kMinSidePx = 64;
  static constexpr int kMaxSidePx = 8192;
  // Corners further out than this are no desktop's.
  static constexpr int kMaxCoordinatePx = 65536;

  explicit WindowSettingsFile(std::filesystem::path path) : m_path(std::move(path)) {}

  // The remembered geometry, or none when there is no usable file. Problems
  // go to `messages`, one line each.
  [[nodiscard]] std::optional<WindowGeometry> Load(std::vector<std::string>& messages) const;
  // False, with the reason in `error`, when the file could not be written.
  [[nodiscard]] bool Save(const WindowGeometry& geometry, std::string& error) const;

  [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace fs
