#include "platform/prefs/checkpoint_worker.h"

#include <sqlite3.h>

#include <system_error>

namespace fs {
namespace {

// "FSTG": marks the file as ours; writing it again changes nothing but
// restarts a folded log.
constexpr const char* kRestart = "PRAGMA application_id = 1179866183;";

}  // namespace

const char* CheckpointWorker::RestartStatement() { return kRestart; }

std::unique_ptr<CheckpointWorker> CheckpointWorker::Start(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  // Off the game's thread, waiting for its short writes costs nothing.
  sqlite3_busy_timeout(db, 2000);
  // Checkpoints sync the log before folding and the file after.
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  std::unique_ptr<CheckpointWorker> worker(new CheckpointWorker(db));
  try {
    worker->m_thread = std::thread(&CheckpointWorker::Run, worker.get());
  } catch (const std::system_error&) {
    return nullptr;
  }
  return worker;
}

CheckpointWorker::CheckpointWorker(sqlite3* db) : m_db(db) {}

CheckpointWorker::~CheckpointWorker() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
  sqlite3_close(m_db);
}

void CheckpointWorker::Request() {
  {
    std::lock_guard lock(m_mutex);
    m_requested = true;
  }
  m_wake.notify_one();
}

void CheckpointWorker::Drain() {
  std::unique_lock lock(m_mutex);
  m_idle.wait(lock, [this] { return !m_requested && !m_busy; });
}

int64_t CheckpointWorker::NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool CheckpointWorker::WaitForQuiet(std::unique_lock<std::mutex>& lock) {
  // A game that keeps writing gets its log restarted at a later fold.
  const int64_t giveUpNs = NowNs() + std::chrono::nanoseconds(kQuiet).count() * 10;
  for (;;) {
    const int64_t now = NowNs();
    const int64_t leftNs = std::chrono::nanoseconds(kQuiet).count() - (now - m_lastWriteNs.load(std::memory_order_relaxed));
    if (leftNs <= 0) return true;
    if (now + leftNs > giveUpNs) return false;
    if (m_wake.wait_for(lock, std::chrono::nanoseconds(leftNs), [this] { return m_stop; })) return false;
  }
}

void CheckpointWorker::Fold() {
  // The fold's syncs slow down the game's own appends to the log (the pages
  // being written out are held), so it waits for a pause in the writing.
  {
    std::unique_lock lock(m_mutex);
    if (!WaitForQuiet(lock)) {
      // Still writing: try again later, unless stopping.
      if (!m_stop) m_requested = true;
      return;
    }
  }
  const int64_t started = NowNs();
  int logFrames = 0, foldedFrames = 0;
  int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &foldedFrames);
  // All folded and no write since: the next write would start the log afresh
  // and sync its header. Make that write here rather than in the game.
  if (rc == SQLITE_OK && logFrames > 0 && foldedFrames == logFrames &&
      m_lastWriteNs.load(std::memory_order_relaxed) < started)
    sqlite3_exec(m_db, kRestart, nullptr, nullptr, nullptr);
}

void CheckpointWorker::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_requested || m_stop; });
    if (m_stop) break;
    m_requested = false;
    m_busy = true;
    lock.unlock();
    Fold();
    lock.lock();
    m_busy = false;
    m_idle.notify_all();
  }
  m_idle.notify_all();
}

}  // namespace fs
