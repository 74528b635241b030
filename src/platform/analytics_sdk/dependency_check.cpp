#include "platform/analytics_sdk/dependency_check.h"

namespace fs::analytics {

namespace {
// Sixty steps of 1/60 s do not add up to exactly one second: a check is due
// within this margin of its deadline.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

DependencyCheck::DependencyCheck(DependencyStatus result, std::chrono::duration<double> delay,
                                 CompletionDelivery delivery)
    : m_result(result), m_delay(delay), m_delivery(delivery) {}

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

void DependencyCheck::Start(std::function<void(DependencyStatus)> onComplete, double nowSeconds) {
  if (m_delivery == CompletionDelivery::OnUpdate) {
    m_queued.push_back({nowSeconds + m_delay.count(), std::move(onComplete)});
    return;
  }
  m_threads.emplace_back(&DependencyCheck::Run, this, std::move(onComplete));
}

void DependencyCheck::Update(double nowSeconds) {
  if (m_queued.empty()) return;
  // Take the due checks out before running any: a completion may start
  // another check, and that one must not complete inside this call.
  std::vector<Queued> due;
  std::vector<Queued> waiting;
  for (Queued& q : m_queued) {
    (q.dueSeconds <= nowSeconds + kTimeEpsilon ? due : waiting).push_back(std::move(q));
  }
  m_queued = std::move(waiting);
  for (const Queued& q : due) Complete(q.onComplete);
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
  Complete(onComplete);
}

void DependencyCheck::Complete(const std::function<void(DependencyStatus)>& onComplete) {
  // Published before the completion runs, so the completion (and anyone it
  // tells) already sees the SDK in its checked state.
  m_lastStatus.store(static_cast<int>(m_result), std::memory_order_release);
  if (onComplete) {
    onComplete(m_result);
  }
}

}  // namespace fs::analytics
