#pragma once
// Helpers for tests that read what the analytics wrapper sent.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "analytics/analytics_manager.h"
#include "platform/analytics_sdk/analytics_sdk.h"
#include "support/engine_fixture.h"

namespace fs::testing {

// The SDK's dependency check completes on its own thread: step frames (with
// short real pauses) until the manager is ready, a few seconds at most.
inline void WaitForAnalyticsReady(EngineFixture& f, AnalyticsManager* manager) {
  for (int i = 0; i < 400 && !manager->IsReadyToUse(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    f.Step();
  }
}

// The names of every event the SDK received, in order.
inline std::vector<std::string> EventNames(const analytics::AnalyticsSdk& sdk) {
  std::vector<std::string> out;
  for (const auto& e : sdk.Events()) out.push_back(e.name);
  return out;
}

}  // namespace fs::testing
