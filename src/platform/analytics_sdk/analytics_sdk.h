#pragma once
// Stand-in for a mobile analytics and crash-reporting SDK.
//
// Implements: the asynchronous dependency check (completing after a set
// delay with a set status, on another thread or from Update), the default
// app handle,
// switching collection on and off, logging events by name to memory, to a
// listener and to a JSON Lines file, and the crash reporter's fatal-exception
// setting and custom keys. Collection starts off and an event logged while it
// is off is dropped: nothing is kept, heard or written until the game, having
// the player's consent, switches it on. Does not implement: event parameters,
// user properties, batching or upload, sessions, or catching and reporting
// crashes.
//
// Owned by the engine as one of its services; the engine calls Update once a
// frame with its real clock.
// Threads: LogEvent, Events, RecordedEvents, ClearRecordedEvents,
// SetEventListener, FileStatus, Update and
// CheckAndFixDependenciesAsync belong to the main thread. With
// CompletionDelivery::OwnThread (the real SDK's way, kept by the window) the
// check's completion runs on the check's own thread, and the game calls
// DefaultApp, SetAnalyticsCollectionEnabled and SetReportUncaughtExceptionsAs-
// Fatal from it, so those (and the other crash-reporter calls) are safe from
// any thread: the check status and the collection flag are atomics, the crash
// reporter holds a mutex. With CompletionDelivery::OnUpdate (headless runs and
// tests) the completion runs inside Update, the delay measured on the clock
// Update is given, so a run on a simulated clock repeats exactly. The
// destructor stops pending checks (their completions never run) and joins
// their threads.

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics_sdk/analytics_types.h"
#include "platform/analytics_sdk/crash_reporter.h"
#include "platform/analytics_sdk/dependency_check.h"
#include "platform/analytics_sdk/event_log.h"

namespace fs::analytics {

struct AnalyticsSettings {
  // JSON Lines file the events are appended to; empty keeps them in memory.
  std::filesystem::path eventsFile;
  // Real seconds for events logged without a time; the engine passes its
  // real clock. Without one, such events carry t = 0.
  std::function<double()> realClock;
  DependencyStatus dependencyResult = DependencyStatus::Available;
  std::chrono::duration<double> dependencyDelay = std::chrono::milliseconds(50);
  CompletionDelivery completionDelivery = CompletionDelivery::OwnThread;
  // Off until the game switches it on, so nothing is recorded before the
  // player has agreed to it.
  bool collectionEnabled = false;
  size_t memoryLimit = 10000;
};

class AnalyticsSdk {
 public:
  explicit AnalyticsSdk(AnalyticsSettings settings = {});
  ~AnalyticsSdk();
  AnalyticsSdk(const AnalyticsSdk&) = delete;
  AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

  // Starts a check; onComplete runs after the delay, on another thread or
  // from Update as the settings' completionDelivery says.
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete);
  // Once a frame, with the engine's real (unscaled) clock: delivers the
  // checks that are due (CompletionDelivery::OnUpdate only).
  void Update(double realNowSeconds);
  [[nodiscard]] App DefaultApp() const;
  // Any thread. The outcome of the last check that completed, if one has.
  [[nodiscard]] std::optional<DependencyStatus> LastCheckStatus() const { return m_check.LastStatus(); }

  void SetAnalyticsCollectionEnabled(bool enabled);
  [[nodiscard]] bool IsAnalyticsCollectionEnabled() const;

  // Dropped while collection is off.
  void LogEvent(std::string_view name);
  void LogEvent(std::string_view name, double realNowSeconds);

  void SetReportUncaughtExceptionsAsFatal(bool value);
  [[nodiscard]] bool ReportUncaughtExceptionsAsFatal() const;
  void SetCustomKey(std::string_view key, std::string_view value);
  [[nodiscard]] const CrashReporter& Crash() const { return m_crash; }

  [[nodiscard]] const std::deque<LoggedEvent>& Events() const { return m_log.Events(); }
  // What this device keeps of the events logged here and in earlier runs,
  // newest first (see EventLog::Recorded), and emptying it.
  [[nodiscard]] std::vector<LoggedEvent> RecordedEvents(size_t maxCount) const { return m_log.Recorded(maxCount); }
  [[nodiscard]] bool ClearRecordedEvents() { return m_log.Clear(); }
  void SetEventListener(std::function<void(const LoggedEvent&)> listener);
  // Whether the events file opened and every write so far succeeded.
  [[nodiscard]] const LogFileStatus& FileStatus() const { return m_log.FileStatus(); }

 private:
  std::function<double()> m_clock;
  // The clock as the last Update saw it: the start of a check made when no
  // realClock was given.
  double m_updateSeconds = 0.0;
  std::atomic<bool> m_collectionEnabled;
  CrashReporter m_crash;
  EventLog m_log;
  // Last, so it is destroyed first: its threads are joined before anything
  // their completions may touch goes away.
  DependencyCheck m_check;
};

}  // namespace fs::analytics
