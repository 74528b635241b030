#pragma once
// The prefs store kept in a SQLite file.
//
// Implements: one table of key -> integer or text; every value also held in
// memory, so reads never touch the disk and never fail; one prepared upsert
// per write in WAL mode with synchronous=NORMAL. Once SetInt or SetString
// returns without a reported failure, the write is in the write-ahead log,
// which survives a crash or kill of the process.
// A write the file refuses (disk full, read-only, I/O error) is kept as
// unsaved and carried by the next write or Save() that succeeds; the first
// failure of a run of failures is reported, and so is the recovery. Save() and Checkpoint() fold the log into the database file
// with a sync, which also makes the writes survive a power loss; without them
// the last writes before a power cut may be lost, but the file stays readable.
// A damaged file (not a database, truncated, failing its check, or holding a
// foreign table) is moved aside to "<file>.corrupt-<n>" and the store starts
// empty. A file that cannot be reached (no permission, read-only, locked) is
// left untouched and opening fails with the reason.
//
// Does not: share a file between processes gracefully (a second writer waits
// briefly, then its writes fail and are reported), repair a damaged file, or
// keep values that are neither a 32-bit integer nor a text (they read as absent).

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/prefs/memory_prefs_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace fs {

class CheckpointWorker;

class SqlitePrefsStore : public PrefsStore {
 public:
  using MessageListener = std::function<void(std::string_view message)>;

  struct [[nodiscard]] Result {
    // Null when the file could not be opened at all.
    std::unique_ptr<SqlitePrefsStore> store;
    // Why opening failed, or what had to be mended (a damaged file moved
    // aside). Empty when the file opened cleanly.
    std::string message;
    // Where a damaged file was moved; empty when nothing was moved.
    std::string movedAsidePath;

    [[nodiscard]] bool Ok() const { return store != nullptr; }
  };

  struct Options {
    // Save() and a growing log fold on a thread of the store's own, so no
    // write waits for syncs. Off: Save() folds at once on the caller's
    // thread (runs that must repeat operation for operation).
    bool foldOnThread = true;
  };

  // Opens or creates the database at path. Does not create directories.
  static Result Open(const std::string& path);
  static Result Open(const std::string& path, const Options& options);

  // The statements every connection runs first. Public so that measurements
  // can compare against a bare connection in the same mode.
  static const char* ConnectionPragmas();

  SqlitePrefsStore(const SqlitePrefsStore&) = delete;
  SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;
  // Closing the last connection checkpoints the log and removes it.
  ~SqlitePrefsStore() override;

  int32_t GetInt(std::string_view key, int32_t fallback = 0) override;
  void SetInt(std::string_view key, int32_t value) override;
  std::string GetString(std::string_view key, std::string_view fallback = "") override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) override;
  // Stores what is still unsaved, then has the log folded into the file
  // (on the store's thread; see Options).
  void Save() override;

  // Folds the write-ahead log into the database file now, on this thread,
  // truncates the log and starts it afresh, so the next write only appends.
  // Syncs to disk and may take milliseconds: for quiet moments, tests and
  // measurements. False when it could not (nothing is lost: the log keeps
  // every write).
  bool Checkpoint();
  // Blocks until the folds asked of the store's thread so far have run.
  void FinishFolding();

  // Save failures: called once when a write first fails ("progress could not
  // be saved: disk full (...)") and once when the unsaved writes reach the
  // file again ("progress saved again (...)"). Writes that fail in between are
  // covered by the first message. A write that could not be stored still
  // takes effect for the rest of this session and is retried.
  void SetErrorListener(MessageListener listener) { m_errorListener = std::move(listener); }

  // Keys whose latest value is not in the file yet, in byte order.
  [[nodiscard]] std::vector<std::string> UnsavedKeys() const;
  [[nodiscard]] bool HasUnsavedWrites() const { return !m_unsaved.empty(); }

  [[nodiscard]] const std::string& Path() const { return m_path; }

 private:
  SqlitePrefsStore(std::string path, sqlite3* db, sqlite3_stmt* upsert, MemoryPrefsStore values);
  // After each commit of this connection, with the frames in the log.
  static int OnCommit(void* self, sqlite3* db, const char* name, int logFrames);
  // Stores key's value from memory and then every earlier write that is
  // still unsaved; keeps and reports what could not be stored.
  void Persist(std::string_view key);
  // Stores the unsaved keys one by one up to the first failure, which it
  // reports. SQLite's result code.
  int StoreUnsaved();
  // Binds and steps the upsert for key's value in memory.
  int StoreOne(std::string_view key);
  void Failed(int rc);
  void Report(std::string message);

  std::string m_path;
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_upsert = nullptr;
  MemoryPrefsStore m_values;
  std::set<std::string, std::less<>> m_unsaved;
  // Between a reported failure and the recovery that ends it.
  bool m_failing = false;
  // The system's error number of the last failed statement.
  int m_failureErrno = 0;
  MessageListener m_errorListener;
  std::unique_ptr<CheckpointWorker> m_worker;
  // The log's size when a fold was last asked for.
  int m_framesAtFoldRequest = 0;
};

// The store the game runs on: the file at path (its directory made when
// missing), or, when that cannot be opened, a store in memory so the game
// still plays (nothing is kept). Every message (file moved aside, fallback,
// later save failures and recoveries) goes to log.
std::unique_ptr<PrefsStore> OpenPrefsStore(const std::string& path,
                                           const SqlitePrefsStore::MessageListener& log);

}  // namespace fs
