#include "platform/analytics_sdk/dependency_check.h"

namespace fs::analytics {

DependencyCheck::DependencyCheck(DependencyStatus result, std::chrono::duration<double> delay)
    : m_result(result), m_delay(delay) {}

DependencyCheck::~DependencyCheck() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (std::thread& thread : m_threads) {
    thread.join();
  }
}

void DependencyCheck::Start(std::function<void(DependencyStatus)> onComplete) {
  m_threads.emplace_back(&DependencyCheck::Run, this, std::move(onComplete));
}

std::optional<DependencyStatus> DependencyCheck::LastStatus() const {
  const int value = m_lastStatus.load(std::memory_order_acquire);
  if (value < 0) {
    return std::nullopt;
  }
  return static_cast<DependencyStatus>(value);
}

void DependencyCheck::Run(std::function<void(DependencyStatus)> onComplete) {
  {
    std::unique_lock lock(m_mutex);
    if (m_wake.wait_for(lock, m_delay, [this] { return m_stopping; })) {
      return;
    }
  }
  // Published before the completion runs, so the completion (and anyone it
  // tells) already sees the SDK in its checked state.
  m_lastStatus.store(static_cast<int>(m_result), std::memory_order_release);
  if (onComplete) {
    onComplete(m_result);
  }
}

}  // namespace fs::analytics
