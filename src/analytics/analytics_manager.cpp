/*
 * Passes game events to the analytics SDK and keeps its collection switches in step with the
 * player's consent. Awake applies the stored answer and Start launches the dependency check; the
 * check's completion and later consent changes meet in ApplyCollection, under the mutex of the
 * shared CheckState. Level, reward and custom events go straight to Send, while screen and button
 * events and custom keys first need the ready flag. When Sdk gives null, nothing is sent.
 */
#include "analytics/analytics_manager.h"

#include <cstdio>

#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "state/access_points.h"
#include "state/prefs_keys.h"

std::string FormatTwoDigits(int number) {
  char buf[16];
  // The longest int, -2147483648, takes 11 characters and the terminator, so 16 bytes hold every
  // value.
  std::snprintf(buf, sizeof buf, "%02d", number);
  return buf;
}

AnalyticsManager* AnalyticsManager::Instance() {
  return shared::PersistentInstance<AnalyticsManager>("AnalyticsManager");
}

void AnalyticsManager::Awake() {
  m_isInstance = shared::ClaimPersistent(*this);
  if (!m_isInstance) return;
  // At creation, so that not even an event sent in the same frame slips past
  // the player's answer. Only "Yes" counts as accepted, as at the consent gate.
  SetPrivacyConsent(GetEngine().Prefs().GetString(prefs::kIsPrivacyAccepted) == prefs::kYes);
}

fs::analytics::AnalyticsSdk* AnalyticsManager::Sdk() const {
  return IsAlive() ? GetEngine().Service<fs::analytics::AnalyticsSdk>() : nullptr;
}

void AnalyticsManager::Start() {
  fs::analytics::AnalyticsSdk* sdk = Sdk();
  if (!sdk) return;
  // The callback holds the shared state instead of this, so a check that ends after the manager is
  // gone still has a live mutex and flag to write to.
  std::shared_ptr<CheckState> state = m_state;
  sdk->CheckAndFixDependenciesAsync([state, sdk](fs::analytics::DependencyStatus status) {
    // May run on the check's own thread. A failed check leaves the flag
    // false for the rest of the run; there is no second check.
    if (status != fs::analytics::DependencyStatus::Available) return;
    std::lock_guard lock(state->mutex);
    state->app = sdk->DefaultApp();
    // Set before ApplyCollection, which reads it: the other way round, crash reporting would stay
    // off for a consenting player until the next SetPrivacyConsent.
    state->ready.store(true, std::memory_order_release);
    ApplyCollection(*state, *sdk);
  });
}

// Takes no lock itself, since both callers already hold the non-recursive mutex. With consent
// given but the check still running, collection goes on and crash reporting stays off.
void AnalyticsManager::ApplyCollection(CheckState& state, fs::analytics::AnalyticsSdk& sdk) {
  sdk.SetAnalyticsCollectionEnabled(state.consented);
  sdk.SetReportUncaughtExceptionsAsFatal(state.consented && state.ready.load(std::memory_order_acquire));
}

void AnalyticsManager::SetPrivacyConsent(bool accepted) {
  std::lock_guard lock(m_state->mutex);
  m_state->consented = accepted;
  if (fs::analytics::AnalyticsSdk* sdk = Sdk()) ApplyCollection(*m_state, *sdk);
}

bool AnalyticsManager::HasPrivacyConsent() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->consented;
}

std::vector<fs::analytics::LoggedEvent> AnalyticsManager::RecordedEvents(size_t maxCount) const {
  const fs::analytics::AnalyticsSdk* sdk = Sdk();
  return sdk ? sdk->RecordedEvents(maxCount) : std::vector<fs::analytics::LoggedEvent>{};
}

bool AnalyticsManager::ClearRecordedEvents() {
  fs::analytics::AnalyticsSdk* sdk = Sdk();
  // Having no SDK counts as success.
  return !sdk || sdk->ClearRecordedEvents();
}

fs::analytics::App AnalyticsManager::app() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->app;
}

void AnalyticsManager::Send(std::string_view name) {
  if (fs::analytics::AnalyticsSdk* sdk = Sdk()) sdk->LogEvent(name);
}

void AnalyticsManager::SendLevelEvent(std::string_view prefix, int modeno, int levelno) {
  // Prefix "startmode" with mode 1 and level 5 gives "startmode01level05".
  std::string name = std::string(prefix) + FormatTwoDigits(modeno) + "level" + FormatTwoDigits(levelno);
  if (IsAlive()) GetEngine().Log(name);
  Send(name);
}

void AnalyticsManager::StartLevel(int modeno, int levelno) { SendLevelEvent("startmode", modeno, levelno); }
void AnalyticsManager::CompleteLevel(int modeno, int levelno) { SendLevelEvent("completemode", modeno, levelno); }
void AnalyticsManager::FailLevel(int modeno, int levelno) { SendLevelEvent("failmode", modeno, levelno); }

void AnalyticsManager::RewardedAdWatchedFor(std::string_view rewardfor) {
  Send("rewarded_for_" + std::string(rewardfor));
}

void AnalyticsManager::CurrentScreen(std::string_view screentext) {
  if (!IsReadyToUse()) return;
  std::string name = "screen_" + std::string(screentext);
  if (IsAlive()) GetEngine().Log(name);
  Send(name);
}

void AnalyticsManager::ButtonClicked(std::string_view buttonText) {
  if (!IsReadyToUse()) return;
  Send("button_click_" + std::string(buttonText));
}

void AnalyticsManager::CustomEvent(std::string_view Event) { Send(Event); }

void AnalyticsManager::SetCustomKey(std::string_view keyname, std::string_view keymessage) {
  // A crash report's keys are collected data too.
  if (!IsReadyToUse() || !HasPrivacyConsent()) return;
  if (fs::analytics::AnalyticsSdk* sdk = Sdk()) sdk->SetCustomKey(keyname, keymessage);
}
