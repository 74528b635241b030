#pragma once
// The replay file: a small binary format, little-endian throughout.
//
//   "FSRP"  u16 version  u16 flags (0)
//   u32 body size before compression  u32 body size in the file
//   body, deflated (zlib)
//   u32 CRC-32 of everything before it
//
// The body holds the build's identity, the seed, mode, level and bus, the
// engine's time when the level scene was built, the result, then the frames'
// clock steps, time-scale changes, commands, inputs, hashes and poses, each
// a count and its entries, packed as variable-length integers of the
// differences between neighbours (see replay_file.cpp).
//
// Reading checks everything it is given: a file that is not a replay, one of
// a newer version, a damaged or cut one each give one clear message.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "replay/replay.h"

namespace fs::replay {

// 2: the story-line button's second handler (the checkpoint list) is kept
// as a command of its own; a file of 1 reads the same.
inline constexpr uint16_t kFormatVersion = 2;
// Far above any level attempt (an hour of frames is a few hundred kB).
inline constexpr uint32_t kMaxBodyBytes = 64u << 20;

[[nodiscard]] std::vector<uint8_t> Encode(const Replay& replay);

struct [[nodiscard]] DecodeResult {
  std::optional<Replay> replay;
  std::string error;  // why it cannot be read, in a few words
  [[nodiscard]] bool Ok() const { return replay.has_value(); }
};
[[nodiscard]] DecodeResult Decode(const std::vector<uint8_t>& bytes);

// Reads and decodes; the error names the file.
[[nodiscard]] DecodeResult ReadReplayFile(const std::filesystem::path& path);

// Writes the whole file or nothing: a temporary file beside it, flushed to
// disk, then renamed over it. False with the reason when it could not.
[[nodiscard]] bool WriteReplayFile(const std::filesystem::path& path, const Replay& replay, std::string& error);

}  // namespace fs::replay
