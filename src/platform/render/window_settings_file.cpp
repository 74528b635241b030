/*
 * Reads and writes the remembered window geometry as a small JSON file, and judges whether a
 * remembered corner is still reachable. The path comes from the environment; an empty path means
 * there is nowhere to keep the file, so Load gives nothing and Save reports an error. Load checks
 * the file as a whole first and then value by value, keeping defaults for what it drops. Save goes
 * through a temporary file and a rename.
 */
#include "platform/render/window_settings_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace fs {

namespace {

// An integer member within [lo, hi], or none (with a message) when present
// but not one.
std::optional<int> IntIn(const nlohmann::json& j, const char* key, int lo, int hi, std::vector<std::string>& messages) {
  // A missing or null member is silent, while a wrong type or range leaves a message. Fractions
  // such as 1280.0 and strings count as wrong types.
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  // The range is checked as long long before narrowing: 4294968576 would otherwise shrink to 1280
  // and pass.
  if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi) {
    messages.push_back(std::string("window settings: ") + key + " " + it->dump() + " is not between " +
                       std::to_string(lo) + " and " + std::to_string(hi) + "; left out");
    return std::nullopt;
  }
  return static_cast<int>(it->get<long long>());
}

}  // namespace

// Needs 100 by 30 pixels of the window's top strip on a single display; parts on two displays are
// not added up. On a 1920 pixel wide display at 0, a wide window at x 1800 shows 120 pixels and
// passes, while at x 1850 only 70 remain and it fails.
bool TopEdgeOnADisplay(const WindowGeometry& g, const std::vector<DisplayArea>& displays) {
  if (!g.xPx || !g.yPx) return false;
  constexpr long kGrabWidthPx = 100;
  constexpr long kGrabHeightPx = 30;
  // Computed in long so that adding a size to a large coordinate does not overflow int where long
  // is wider.
  const long left = *g.xPx, right = left + g.widthPx, top = *g.yPx, bottom = top + kGrabHeightPx;
  for (const DisplayArea& d : displays) {
    const long overlapX = std::min<long>(right, long(d.xPx) + d.widthPx) - std::max<long>(left, d.xPx);
    const long overlapY = std::min<long>(bottom, long(d.yPx) + d.heightPx) - std::max<long>(top, d.yPx);
    if (overlapX >= kGrabWidthPx && overlapY >= kGrabHeightPx) return true;
  }
  return false;
}

std::filesystem::path WindowSettingsPathFor(std::string_view xdgConfigHome, std::string_view home) {
  std::filesystem::path base;
  // The base directory rules allow only absolute paths there.
  if (!xdgConfigHome.empty() && xdgConfigHome.front() == '/')
    base = std::filesystem::path(xdgConfigHome);
  else if (!home.empty() && home.front() == '/')
    base = std::filesystem::path(home) / ".config";
  else
    return {};
  return base / "farestage" / "window.json";
}

std::filesystem::path DefaultWindowSettingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // getenv returns null for an unset variable, and a string_view must not be built from null.
  const char* home = std::getenv("HOME");
  return WindowSettingsPathFor(xdg ? xdg : "", home ? home : "");
}

std::optional<WindowGeometry> WindowSettingsFile::Load(std::vector<std::string>& messages) const {
  std::error_code ec;
  if (m_path.empty() || !std::filesystem::exists(m_path, ec)) return std::nullopt;
  // The file is a few lines; anything much larger is not ours.
  if (std::filesystem::file_size(m_path, ec) > 4096 || ec) {
    messages.push_back("window settings: " + m_path.string() + " is not a settings file; ignored");
    return std::nullopt;
  }
  std::ifstream in(m_path);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, a parse error gives a discarded value, which is no object and so is
  // caught below together with arrays and plain numbers.
  const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) {
    messages.push_back("window settings: " + m_path.string() + " does not read as JSON; ignored");
    return std::nullopt;
  }
  WindowGeometry g;
  const std::optional<int> w = IntIn(j, "width", kMinSidePx, kMaxSidePx, messages);
  const std::optional<int> h = IntIn(j, "height", kMinSidePx, kMaxSidePx, messages);
  // A size comes whole or not at all.
  if (w && h) {
    g.widthPx = *w;
    g.heightPx = *h;
  }
  g.xPx = IntIn(j, "x", -kMaxCoordinatePx, kMaxCoordinatePx, messages);
  g.yPx = IntIn(j, "y", -kMaxCoordinatePx, kMaxCoordinatePx, messages);
  // One coordinate alone is of no use, so both are dropped and the window is centred.
  if (!g.xPx || !g.yPx) g.xPx = g.yPx = std::nullopt;
  auto fullscreen = j.find("fullscreen");
  if (fullscreen != j.end() && fullscreen->is_boolean()) g.fullscreen = fullscreen->get<bool>();
  return g;
}

bool WindowSettingsFile::Save(const WindowGeometry& g, std::string& error) const {
  if (m_path.empty()) {
    error = "no place for the window settings (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(m_path.parent_path(), ec);
  if (ec) {
    error = "cannot create " + m_path.parent_path().string() + ": " + ec.message();
    return false;
  }
  // The ordered variant writes the keys in the order they are added here.
  nlohmann::ordered_json j;
  j["width"] = g.widthPx;
  j["height"] = g.heightPx;
  if (g.xPx && g.yPx) {
    j["x"] = *g.xPx;
    j["y"] = *g.yPx;
  }
  j["fullscreen"] = g.fullscreen;
  // Beside the file, named per process, so two games closing at once do not
  // write into each other's temporary file.
  std::filesystem::path temporary = m_path;
  temporary += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << j.dump(1) << '\n';
    // Flushing first brings buffered write errors to light before the stream is tested. The
    // enclosing block then closes the file before the rename.
    out.flush();
    if (!out) {
      error = "cannot write " + temporary.string();
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  // Within one file system POSIX rename replaces the target in a single step, so a reader finds
  // either the old file or the new one. That is why the temporary file lies in the same directory.
  std::filesystem::rename(temporary, m_path, ec);
  if (ec) {
    // The message is built before the clean-up, which overwrites `ec`.
    error = "cannot replace " + m_path.string() + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace fs
