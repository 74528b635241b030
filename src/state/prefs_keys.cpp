/*
 * Builds the composed keys of the prefs store and makes the two read-then-write updates, to the
 * coins and to the selected level. The key functions only join text and touch no store.
 */
#include "state/prefs_keys.h"

#include <algorithm>
#include <limits>

#include "platform/prefs/prefs_store.h"

namespace prefs {

int LevelCountForMode(int mode) {
  switch (mode) {
    case kModeCity:
      return kCityLevelCount;
    case kModeParking:
      return kParkingLevelCount;
    case kModeImpossible:
      return kImpossibleLevelCount;
    default:
      return 0;
  }
}

std::string BusUnlockKey(std::string_view busObjectName) {
  std::string key(busObjectName);
  key += "IsLocked";
  return key;
}

std::string LevelUnlockKey(std::string_view levelObjectName, int mode) {
  std::string key(levelObjectName);
  // Modes are one digit, so the digit before the suffix is the mode: L1 in mode 2 gives
  // "L12IsLock", L12 in mode 1 "L121IsLock".
  key += std::to_string(mode);
  key += "IsLock";
  return key;
}

std::string LevelBestTimeKey(std::string_view levelObjectName, int mode) {
  std::string key(levelObjectName);
  key += std::to_string(mode);
  key += "BestTime";
  return key;
}

std::string LevelGhostTimeKey(std::string_view levelObjectName, int mode) {
  std::string key(levelObjectName);
  key += std::to_string(mode);
  key += "GhostTime";
  return key;
}

std::string LevelCompletedKey(std::string_view levelObjectName, int mode) {
  std::string key(levelObjectName);
  key += std::to_string(mode);
  key += "IsCompleted";
  return key;
}

int32_t AddCoins(fs::PrefsStore& store, int32_t amount) {
  // Summed in 64 bits because signed 32-bit overflow is undefined: 2147483647 + 1 is held exactly
  // here, then clamped back to 2147483647.
  int64_t sum = int64_t{store.GetInt(kCoins, 0)} + amount;
  auto balance = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                          std::numeric_limits<int32_t>::max()));
  store.SetInt(kCoins, balance);
  return balance;
}

void AdvanceSelectedLevel(fs::PrefsStore& store) {
  const int32_t level = store.GetInt(kSelectedLevel, 0);
  // An absent key reads 0 and becomes level 1. The mode's level count plays no part.
  store.SetInt(kSelectedLevel, level == std::numeric_limits<int32_t>::max() ? level : level + 1);
}

}  // namespace prefs
