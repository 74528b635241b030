#pragma once
// The asynchronous dependency check of the analytics SDK. Each Start runs on
// its own std::thread, as the real check completes off the main thread: the
// thread waits the configured delay, records the configured status, then
// calls the completion on that thread. The destructor cuts every wait short
// and joins; a check cut short this way never calls its completion.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/analytics_sdk/analytics_types.h"

namespace fs::analytics {

class DependencyCheck {
 public:
  DependencyCheck(DependencyStatus result, std::chrono::duration<double> delay);
  ~DependencyCheck();
  DependencyCheck(const DependencyCheck&) = delete;
  DependencyCheck& operator=(const DependencyCheck&) = delete;

  // Main thread. onComplete runs on the check's thread; it must only touch
  // state that is safe to write from another thread.
  void Start(std::function<void(DependencyStatus)> onComplete);

  // Any thread. The status of the last check that completed, if any.
  [[nodiscard]] std::optional<DependencyStatus> LastStatus() const;

 private:
  void Run(std::function<void(DependencyStatus)> onComplete);

  const DependencyStatus m_result;
  const std::chrono::duration<double> m_delay;
  // -1 until a check completes, then the DependencyStatus as an int.
  std::atomic<int> m_lastStatus{-1};
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};

}  // namespace fs::analytics
