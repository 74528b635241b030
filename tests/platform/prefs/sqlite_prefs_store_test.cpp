/*
 * These tests drive the store through real SQLite files in a temporary directory, so what is
 * checked is what reached the disk. OpenOk opens a path that must work without any message,
 * ExecRaw goes round the store with plain SQLite, and OpenWithoutLog shows what the main file
 * holds without its write-ahead log. Many tests close a store, by scope or reset, before opening
 * the path again, because only then must the values come from the file. The last group covers
 * OpenPrefsStore, which reports through a callback and returned a usable store in each case tried
 * here.
 */
#include "platform/prefs/sqlite_prefs_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "prefs_test_dir.h"

namespace fs {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Binary mode keeps the bytes exact for comparisons. A file that cannot be opened reads as an
// empty string, not as an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream closes on return, so the bytes are on disk before a store
// opens the path.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// An open that moved a damaged file aside also leaves a message, so it fails here although its
// store works. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value; a caller must check for null itself before it relies on the store.
std::unique_ptr<SqlitePrefsStore> OpenOk(const std::string& path) {
  SqlitePrefsStore::Result opened = SqlitePrefsStore::Open(path);
  EXPECT_TRUE(opened.Ok()) << opened.message;
  EXPECT_THAT(opened.message, IsEmpty());
  return std::move(opened.store);
}

// ASSERT leaves only this helper, not the calling test. sqlite3_exec runs all statements in the
// string, one after another.
void ExecRaw(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // The error pointer stays null on success, and streaming a null char pointer is undefined, hence
  // the fallback text. Freeing null afterwards is allowed.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

TEST(SqlitePrefsStore, ValuesAndKindsSurviveReopening) {
  testing::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  {
    // The inner scope destroys this store before the path is opened again, so nothing can be
    // answered from its memory.
    auto store = OpenOk(path);
    ASSERT_NE(store, nullptr);
    store->SetInt("Coins", 1200);
    store->SetInt("Bus3IsLocked", 1);
    store->SetString("IsPrivacyAccepted", "Yes");
    store->SetString("Switch", "text first");
    // Overwrites a string with an integer under one key. The later reads show that the last kind
    // wins and that the old text is gone, since GetString then gives its fallback.
    store->SetInt("Switch", 9);
    // The explicit length keeps the zero byte in the key. Built from the plain literal, the view
    // would end at "k", and the check that "k" is absent would fail.
    store->SetString(std::string_view("k\0", 2), "");
    // A default string_view has a null data pointer. It must be stored as an empty string, not as
    // a missing value, so the later read gives "" and not "absent".
    store->SetString("DefaultView", std::string_view{});
  }
  auto store = OpenOk(path);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("Coins"), 1200);
  EXPECT_EQ(store->GetInt("Bus3IsLocked"), 1);
  EXPECT_EQ(store->GetString("IsPrivacyAccepted"), "Yes");
  EXPECT_EQ(store->GetInt("Switch"), 9);
  EXPECT_EQ(store->GetString("Switch", "int now"), "int now");
  EXPECT_TRUE(store->HasKey(std::string_view("k\0", 2)));
  EXPECT_FALSE(store->HasKey("k"));
  EXPECT_EQ(store->GetString("DefaultView", "absent"), "");
  EXPECT_FALSE(store->HasKey("SelectedVehicle"));
}

TEST(SqlitePrefsStore, WritesReachTheFileBeforeAnyCloseOrSave) {
  testing::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  auto writer = OpenOk(path);
  ASSERT_NE(writer, nullptr);
  writer->SetInt("SelectedLevel", 7);
  writer->SetString("IsAdRemoved", "No");
  // A second connection reads what is on disk, not the writer's memory.
  auto reader = OpenOk(path);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetInt("SelectedLevel"), 7);
  EXPECT_EQ(reader->GetString("IsAdRemoved"), "No");
}

// The database file alone, without its log, as a copy elsewhere.
std::unique_ptr<SqlitePrefsStore> OpenWithoutLog(const testing::TempDir& dir, const std::string& path) {
  // The copy has a new name, so SQLite finds no "-wal" file of the original beside it. Callers use
  // the returned store as a temporary, so it is closed before the next call overwrites the copy.
  const std::string copy = dir.File("copy.sqlite");
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  return OpenOk(copy);
}

// The log's size limit is 4152 bytes: a log header of 32, then one frame made of a 24 byte header
// and a 4096 byte page.
TEST(SqlitePrefsStore, CheckpointAndSaveFoldTheLogIntoTheFile) {
  testing::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  auto store = OpenOk(path);
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < 50; ++i) {
    store->SetInt(std::string("k").append(std::to_string(i)), i);
  }
  // The writes are still only in the log at this point. This check proves that the one after
  // Checkpoint() sees its effect, and not a fold that had already happened.
  EXPECT_FALSE(OpenWithoutLog(dir, path)->HasKey("k49"));
  EXPECT_TRUE(store->Checkpoint());
  EXPECT_EQ(OpenWithoutLog(dir, path)->GetInt("k49"), 49);
  // The log starts afresh: at most the one write that restarted it.
  EXPECT_LE(std::filesystem::file_size(path + "-wal"), 32u + 24u + 4096u);

  // Save() folds on the store's own thread.
  store->SetInt("after", 1);
  store->Save();
  // Waits for the fold that Save() started. Without it the copy could be taken before the fold is
  // done.
  store->FinishFolding();
  EXPECT_EQ(OpenWithoutLog(dir, path)->GetInt("after"), 1);
  EXPECT_EQ(store->GetInt("k49"), 49);
}

TEST(SqlitePrefsStore, ALongRunOfWritesIsFoldedWithoutASave) {
  testing::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  auto store = OpenOk(path);
  for (int i = 0; i < 2000; ++i) {
    store->SetInt("Coins", i);
  }
  // Waits for folding to finish, so that the copy does not race with it. The check below asks for
  // more than 0, not for 1999, because the newest writes may still be in the log.
  store->FinishFolding();
  // The first fold was asked for after a few hundred writes and took at
  // least those.
  EXPECT_GT(OpenWithoutLog(dir, path)->GetInt("Coins"), 0);
}

TEST(SqlitePrefsStore, ValuesOfOtherKindsWrittenByOtherToolsReadAsAbsent) {
  testing::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  // Opens and closes once so that the prefs table exists before rows are put into it directly.
  OpenOk(path).reset();
  // 1099511627776 is 2 to the power of 40, too large for a 32-bit int. One key stored as a blob
  // carries 999 while the text key Coins carries 5, so reading 5 later shows which row was
  // matched.
  ExecRaw(path,
          "INSERT INTO prefs VALUES('Big', 1099511627776), ('Real', 2.5), ('Blob', x'00ff'), "
          "('Null', NULL), ('Fine', 3), (x'436f696e73', 999), ('Coins', 5), (x'5a', 1);");
  auto store = OpenOk(path);
  ASSERT_NE(store, nullptr);
  // The fallbacks -1 and "-" occur in none of the rows, so getting them back means the stored
  // value was refused and not converted.
  for (const char* key : {"Big", "Real", "Blob", "Null"}) {
    EXPECT_EQ(store->GetInt(key, -1), -1) << key;
    EXPECT_EQ(store->GetString(key, "-"), "-") << key;
  }
  EXPECT_EQ(store->GetInt("Fine"), 3);
  // A key stored as bytes is not the game's key, whatever its bytes spell.
  EXPECT_EQ(store->GetInt("Coins"), 5);
  EXPECT_FALSE(store->HasKey("Z"));
  // They can be overwritten like any key.
  store->SetInt("Big", 5);
  EXPECT_EQ(store->GetInt("Big"), 5);
}

// A file that is there but cannot serve as the store is kept aside, byte for
// byte, and the game starts from defaults on a working store.
struct DamageCase {
  // Also becomes the test's name suffix, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Leaves a damaged, closed file at the path, which lies in an empty directory.
  std::function<void(const std::string& path)> damage;
};

// The 400 values of 200 bytes come to 80000 bytes, so the file needs at least 20 pages of 4096.
// The inner scope closes the store first, because SQLite folds the log into the main file when the
// last connection closes; read earlier, the bytes could lack most keys.
std::string ValidDatabaseWithManyPages(const std::string& path) {
  {
    auto store = OpenOk(path);
    for (int i = 0; i < 400; ++i) {
      store->SetString(std::string("key").append(std::to_string(i)), std::string(200, static_cast<char>('a' + i % 26)));
    }
  }
  return ReadFile(path);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DamageCase. Without it a parameter is printed as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class SqlitePrefsDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SqlitePrefsDamage, MovesTheFileAsideAndStartsEmpty) {
  testing::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  GetParam().damage(path);
  // Read before Open, which moves the file away from this path.
  const std::string damagedBytes = ReadFile(path);

  // Calls Open directly, because OpenOk would reject the message expected here.
  SqlitePrefsStore::Result opened = SqlitePrefsStore::Open(path);
  ASSERT_TRUE(opened.Ok()) << opened.message;
  EXPECT_EQ(opened.movedAsidePath, path + ".corrupt-1");
  EXPECT_THAT(opened.message, HasSubstr(path + ".corrupt-1"));
  EXPECT_THAT(opened.message, HasSubstr("default settings"));
  // Compared as a flag: a failure would print kilobytes of bytes.
  EXPECT_TRUE(ReadFile(opened.movedAsidePath) == damagedBytes) << "the file aside differs from the damaged one";
  // Several cases start from a database that held key0, so this shows that nothing is carried over
  // from the damaged file.
  EXPECT_FALSE(opened.store->HasKey("key0"));
  EXPECT_FALSE(opened.store->HasKey("Coins"));

  opened.store->SetInt("Coins", 10);
  opened.store.reset();
  // OpenOk also shows that the replacement file is sound: a second move aside would leave a
  // message.
  auto reopened = OpenOk(path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetInt("Coins"), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqlitePrefsDamage,
    ::testing::Values(
        DamageCase{"Garbage",
                   [](const std::string& path) { WriteFile(path, std::string(9000, '\x5a') + "not sqlite"); }},
        DamageCase{"TruncatedMidHeader",
                   [](const std::string& path) { WriteFile(path, ValidDatabaseWithManyPages(path).substr(0, 60)); }},
        DamageCase{"TruncatedMidPage",
                   [](const std::string& path) {
                     std::string bytes = ValidDatabaseWithManyPages(path);
                     // The file is a whole number of pages, so half of it plus 100 never ends on a
                     // page boundary. With 24 pages, 98304 bytes, the cut falls at 49252, which is
                     // 12 pages and 100 bytes.
                     WriteFile(path, bytes.substr(0, bytes.size() / 2 + 100));
                   }},
        DamageCase{"TruncatedAtPageBoundary",
                   [](const std::string& path) {
                     std::string bytes = ValidDatabaseWithManyPages(path);
                     // Keeps exactly three pages, 12288 bytes. The length is still a multiple of
                     // the page size, so it alone does not give the damage away.
                     WriteFile(path, bytes.substr(0, 4096 * 3));
                   }},
        DamageCase{"OverwrittenPages",
                   [](const std::string& path) {
                     std::string bytes = ValidDatabaseWithManyPages(path);
                     // Starts after the first page, so the SQLite header stays intact and the
                     // damage lies only in later pages. XOR with a nonzero value changes each byte
                     // it touches.
                     for (size_t i = 4096; i < bytes.size(); i += 7) {
                       bytes[i] = static_cast<char>(bytes[i] ^ 0x5c);
                     }
                     WriteFile(path, bytes);
                   }},
        DamageCase{"ForeignTable",
                   [](const std::string& path) {
                     // This is a healthy SQLite database, but its prefs table has other columns,
                     // and it must be treated like a damaged file.
                     ExecRaw(path, "CREATE TABLE prefs(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO prefs VALUES(1,'x');");
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(SqlitePrefsStore, EachDamagedFileGetsItsOwnPlaceAside) {
  testing::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  WriteFile(path, std::string(5000, 'x'));
  // The result is a temporary, so its new store is closed at the end of this statement, before the
  // path is overwritten again.
  EXPECT_EQ(SqlitePrefsStore::Open(path).movedAsidePath, path + ".corrupt-1");
  WriteFile(path, std::string(5000, 'y'));
  EXPECT_EQ(SqlitePrefsStore::Open(path).movedAsidePath, path + ".corrupt-2");
  EXPECT_EQ(ReadFile(path + ".corrupt-1"), std::string(5000, 'x'));
  EXPECT_EQ(ReadFile(path + ".corrupt-2"), std::string(5000, 'y'));
}

TEST(SqlitePrefsStore, AnEmptyFileIsAFreshStoreNotDamage) {
  testing::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  WriteFile(path, "");
  auto store = OpenOk(path);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
}

TEST(SqlitePrefsStore, UnopenablePathsFailWithAMessageAndTouchNothing) {
  testing::TempDir dir;
  WriteFile(dir.File("plainfile"), "keep me");
  std::filesystem::create_directories(dir.File("adir"));
  // Open does not make parent directories, so the first path fails; OpenPrefsStore does make them.
  // The second path needs a directory where a plain file stands, and the third is itself a
  // directory.
  const std::vector<std::string> paths = {dir.File("missing/dir/prefs.sqlite"), dir.File("plainfile/prefs.sqlite"),
                                          dir.File("adir"), ""};
  for (const std::string& path : paths) {
    SqlitePrefsStore::Result opened = SqlitePrefsStore::Open(path);
    EXPECT_FALSE(opened.Ok()) << path;
    EXPECT_THAT(opened.message, Not(IsEmpty())) << path;
    EXPECT_THAT(opened.movedAsidePath, IsEmpty()) << path;
  }
  EXPECT_EQ(ReadFile(dir.File("plainfile")), "keep me");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("adir")));
}

TEST(OpenPrefsStore, FallsBackToMemoryWithOneMessage) {
  testing::TempDir dir;
  WriteFile(dir.File("plainfile"), "keep me");
  std::vector<std::string> log;
  auto store = OpenPrefsStore(dir.File("plainfile/prefs.sqlite"),
                              [&](std::string_view message) { log.emplace_back(message); });
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(log[0], HasSubstr("plainfile/prefs.sqlite"));
  EXPECT_THAT(log[0], HasSubstr("not be kept"));
  store->SetInt("Coins", 3);
  // There is no file behind this store, yet Save() must be harmless and the value must stay
  // readable.
  store->Save();
  EXPECT_EQ(store->GetInt("Coins"), 3);
  EXPECT_EQ(ReadFile(dir.File("plainfile")), "keep me");
}

TEST(OpenPrefsStore, MakesAMissingDirectorySoTheFirstRunIsKept) {
  testing::TempDir dir;
  const std::string path = dir.File("new/deeper/prefs.sqlite");
  std::vector<std::string> log;
  auto store = OpenPrefsStore(path, [&](std::string_view message) { log.emplace_back(message); });
  EXPECT_THAT(log, IsEmpty());
  store->SetInt("Coins", 3);
  store.reset();
  EXPECT_EQ(OpenOk(path)->GetInt("Coins"), 3);
}

TEST(OpenPrefsStore, ReportsAMovedAsideFileOnceAndKeepsTheFileStore) {
  testing::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  WriteFile(path, std::string(5000, 'x'));
  std::vector<std::string> log;
  auto store = OpenPrefsStore(path, [&](std::string_view message) { log.emplace_back(message); });
  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(log[0], HasSubstr(".corrupt-1"));
  // The cast tells the file store from the memory fallback, which would also be non-null.
  EXPECT_NE(dynamic_cast<SqlitePrefsStore*>(store.get()), nullptr);
}

TEST(OpenPrefsStore, AFailedWriteIsReportedAndStillSeenThisSession) {
  testing::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  std::vector<std::string> log;
  auto store = OpenPrefsStore(path, [&](std::string_view message) { log.emplace_back(message); });
  ASSERT_TRUE(log.empty());

  // Another process holds the write lock for longer than the store waits.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first write,
  // and the store's write would succeed.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetInt("Coins", 77);
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(log[0], HasSubstr("progress could not be saved: the save file is in use"));
  EXPECT_EQ(store->GetInt("Coins"), 77);
  // The next write, once the lock is gone, carries the unsaved one with it.
  store->SetInt("Level", 2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_THAT(log[1], HasSubstr("progress saved again"));
  // Closes the store so that both values must come from the file, not from the memory that
  // answered above.
  store.reset();
  auto reopened = OpenOk(path);
  EXPECT_EQ(reopened->GetInt("Coins"), 77);
  EXPECT_EQ(reopened->GetInt("Level"), 2);
}

}  // namespace
}  // namespace fs
