// The behaviour every prefs store shares, run against each implementation.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/prefs/memory_prefs_store.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "prefs_test_dir.h"

namespace fs {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// One store implementation under test; make gets the test's own directory, which a store without a
// file can ignore.
struct StoreFactory {
  const char* name;
  std::function<std::unique_ptr<PrefsStore>(const testing::TempDir&)> make;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const StoreFactory& f, std::ostream* os) { *os << f.name; }

class PrefsStoreContract : public ::testing::TestWithParam<StoreFactory> {
 protected:
  void SetUp() override {
    m_store = GetParam().make(m_dir);
    // A fatal failure in SetUp skips the test body, so the tests can dereference m_store
    // unchecked.
    ASSERT_NE(m_store, nullptr);
  }
  // Declared before m_store so that it is destroyed after it: the store closes its file before the
  // directory is removed.
  testing::TempDir m_dir;
  std::unique_ptr<PrefsStore> m_store;
};

TEST_P(PrefsStoreContract, AbsentKeysReadAsFallback) {
  PrefsStore& store = *m_store;
  EXPECT_FALSE(store.HasKey("Coins"));
  EXPECT_EQ(store.GetInt("Coins"), 0);
  EXPECT_EQ(store.GetInt("Coins", -7), -7);
  EXPECT_EQ(store.GetString("IsAdRemoved"), "");
  EXPECT_EQ(store.GetString("IsAdRemoved", "No"), "No");
}

TEST_P(PrefsStoreContract, ReadsBackWritesIncludingExtremesAndOddKeys) {
  PrefsStore& store = *m_store;
  store.SetInt("Coins", 500);
  store.SetInt("Min", INT32_MIN);
  store.SetInt("Max", INT32_MAX);
  store.SetString("IsPrivacyAccepted", "Yes");
  store.SetString("Empty", "");
  // The explicit lengths keep the embedded zero; built from the bare literal, the key would end at
  // "nul".
  store.SetString(std::string_view("nul\0key", 7), std::string_view("a\0b", 3));
  store.SetInt("Coins", 750);

  EXPECT_EQ(store.GetInt("Coins"), 750);
  EXPECT_EQ(store.GetInt("Min"), INT32_MIN);
  EXPECT_EQ(store.GetInt("Max"), INT32_MAX);
  EXPECT_EQ(store.GetString("IsPrivacyAccepted"), "Yes");
  // An empty text is present, unlike an absent key.
  EXPECT_TRUE(store.HasKey("Empty"));
  EXPECT_EQ(store.GetString("Empty", "fallback"), "");
  EXPECT_EQ(store.GetString(std::string_view("nul\0key", 7)), std::string("a\0b", 3));
  // Would be true for a store that cuts keys at the first zero byte.
  EXPECT_FALSE(store.HasKey("nul"));
  // Keys compare exactly.
  EXPECT_FALSE(store.HasKey("coins"));
  EXPECT_FALSE(store.HasKey("Coins "));
}

TEST_P(PrefsStoreContract, KindsAreKeptApartAndTheLastWriteDecidesTheKind) {
  PrefsStore& store = *m_store;
  store.SetInt("Count", 3);
  store.SetString("Name", "12");
  // Reading the wrong kind gives the fallback, never a conversion.
  EXPECT_EQ(store.GetString("Count", "none"), "none");
  EXPECT_EQ(store.GetInt("Name", -1), -1);
  EXPECT_TRUE(store.HasKey("Count"));
  EXPECT_TRUE(store.HasKey("Name"));

  // Changing the kind must replace the old entry: if the integer 3 survived beside the text,
  // GetInt would still return it.
  store.SetString("Count", "three");
  EXPECT_EQ(store.GetInt("Count", -1), -1);
  EXPECT_EQ(store.GetString("Count"), "three");
  store.SetInt("Name", 12);
  EXPECT_EQ(store.GetString("Name", "gone"), "gone");
  EXPECT_EQ(store.GetInt("Name"), 12);
}

TEST_P(PrefsStoreContract, WriteListenerSeesEveryWriteAfterItTookEffect) {
  PrefsStore& store = *m_store;
  std::vector<std::pair<std::string, std::string>> writes;
  // The listener gets integers as decimal text, so -42 arrives as "-42". Key and value are copied
  // into strings, as the views need not outlive the call.
  store.SetWriteListener([&](std::string_view key, std::string_view value) {
    // The write is already visible when the listener runs.
    EXPECT_TRUE(store.HasKey(key));
    writes.emplace_back(key, value);
  });
  store.SetInt("Coins", -42);
  store.SetString("IsAdRemoved", "No");
  store.SetInt("Max", INT32_MAX);
  (void)store.GetInt("Coins");
  EXPECT_THAT(writes, ElementsAre(Pair("Coins", "-42"), Pair("IsAdRemoved", "No"), Pair("Max", "2147483647")));

  store.SetWriteListener(nullptr);
  // Written after the listener was cleared, so the list must stay at the three earlier entries;
  // the read before it added none either.
  store.SetInt("Coins", 1);
  EXPECT_EQ(writes.size(), 3u);
}

// Saving twice around an overwrite must leave the later value, 5, readable. The store is not
// reopened here, so this says nothing about what is on disk.
TEST_P(PrefsStoreContract, SaveKeepsValues) {
  m_store->SetInt("SelectedLevel", 4);
  m_store->Save();
  m_store->SetInt("SelectedLevel", 5);
  m_store->Save();
  EXPECT_EQ(m_store->GetInt("SelectedLevel"), 5);
}

// Each test above runs once per factory, with the factory's name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(
    Stores, PrefsStoreContract,
    ::testing::Values(StoreFactory{"Memory", [](const testing::TempDir&) -> std::unique_ptr<PrefsStore> {
                                     return std::make_unique<MemoryPrefsStore>();
                                   }},
                      StoreFactory{"Sqlite", [](const testing::TempDir& dir) -> std::unique_ptr<PrefsStore> {
                                     SqlitePrefsStore::Result opened = SqlitePrefsStore::Open(dir.File("p.sqlite"));
                                     // EXPECT, because ASSERT cannot be used in a function that
                                     // returns a value. If opening yields no store, the null check
                                     // in SetUp stops the test.
                                     EXPECT_TRUE(opened.Ok()) << opened.message;
                                     return std::move(opened.store);
                                   }}),
    [](const ::testing::TestParamInfo<StoreFactory>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fs
