#pragma once
// Where a player's replays live and which are kept: per level the newest
// attempt ("…-last.fsreplay") and the best win ("…-best.fsreplay"), each
// written whole or not at all. A newer attempt replaces the last one; a win
// replaces the best one when it is faster (on the level's clock, or in
// seconds driven on a level without one), so older files never pile up.
//
// The folder is `replays/` beside the saves: by default
// $XDG_DATA_HOME/farestage/replays/ (~/.local/share/farestage/replays/).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "replay/replay.h"

namespace fs::replay {

// replays/ beside the prefs file.
[[nodiscard]] std::filesystem::path ReplaysDirFor(const std::filesystem::path& prefsPath);

class ReplayStore {
 public:
  explicit ReplayStore(std::filesystem::path dir) : m_dir(std::move(dir)) {}
  const std::filesystem::path& Dir() const { return m_dir; }

  [[nodiscard]] std::filesystem::path LastPath(int mode, int level) const;
  [[nodiscard]] std::filesystem::path BestPath(int mode, int level) const;

  // Keeps an attempt that has ended; the messages say what could not be
  // written (nothing when all went well).
  [[nodiscard]] std::vector<std::string> Keep(const Replay& replay) const;
  // The level's best win, when there is a readable one.
  [[nodiscard]] std::optional<Replay> Best(int mode, int level) const;

 private:
  std::filesystem::path m_dir;
};

}  // namespace fs::replay
