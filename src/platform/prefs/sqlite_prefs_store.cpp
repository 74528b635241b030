#include "platform/prefs/sqlite_prefs_store.h"

#include "platform/prefs/checkpoint_worker.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <thread>
#include <chrono>
#include <system_error>

namespace fs {
namespace {

namespace stdfs = std::filesystem;

// The automatic checkpoint runs inside a commit and can stall a frame for
// tens of milliseconds, so it is only a backstop that bounds the log (about
// 8 MB); the game checkpoints at quiet moments instead.
constexpr const char* kPragmas =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "PRAGMA wal_autocheckpoint=2000;"
    "PRAGMA journal_size_limit=1048576;";

// A table with no declared type on value keeps each value's own storage
// class: integers stay integers and texts stay texts, which is how the kinds
// are kept apart.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value;";
constexpr const char* kSelectAll = "SELECT key, value FROM prefs;";

// A second process (or the store's own folding thread) holding the file
// gets this long before a write gives up. Waits are short so that a write
// that meets the folding thread's brief lock goes on as soon as it is free.
constexpr int kBusyTimeoutMs = 200;
constexpr auto kBusyPoll = std::chrono::microseconds(50);

int ShortWaits(void*, int tries) {
  if (tries * kBusyPoll.count() >= kBusyTimeoutMs * 1000) {
    return 0;
  }
  std::this_thread::sleep_for(kBusyPoll);
  return 1;
}

// The log is folded on the store's thread once it holds this many frames
// (about 1 MB) and at every Save(). Past the second bound (about 80 MB: the
// game has been writing without a pause for a very long time) the writing
// thread folds what it can itself.
constexpr int kFoldEveryFrames = 256;
constexpr int kFoldHereFrames = 20000;

struct Attempt {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  MemoryPrefsStore values;
  std::string error;
  // The file exists but cannot serve as our database: move it aside.
  bool damaged = false;
};

// SQLite binds a null pointer as NULL, not as empty text; an empty view may
// carry one.
const char* NonNull(std::string_view text) { return text.data() ? text.data() : ""; }

// Only a file that is not a usable store counts as damage. Permission,
// locking and missing-directory errors (SQLITE_CANTOPEN, SQLITE_PERM,
// SQLITE_READONLY, SQLITE_BUSY) say nothing about the file's contents, so a
// healthy save the game cannot reach right now is left exactly where it is.
bool IsDamage(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return true;
    default:
      return rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ;
  }
}

void Fail(Attempt& attempt, int rc, const std::string& what) {
  attempt.error = what + ": " + (attempt.db ? sqlite3_errmsg(attempt.db) : sqlite3_errstr(rc));
  const int systemErrno = attempt.db ? sqlite3_system_errno(attempt.db) : 0;
  if ((rc & 0xff) == SQLITE_CANTOPEN && systemErrno != 0) {
    attempt.error = what + ": " + std::strerror(systemErrno);
  }
  attempt.damaged = IsDamage(rc);
}

// The integrity check reads every page, so a truncated or overwritten file
// is found now rather than on some later read.
bool CheckIntegrity(Attempt& attempt) {
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(attempt.db, "PRAGMA quick_check;", -1, &check, nullptr);
  if (rc != SQLITE_OK) {
    Fail(attempt, rc, "integrity check");
    return false;
  }
  rc = sqlite3_step(check);
  bool ok = false;
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    ok = text && std::string_view(text) == "ok";
    if (!ok) {
      attempt.error = std::string("integrity check failed: ") + (text ? text : "no result");
      attempt.damaged = true;
    }
  } else {
    Fail(attempt, rc, "integrity check");
  }
  sqlite3_finalize(check);
  return ok;
}

// A file that already holds a prefs table must hold ours; anything else is
// someone else's database.
bool CheckSchema(Attempt& attempt) {
  sqlite3_stmt* query = nullptr;
  int rc = sqlite3_prepare_v2(attempt.db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs';", -1,
                              &query, nullptr);
  if (rc != SQLITE_OK) {
    Fail(attempt, rc, "reading the schema");
    return false;
  }
  rc = sqlite3_step(query);
  sqlite3_finalize(query);
  if (rc == SQLITE_DONE) {
    return true;
  }
  if (rc != SQLITE_ROW) {
    Fail(attempt, rc, "reading the schema");
    return false;
  }
  rc = sqlite3_prepare_v2(attempt.db, kSelectAll, -1, &query, nullptr);
  sqlite3_finalize(query);
  if (rc != SQLITE_OK) {
    Fail(attempt, rc, "checking the prefs table");
    attempt.damaged = true;
    return false;
  }
  return true;
}

bool LoadValues(Attempt& attempt) {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(attempt.db, kSelectAll, -1, &select, nullptr);
  if (rc != SQLITE_OK) {
    Fail(attempt, rc, "reading the prefs table");
    return false;
  }
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    // Only text keys are the game's: another tool's BLOB key "Coins" would
    // otherwise read as the text "Coins" and replace the real one.
    if (sqlite3_column_type(select, 0) != SQLITE_TEXT) {
      continue;
    }
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    if (!keyText) {
      continue;
    }
    std::string_view key(keyText, static_cast<size_t>(sqlite3_column_bytes(select, 0)));
    switch (sqlite3_column_type(select, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 value = sqlite3_column_int64(select, 1);
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
          attempt.values.Put(key, static_cast<int32_t>(value));
        }
        break;
      }
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        attempt.values.Put(key, std::string(text, static_cast<size_t>(sqlite3_column_bytes(select, 1))));
        break;
      }
      default:
        break;
    }
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) {
    Fail(attempt, rc, "reading the prefs table");
    return false;
  }
  return true;
}

Attempt TryOpen(const std::string& path) {
  Attempt attempt;
  int rc = sqlite3_open_v2(path.c_str(), &attempt.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // A file that is there but cannot be opened is out of reach (its
    // permissions), not damaged: its contents were never read.
    Fail(attempt, rc, "opening");
    attempt.damaged = false;
    sqlite3_close(attempt.db);
    attempt.db = nullptr;
    return attempt;
  }
  // SQLite quietly opens a write-protected file for reading only; every
  // write would then fail.
  if (sqlite3_db_readonly(attempt.db, "main") == 1) {
    attempt.error = "the file is read-only";
    sqlite3_close(attempt.db);
    attempt.db = nullptr;
    return attempt;
  }
  sqlite3_extended_result_codes(attempt.db, 1);
  sqlite3_busy_handler(attempt.db, ShortWaits, nullptr);

  auto step = [&](const char* sql, const char* what) {
    rc = sqlite3_exec(attempt.db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      Fail(attempt, rc, what);
      return false;
    }
    return true;
  };
  // Everything that could reject the file runs before the first write to it
  // (switching to WAL rewrites the header), so a rejected file is moved aside
  // exactly as it was found.
  bool ok = CheckIntegrity(attempt) && CheckSchema(attempt) && step(kPragmas, "setting up the connection") &&
            step(kSchema, "creating the prefs table") && LoadValues(attempt);
  if (ok) {
    rc = sqlite3_prepare_v3(attempt.db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &attempt.upsert, nullptr);
    if (rc != SQLITE_OK) {
      Fail(attempt, rc, "preparing the write statement");
      attempt.damaged = true;
      ok = false;
    }
  }
  if (ok) {
    // Opening is a quiet moment: start with an empty log. A failure here
    // costs nothing but a longer log.
    sqlite3_wal_checkpoint_v2(attempt.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return attempt;
  }
  sqlite3_finalize(attempt.upsert);
  attempt.upsert = nullptr;
  sqlite3_close(attempt.db);
  attempt.db = nullptr;
  return attempt;
}

// Renames the file (and its log, so the pair stays readable for a post-mortem)
// to the first free "<path>.corrupt-<n>". The shared-memory index is only a
// cache of the log and is removed.
std::optional<std::string> MoveAside(const std::string& path, std::string& error) {
  std::error_code ec;
  for (int n = 1; n <= 1000; ++n) {
    std::string aside = path + ".corrupt-" + std::to_string(n);
    if (stdfs::exists(aside, ec) || stdfs::exists(aside + "-wal", ec)) {
      continue;
    }
    stdfs::rename(path, aside, ec);
    if (ec) {
      error = "could not move it to " + aside + ": " + ec.message();
      return std::nullopt;
    }
    for (const char* suffix : {"-wal", "-journal"}) {
      if (stdfs::exists(path + suffix, ec)) {
        stdfs::rename(path + suffix, aside + suffix, ec);
      }
    }
    stdfs::remove(path + "-shm", ec);
    return aside;
  }
  error = "too many damaged copies are already kept beside it";
  return std::nullopt;
}

// Why a write failed, in the player's words where there are some.
std::string FailureReason(int rc, int systemErrno) {
  switch (rc & 0xff) {
    case SQLITE_FULL:
      return "disk full";
    case SQLITE_READONLY:
      return "the save file is read-only";
    case SQLITE_PERM:
      return "permission denied";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "the save file is in use by another program";
    case SQLITE_IOERR:
      if (systemErrno == ENOSPC) return "disk full";
      if (systemErrno != 0) return std::string("write error: ") + std::strerror(systemErrno);
      return "write error";
    default:
      return sqlite3_errstr(rc);
  }
}

}  // namespace

const char* SqlitePrefsStore::ConnectionPragmas() { return kPragmas; }

SqlitePrefsStore::Result SqlitePrefsStore::Open(const std::string& path) { return Open(path, Options{}); }

SqlitePrefsStore::Result SqlitePrefsStore::Open(const std::string& path, const Options& options) {
  Result result;
  if (path.empty()) {
    result.message = "no prefs file given";
    return result;
  }
  std::error_code ec;
  auto status = stdfs::status(path, ec);
  if (stdfs::exists(status) && !stdfs::is_regular_file(status)) {
    result.message = "prefs file " + path + " is not a regular file";
    return result;
  }
  Attempt attempt = TryOpen(path);
  if (!attempt.db && attempt.damaged) {
    std::string firstError = attempt.error;
    std::string moveError;
    std::optional<std::string> aside = MoveAside(path, moveError);
    if (!aside) {
      result.message = "prefs file " + path + " is damaged (" + firstError + ") and " + moveError;
      return result;
    }
    result.movedAsidePath = *aside;
    attempt = TryOpen(path);
    if (attempt.db) {
      result.message = "prefs file " + path + " was damaged (" + firstError + "); moved it to " + *aside +
                       " and started with default settings";
    }
  }
  if (!attempt.db) {
    result.message = "could not open prefs file " + path + " (" + attempt.error + ")";
    return result;
  }
  result.store.reset(new SqlitePrefsStore(path, attempt.db, attempt.upsert, std::move(attempt.values)));
  if (options.foldOnThread) {
    result.store->m_worker = CheckpointWorker::Start(path);
  }
  if (result.store->m_worker) {
    // Replaces the automatic checkpoint, which would fold inside a write.
    sqlite3_wal_hook(attempt.db, &SqlitePrefsStore::OnCommit, result.store.get());
  }
  return result;
}

SqlitePrefsStore::SqlitePrefsStore(std::string path, sqlite3* db, sqlite3_stmt* upsert, MemoryPrefsStore values)
    : m_path(std::move(path)), m_db(db), m_upsert(upsert), m_values(std::move(values)) {}

SqlitePrefsStore::~SqlitePrefsStore() {
  // A last try for writes that failed; they were reported when they did.
  (void)StoreUnsaved();
  // Its connection closes first, so that closing ours, the last, folds the
  // log and removes it.
  m_worker.reset();
  sqlite3_finalize(m_upsert);
  sqlite3_close(m_db);
}

int32_t SqlitePrefsStore::GetInt(std::string_view key, int32_t fallback) { return m_values.GetInt(key, fallback); }

std::string SqlitePrefsStore::GetString(std::string_view key, std::string_view fallback) {
  return m_values.GetString(key, fallback);
}

bool SqlitePrefsStore::HasKey(std::string_view key) { return m_values.HasKey(key); }

void SqlitePrefsStore::SetInt(std::string_view key, int32_t value) {
  m_values.Put(key, value);
  NotifyIntWrite(key, value);
  Persist(key);
}

void SqlitePrefsStore::SetString(std::string_view key, std::string_view value) {
  m_values.Put(key, std::string(value));
  NotifyTextWrite(key, value);
  Persist(key);
}

std::vector<std::string> SqlitePrefsStore::UnsavedKeys() const { return {m_unsaved.begin(), m_unsaved.end()}; }

int SqlitePrefsStore::StoreOne(std::string_view key) {
  const auto& values = m_values.Values();
  auto it = values.find(key);
  if (it == values.end()) {
    return SQLITE_OK;
  }
  // Static bindings: the statement is stepped and reset before either goes away.
  sqlite3_bind_text(m_upsert, 1, NonNull(key), static_cast<int>(key.size()), SQLITE_STATIC);
  if (const int32_t* number = std::get_if<int32_t>(&it->second)) {
    sqlite3_bind_int(m_upsert, 2, *number);
  } else {
    const std::string& text = std::get<std::string>(it->second);
    sqlite3_bind_text(m_upsert, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  int rc = sqlite3_step(m_upsert);
  if (rc != SQLITE_DONE) {
    m_failureErrno = sqlite3_system_errno(m_db);
  }
  sqlite3_reset(m_upsert);
  sqlite3_clear_bindings(m_upsert);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void SqlitePrefsStore::Persist(std::string_view key) {
  if (m_worker) {
    m_worker->NoteWrite();
  }
  int rc = StoreOne(key);
  auto unsaved = m_unsaved.find(key);
  if (rc != SQLITE_OK) {
    if (unsaved == m_unsaved.end()) {
      m_unsaved.emplace(key);
    }
    Failed(rc);
    return;
  }
  if (unsaved != m_unsaved.end()) {
    m_unsaved.erase(unsaved);
  }
  // The file takes writes again: carry what it refused before.
  (void)StoreUnsaved();
}

int SqlitePrefsStore::StoreUnsaved() {
  // One key at a time, so that a large value the disk has no room for does
  // not hold back the small ones.
  for (auto it = m_unsaved.begin(); it != m_unsaved.end();) {
    int rc = StoreOne(*it);
    if (rc != SQLITE_OK) {
      Failed(rc);
      return rc;
    }
    it = m_unsaved.erase(it);
  }
  if (m_failing) {
    m_failing = false;
    Report("progress saved again (" + m_path + ")");
  }
  return SQLITE_OK;
}

void SqlitePrefsStore::Failed(int rc) {
  if (m_failing) {
    return;
  }
  m_failing = true;
  Report("progress could not be saved: " + FailureReason(rc, m_failureErrno) + " (" + m_path + ")");
}

void SqlitePrefsStore::Save() {
  if (StoreUnsaved() != SQLITE_OK) {
    // Reported; the checkpoint would fail the same way.
    return;
  }
  if (m_worker) {
    m_worker->Request();
  } else {
    Checkpoint();
  }
}

bool SqlitePrefsStore::Checkpoint() {
  // The store's thread must not take this for a pause in which to restart
  // the log itself.
  if (m_worker) {
    m_worker->NoteWrite();
  }
  // A failed checkpoint loses nothing: the log still holds every write and
  // the next checkpoint folds it. So it is not a save failure.
  int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    // The first write to the emptied log syncs its new header: make it now,
    // not in the game's next write.
    sqlite3_exec(m_db, CheckpointWorker::RestartStatement(), nullptr, nullptr, nullptr);
  }
  if (m_worker) {
    m_worker->NoteWrite();
  }
  return rc == SQLITE_OK;
}

void SqlitePrefsStore::FinishFolding() {
  if (m_worker) {
    m_worker->Drain();
  }
}

int SqlitePrefsStore::OnCommit(void* self, sqlite3* db, const char* name, int logFrames) {
  auto* store = static_cast<SqlitePrefsStore*>(self);
  if (logFrames < store->m_framesAtFoldRequest) {
    // The log was folded and started afresh.
    store->m_framesAtFoldRequest = 0;
  }
  if (logFrames >= store->m_framesAtFoldRequest + kFoldEveryFrames) {
    store->m_framesAtFoldRequest = logFrames;
    store->m_worker->Request();
  }
  if (logFrames >= kFoldHereFrames) {
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  return SQLITE_OK;
}

void SqlitePrefsStore::Report(std::string message) {
  if (m_errorListener) {
    m_errorListener(message);
  }
}

std::unique_ptr<PrefsStore> OpenPrefsStore(const std::string& path, const SqlitePrefsStore::MessageListener& log) {
  // A first run with --prefs DIR/FILE makes DIR, so that run is kept too.
  const stdfs::path dir = stdfs::path(path).parent_path();
  std::error_code ec;
  if (!dir.empty() && !stdfs::exists(dir, ec)) {
    stdfs::create_directories(dir, ec);
  }
  SqlitePrefsStore::Result opened = SqlitePrefsStore::Open(path);
  if (!opened.message.empty() && log) {
    if (opened.Ok()) {
      log(opened.message);
    } else {
      log(opened.message + "; progress will not be kept this session");
    }
  }
  if (!opened.Ok()) {
    return std::make_unique<MemoryPrefsStore>();
  }
  opened.store->SetErrorListener(log);
  return std::move(opened.store);
}

}  // namespace fs
