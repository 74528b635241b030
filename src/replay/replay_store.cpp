/*
 * Keeps up to two replay files for a mode and level: the last attempt, however it ended, and the
 * best win. Keep writes the first, then sets a win against the best as read back from disk.
 */
#include "replay/replay_store.h"

#include <cstdio>

#include "replay/replay_file.h"

namespace fs::replay {

namespace {

// Pads the level to two digits: mode 1, level 7 gives mode1-level07.
std::string LevelStem(int mode, int level) {
  char name[48];
  std::snprintf(name, sizeof name, "mode%d-level%02d", mode, level);
  return name;
}

}  // namespace

std::filesystem::path ReplaysDirFor(const std::filesystem::path& prefsPath) {
  return prefsPath.parent_path() / "replays";
}

std::filesystem::path ReplayStore::LastPath(int mode, int level) const {
  return m_dir / (LevelStem(mode, level) + "-last.fsreplay");
}

std::filesystem::path ReplayStore::BestPath(int mode, int level) const {
  return m_dir / (LevelStem(mode, level) + "-best.fsreplay");
}

std::optional<Replay> ReplayStore::Best(int mode, int level) const {
  std::error_code ec;
  const std::filesystem::path path = BestPath(mode, level);
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  DecodeResult read = ReadReplayFile(path);
  if (!read.Ok() || read.replay->outcome != Outcome::Won) return std::nullopt;
  return std::move(read.replay);
}

std::vector<std::string> ReplayStore::Keep(const Replay& replay) const {
  std::vector<std::string> messages;
  std::string error;
  // A failure here is only noted, so a win can still be kept as the best.
  if (!WriteReplayFile(LastPath(replay.mode, replay.level), replay, error)) messages.push_back(error);
  if (replay.outcome != Outcome::Won) return messages;
  // A best file that cannot be read (damaged, another version) is replaced.
  const std::optional<Replay> best = Best(replay.mode, replay.level);
  // Lower is better and a tie keeps the older file: against a best of 92.5, another 92.5 changes
  // nothing.
  if (best && best->RankSeconds() <= replay.RankSeconds()) return messages;
  if (!WriteReplayFile(BestPath(replay.mode, replay.level), replay, error)) messages.push_back(error);
  return messages;
}

}  // namespace fs::replay
