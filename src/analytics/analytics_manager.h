#pragma once
// AnalyticsManager: the one persistent wrapper of the analytics and
// crash-reporting SDK (the engine's fs::analytics::AnalyticsSdk service).
// Before its first frame it asks the SDK to check its dependencies. In the
// window that check completes on another thread, and headless runs take it
// from the frame loop; either way the completion only flips an atomic flag
// and stores the app handle under a lock, so the main thread never waits and
// screen and button events are dropped while the flag is still false.
// Every event is a bare name; level events carry mode and level in "00".
//
// Collection is on only while the player accepts the privacy terms, and
// crash reporting only while they do and the check has succeeded: the SDK
// starts with both off and drops what it is handed while collection is off,
// so nothing is recorded before consent or after it is withdrawn. With
// consent, level and reward events are recorded whether the check has
// completed or not, as a collecting SDK would. The manager reads the stored
// consent when it is created; the consent gate and the privacy settings
// tell it of every later change.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics_sdk/analytics_types.h"
#include "platform/engine/component.h"

namespace fs::analytics {
class AnalyticsSdk;
}

class AnalyticsManager : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "AnalyticsManager"; }

  // The live manager, made on demand on a new persistent object named
  // "AnalyticsManager" (its creation step runs at once).
  static AnalyticsManager* Instance();

  void Awake() override;
  void Start() override;

  void StartLevel(int modeno, int levelno);
  void CompleteLevel(int modeno, int levelno);
  void FailLevel(int modeno, int levelno);
  void RewardedAdWatchedFor(std::string_view rewardfor);
  void CurrentScreen(std::string_view screentext);
  void ButtonClicked(std::string_view buttonText);
  void CustomEvent(std::string_view Event);
  void SetCustomKey(std::string_view keyname, std::string_view keymessage);

  // The player's answer to the privacy terms, applied at once: collection
  // follows it, and crash reporting too once the check has succeeded.
  void SetPrivacyConsent(bool accepted);
  [[nodiscard]] bool HasPrivacyConsent() const;

  // What this device keeps of the events collected here, newest first, and
  // emptying it (false when the events file could not be emptied).
  [[nodiscard]] std::vector<fs::analytics::LoggedEvent> RecordedEvents(size_t maxCount) const;
  [[nodiscard]] bool ClearRecordedEvents();

  bool IsReadyToUse() const { return m_state->ready.load(std::memory_order_acquire); }
  fs::analytics::App app() const;

 private:
  struct CheckState {
    std::atomic<bool> ready{false};
    // Guards app and consented, and orders the switches the check's
    // completion and the main thread make, so a withdrawal is never undone
    // by a completion that read the consent before it.
    mutable std::mutex mutex;
    fs::analytics::App app;
    bool consented = false;
  };
  // Under state.mutex: collection on exactly while the player consents,
  // crash reporting while they do and the check has succeeded.
  static void ApplyCollection(CheckState& state, fs::analytics::AnalyticsSdk& sdk);
  fs::analytics::AnalyticsSdk* Sdk() const;
  void Send(std::string_view name);
  void SendLevelEvent(std::string_view prefix, int modeno, int levelno);
  // Shared with the check's completion, which may outlive this manager.
  std::shared_ptr<CheckState> m_state = std::make_shared<CheckState>();
  bool m_isInstance = false;
};

// A number in decimal with at least two digits: 5 -> "05", 12 -> "12", 100 -> "100".
std::string FormatTwoDigits(int number);
