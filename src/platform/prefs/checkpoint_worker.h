#pragma once
// Folds a prefs store's write-ahead log into its database file on a thread of
// its own, so that no game write waits for a checkpoint's syncs.
//
// Implements: its own SQLite connection to the file; on request, once the
// game has written nothing for kQuiet, a passive checkpoint (it takes no lock
// the game's writes need), and when that has folded the whole log, the first
// write of the restarted log (a constant application id). That first write
// syncs the log's new header while it holds the log; done here, in a pause,
// the game's next write only appends. The pause matters for the syncs too:
// while the system writes out the log's pages, appends to them wait.
// Failures are silent: the log still holds every write and a later fold
// takes it.
//
// Does not: report to the game (it is not on the main thread), or fold while
// the game writes without pause (the log then grows until a pause or an
// explicit checkpoint; the store bounds it). A game write that starts in the
// instant of a fold's sync waits for it.
//
// Owned by the store; made after the store's connection has set the file up
// and ended before that connection closes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace fs {

class CheckpointWorker {
 public:
  // Null when the file cannot be opened a second time or no thread starts;
  // the store then folds on its own thread.
  static std::unique_ptr<CheckpointWorker> Start(const std::string& path);

  CheckpointWorker(const CheckpointWorker&) = delete;
  CheckpointWorker& operator=(const CheckpointWorker&) = delete;
  ~CheckpointWorker();

  // How long the game must not have written before the log is restarted.
  static constexpr std::chrono::milliseconds kQuiet{20};

  // Asks for a fold; returns at once. Requests made while one runs are
  // served by one more fold afterwards.
  void Request();
  // Called by the store with each write and checkpoint of its own, from the
  // game's thread.
  void NoteWrite() { m_lastWriteNs.store(NowNs(), std::memory_order_relaxed); }
  // Blocks until every fold asked for so far has run (tests and measurements).
  void Drain();

  // The statement that restarts a folded log with one small write.
  static const char* RestartStatement();

 private:
  explicit CheckpointWorker(sqlite3* db);
  void Run();
  void Fold();
  // Waits (unlocked) until the game has been quiet for kQuiet; false when
  // it keeps writing for ten times that, or the worker is stopping.
  bool WaitForQuiet(std::unique_lock<std::mutex>& lock);
  static int64_t NowNs();

  sqlite3* m_db;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  bool m_requested = false;
  bool m_busy = false;
  bool m_stop = false;
  std::atomic<int64_t> m_lastWriteNs{0};
  std::thread m_thread;
};

}  // namespace fs
