#pragma once
// The asynchronous dependency check of the analytics SDK, with two ways for
// its completion to reach the game (see CompletionDelivery):
//  - OwnThread: each Start runs on its own std::thread, as the real check
//    completes off the main thread. The thread waits the delay on the wall
//    clock, records the status, then calls the completion on that thread.
//  - OnUpdate: Start only queues; Update delivers each check, on the thread
//    that calls Update, once the clock it is given has moved the delay past
//    the check's start. On a simulated clock the completion lands on the same
//    frame in every run, however loaded the machine is.
// The destructor cuts every wait short (and joins the threads); a check cut
// short this way never calls its completion.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/analytics_sdk/analytics_types.h"

namespace fs::analytics {

enum class CompletionDelivery {
  OwnThread,
  OnUpdate,
};

class DependencyCheck {
 public:
  DependencyCheck(DependencyStatus result, std::chrono::duration<double> delay,
                  CompletionDelivery delivery = CompletionDelivery::OwnThread);
  ~DependencyCheck();
  DependencyCheck(const DependencyCheck&) = delete;
  DependencyCheck& operator=(const DependencyCheck&) = delete;

  // Main thread. nowSeconds is the start on the clock later handed to Update
  // (OnUpdate only). With OwnThread, onComplete runs on the check's thread and
  // must only touch state that is safe to write from another thread.
  void Start(std::function<void(DependencyStatus)> onComplete, double nowSeconds = 0.0);

  // Main thread, once a frame. OnUpdate: runs the completions of the checks
  // that are due at nowSeconds, in the order they started; a check started
  // by one of them waits for a later Update. OwnThread: does nothing.
  void Update(double nowSeconds);

  // Any thread. The status of the last check that completed, if any.
  [[nodiscard]] std::optional<DependencyStatus> LastStatus() const;
  [[nodiscard]] CompletionDelivery Delivery() const { return m_delivery; }

 private:
  struct Queued {
    double dueSeconds = 0.0;
    std::function<void(DependencyStatus)> onComplete;
  };
  void Run(std::function<void(DependencyStatus)> onComplete);
  void Complete(const std::function<void(DependencyStatus)>& onComplete);

  const DependencyStatus m_result;
  const std::chrono::duration<double> m_delay;
  const CompletionDelivery m_delivery;
  // -1 until a check completes, then the DependencyStatus as an int.
  std::atomic<int> m_lastStatus{-1};
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
  std::vector<Queued> m_queued;
};

}  // namespace fs::analytics
