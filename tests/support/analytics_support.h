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

// Steps frames until the manager is ready. A check delivered from the SDK's
// Update is done within its delay; one on the SDK's own thread gets short
// real pauses between frames, ten seconds at most.
inline void WaitForAnalyticsReady(EngineFixture& f, AnalyticsManager* manager) {
  for (int i = 0; i < 5000 && !manager->IsReadyToUse(); ++i) {
    f.Step();
    if (!manager->IsReadyToUse()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The names of every event the SDK received, in order.
inline std::vector<std::string> EventNames(const analytics::AnalyticsSdk& sdk) {
  std::vector<std::string> out;
  for (const auto& e : sdk.Events()) out.push_back(e.name);
  return out;
}

}  // namespace fs::testing
