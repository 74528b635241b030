#pragma once
// A manual real-time clock stepping the SDK frame by frame, and one log that
// holds both the SDK's listener steps and the game-side callbacks, so tests
// can assert the order the game would see.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads_sdk/ads_sdk.h"

namespace fs::ads::testing {

class AdsSdkTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit AdsSdkTest(AdsSdkSettings settings = {}) : sdk(settings) {
    sdk.SetEventListener([this](std::string_view step) { steps.emplace_back(step); });
  }

  void Frame() { sdk.Update(now); }

  // Advances real time by `seconds` in 60 Hz frames, updating every frame.
  void Run(double seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      now += kFrame;
      sdk.Update(now);
    }
  }

  // Loads a format and runs frames until the callback has fired.
  std::shared_ptr<FullScreenAd> LoadNow(AdFormat format, const std::string& unitId = "unit-1") {
    std::shared_ptr<FullScreenAd> loaded;
    bool done = false;
    sdk.Load(format, unitId, {}, [&](std::shared_ptr<FullScreenAd> ad, std::optional<LoadError>) {
      loaded = std::move(ad);
      done = true;
    });
    for (int i = 0; i < 600 && !done; ++i) Run(kFrame);
    EXPECT_TRUE(done) << "load never completed";
    return loaded;
  }

  // Hooks every event of an ad into `calls` under `name`.
  void Record(const std::shared_ptr<FullScreenAd>& ad, const std::string& name) {
    ad->OnAdFullScreenContentOpened = [this, name] { calls.push_back(name + " opened"); };
    ad->OnAdFullScreenContentClosed = [this, name] { calls.push_back(name + " closed"); };
    ad->OnAdFullScreenContentFailed = [this, name](const AdError& error) {
      calls.push_back(name + " failed");
      lastError = error;
    };
  }
  FullScreenAd::RewardCallback RecordReward(const std::string& name) {
    return [this, name](const Reward& reward) {
      calls.push_back(name + " reward " + reward.type);
    };
  }

  double now = 100.0;
  AdsSdk sdk;
  std::vector<std::string> steps;
  std::vector<std::string> calls;
  std::optional<AdError> lastError;
};

}  // namespace fs::ads::testing
