/*
 * Checks how preference keys are composed and how the helpers change stored coins and the selected
 * level. The key tests compare the built strings and use them in a memory store; the balance and
 * level tests seed a store, call a helper and read the result back. Stores are local to a test or
 * to one table row, so no case sees values left by another.
 */
#include "state/prefs_keys.h"

#include <climits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/prefs/memory_prefs_store.h"

namespace {

TEST(PrefsKeys, ComposedKeysJoinTheirPartsWithoutSeparator) {
  struct Case {
    std::string actual;
    const char* expected;
  };
  // The mode number follows the level name directly: "L15" in mode 1 starts "L151". Level keys end
  // in "IsLock" but bus keys in "IsLocked", and a changed suffix would no longer find values saved
  // under the old key.
  const Case cases[] = {
      {prefs::LevelUnlockKey("L7", 2), "L72IsLock"},
      {prefs::LevelCompletedKey("L7", 2), "L72IsCompleted"},
      {prefs::LevelBestTimeKey("L7", 2), "L72BestTime"},
      {prefs::LevelBestTimeKey("L15", prefs::kModeCity), "L151BestTime"},
      {prefs::LevelUnlockKey("L1", prefs::kModeCity), "L11IsLock"},
      {prefs::LevelCompletedKey("L26", prefs::kModeParking), "L262IsCompleted"},
      {prefs::LevelUnlockKey("L10", prefs::kModeImpossible), "L103IsLock"},
      {prefs::BusUnlockKey("Bus3"), "Bus3IsLocked"},
      {prefs::BusUnlockKey("Bus1"), "Bus1IsLocked"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST(PrefsKeys, OneLevelNameGivesUnrelatedKeysInEachMode) {
  std::set<std::string> keys;
  for (int mode : {prefs::kModeCity, prefs::kModeParking, prefs::kModeImpossible}) {
    keys.insert(prefs::LevelUnlockKey("L5", mode));
    keys.insert(prefs::LevelCompletedKey("L5", mode));
  }
  // Three modes times two flags; the set drops duplicates, so a smaller size means two keys
  // collided.
  EXPECT_EQ(keys.size(), 6u);

  // Writing one mode's flags leaves the others absent.
  fs::MemoryPrefsStore store;
  store.SetInt(prefs::LevelUnlockKey("L1", prefs::kModeParking), prefs::kFlagSet);
  EXPECT_EQ(store.GetInt(prefs::LevelUnlockKey("L1", prefs::kModeParking)), 1);
  EXPECT_FALSE(store.HasKey(prefs::LevelUnlockKey("L1", prefs::kModeCity)));
  EXPECT_FALSE(store.HasKey(prefs::LevelUnlockKey("L1", prefs::kModeImpossible)));
  EXPECT_FALSE(store.HasKey(prefs::LevelCompletedKey("L1", prefs::kModeParking)));
}

TEST(PrefsKeys, LevelCountsPerModeAndNoneForOtherNumbers) {
  const std::vector<std::pair<int, int>> cases = {
      {1, 15}, {2, 26}, {3, 10}, {0, 0}, {4, 0}, {-1, 0}, {INT_MAX, 0},
  };
  for (auto [mode, count] : cases) {
    EXPECT_EQ(prefs::LevelCountForMode(mode), count) << "mode " << mode;
  }
}

TEST(PrefsKeys, AddCoinsReadsTheBalanceAndSaturates) {
  struct Case {
    bool hasBalance;
    int32_t balance;
    int32_t amount;
    int32_t expected;
  };
  // The last rows would pass the int32_t range: INT32_MAX - 10 + 500 is 490 too high, INT32_MIN +
  // 5 - 500 is 495 too low, so each must stop at its limit.
  const Case cases[] = {
      {false, 0, 500, 500},  // absent balance is 0
      {true, 120, 500, 620},
      {true, 500, -500, 0},  // a purchase of exactly the balance
      {true, INT32_MAX - 10, 500, INT32_MAX},
      {true, INT32_MAX, INT32_MAX, INT32_MAX},
      {true, INT32_MIN + 5, -500, INT32_MIN},
  };
  for (const Case& c : cases) {
    fs::MemoryPrefsStore store;
    if (c.hasBalance) {
      store.SetInt(prefs::kCoins, c.balance);
    }
    std::vector<std::string> writes;
    // Attached after the balance is seeded, so only writes made by AddCoins are recorded.
    store.SetWriteListener([&](std::string_view key, std::string_view value) {
      writes.push_back(std::string(key) + "=" + std::string(value));
    });
    EXPECT_EQ(prefs::AddCoins(store, c.amount), c.expected) << c.balance << " + " << c.amount;
    EXPECT_EQ(store.GetInt(prefs::kCoins), c.expected);
    // One write is expected even when the balance already sits at INT32_MAX; the assertion also
    // guards the index below.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], std::string("Coins=").append(std::to_string(c.expected)));
  }
}

TEST(PrefsKeys, AdvancingTheSelectedLevelHoldsAtTheTopOfTheRange) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {3, 4}, {-7, -6}, {INT32_MAX - 1, INT32_MAX}, {INT32_MAX, INT32_MAX}};
  for (auto [stored, expected] : cases) {
    fs::MemoryPrefsStore store;
    store.SetInt(prefs::kSelectedLevel, stored);
    prefs::AdvanceSelectedLevel(store);
    EXPECT_EQ(store.GetInt(prefs::kSelectedLevel), expected) << stored;
  }
}

TEST(PrefsKeys, SuccessiveAwardsAddUp) {
  // A won level adds its award and then a further 500, as two additions.
  fs::MemoryPrefsStore store;
  store.SetInt(prefs::kCoins, 40);
  // Stores 290, which the second call must read back to reach 790.
  prefs::AddCoins(store, 250);
  EXPECT_EQ(prefs::AddCoins(store, 500), 790);
}

}  // namespace
