#pragma once
// AnalyticsManager: the one persistent wrapper of the analytics and
// crash-reporting SDK (the engine's fs::analytics::AnalyticsSdk service).
// Before its first frame it asks the SDK to check its dependencies. In the
// window that check completes on another thread, and headless runs take it
// from the frame loop; either way the completion only flips an atomic flag
// and stores the app handle under a lock, so the main thread never waits and
// screen and button events are dropped while the flag is still false.
// Every event is a bare name; level events carry mode and level in "00".

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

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

  bool IsReadyToUse() const { return m_state->ready.load(std::memory_order_acquire); }
  fs::analytics::App app() const;

 private:
  struct CheckState {
    std::atomic<bool> ready{false};
    mutable std::mutex mutex;
    fs::analytics::App app;
  };
  fs::analytics::AnalyticsSdk* Sdk() const;
  void Send(std::string_view name);
  void SendLevelEvent(std::string_view prefix, int modeno, int levelno);
  // Shared with the check's completion, which may outlive this manager.
  std::shared_ptr<CheckState> m_state = std::make_shared<CheckState>();
  bool m_isInstance = false;
};

// A number in decimal with at least two digits: 5 -> "05", 12 -> "12", 100 -> "100".
std::string FormatTwoDigits(int number);
