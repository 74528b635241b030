/*
 * Joins an event log, a crash-key store and a dependency check behind one object, adding the
 * collection switch and the choice of clock. Events pass the switch before they reach the log;
 * crash settings and keys are forwarded whatever the switch says. Update passes the time on to the
 * check and remembers it for later starts.
 */
#include "platform/analytics_sdk/analytics_sdk.h"

namespace fs::analytics {

AnalyticsSdk::AnalyticsSdk(AnalyticsSettings settings)
    : m_clock(std::move(settings.realClock)),
      m_collectionEnabled(settings.collectionEnabled),
      m_log(settings.memoryLimit),
      m_check(settings.dependencyResult, settings.dependencyDelay, settings.completionDelivery) {
  if (!settings.eventsFile.empty()) {
    // A file that cannot be opened leaves the log memory-only; FileStatus
    // tells the engine why.
    (void)m_log.OpenFile(settings.eventsFile);
  }
}

AnalyticsSdk::~AnalyticsSdk() = default;

void AnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete) {
  // Without a clock the start is the last Update's time: after Update(2.0), a queued check with a
  // 0.05 s delay is due at 2.05. A clock that is given must run on the same timeline as Update.
  m_check.Start(std::move(onComplete), m_clock ? m_clock() : m_updateSeconds);
}

void AnalyticsSdk::Update(double realNowSeconds) {
  m_updateSeconds = realNowSeconds;
  m_check.Update(realNowSeconds);
}

App AnalyticsSdk::DefaultApp() const {
  // An empty status compares unequal to Available, so the handle is invalid until a check
  // completes.
  return App{"[DEFAULT]", m_check.LastStatus() == DependencyStatus::Available};
}

void AnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
  m_collectionEnabled.store(enabled, std::memory_order_relaxed);
}

bool AnalyticsSdk::IsAnalyticsCollectionEnabled() const {
  return m_collectionEnabled.load(std::memory_order_relaxed);
}

void AnalyticsSdk::LogEvent(std::string_view name) {
  // Tested here as well as in the overload, so the clock is not read for a dropped event.
  if (!IsAnalyticsCollectionEnabled()) return;
  LogEvent(name, m_clock ? m_clock() : 0.0);
}

void AnalyticsSdk::LogEvent(std::string_view name, double realNowSeconds) {
  if (!IsAnalyticsCollectionEnabled()) return;
  m_log.Append(realNowSeconds, name);
}

void AnalyticsSdk::SetReportUncaughtExceptionsAsFatal(bool value) {
  m_crash.SetReportUncaughtExceptionsAsFatal(value);
}

bool AnalyticsSdk::ReportUncaughtExceptionsAsFatal() const {
  return m_crash.ReportUncaughtExceptionsAsFatal();
}

void AnalyticsSdk::SetCustomKey(std::string_view key, std::string_view value) {
  m_crash.SetCustomKey(key, value);
}

void AnalyticsSdk::SetEventListener(std::function<void(const LoggedEvent&)> listener) {
  m_log.SetListener(std::move(listener));
}

}  // namespace fs::analytics
