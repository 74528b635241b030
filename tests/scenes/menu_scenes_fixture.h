#pragma once
// The first scene and the menu scene as the game builds them from the
// shipped data, on a manual-clock engine with an in-memory store, the
// stand-in ad SDK (always filling; the pretend viewer closes an ad after 5 s
// of real time) and the stand-in analytics SDK. The level scene is a stub:
// the tests stop at its load.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/analytics_manager.h"
#include "platform/ads_sdk/ads_sdk.h"
#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/ui_components.h"
#include "platform/net/url_opener.h"
#include "platform/prefs/memory_prefs_store.h"
#include "scenes/data_loader.h"
#include "scenes/first_scene.h"
#include "scenes/main_scene.h"
#include "support/analytics_support.h"
#include "support/engine_fixture.h"

namespace scenetest {

inline const scenes::GameData& ShippedData() {
  static const scenes::DataResult result = scenes::LoadGameData(std::filesystem::path(FS_SOURCE_DIR) / "assets");
  if (!result.Ok()) ADD_FAILURE() << result.error;
  static const scenes::GameData empty;
  return result.Ok() ? *result.data : empty;
}

inline fs::analytics::AnalyticsSettings QuickAnalytics() {
  fs::analytics::AnalyticsSettings s;
  s.dependencyDelay = std::chrono::milliseconds(0);
  // From the frame loop, as in headless runs: the check is done one frame
  // after it starts, on every run.
  s.completionDelivery = fs::analytics::CompletionDelivery::OnUpdate;
  return s;
}

// Services and their recordings outlive the engine: declared first.
struct Services {
  fs::MemoryPrefsStore prefs;
  fs::analytics::AnalyticsSdk analytics{QuickAnalytics()};
  fs::ads::AdsSdk ads;
  fs::RecordingUrlOpener opener;
};

struct MenuScenes : Services {
  fs::testing::EngineFixture f;
  fs::RecordingAudioOutput* audio = nullptr;

  MenuScenes() {
    auto out = std::make_unique<fs::RecordingAudioOutput>();
    audio = out.get();
    fs::Engine& e = f.engine();
    e.SetAudioOutput(std::move(out));
    e.SetPrefs(&prefs);
    e.SetService(&analytics);
    e.SetService(&ads);
    e.AddPoller([this] {
      ads.Update(f.engine().GetTime().RealTime());
      analytics.Update(f.engine().GetTime().RealTime());
    });
    e.GetApplication().forcedReachability = 1;
    e.GetApplication().urlOpener = [this](std::string_view url) { return opener.Open(url); };
    const scenes::GameData& data = ShippedData();
    e.RegisterScene(scenes::kFirstSceneIndex, std::string(scenes::kFirstSceneName),
                    [&data](fs::Engine& eng) { scenes::BuildFirstScene(eng, data); });
    e.RegisterScene(scenes::kMainSceneIndex, std::string(scenes::kMainSceneName),
                    [&data](fs::Engine& eng) { scenes::BuildMainScene(eng, data); });
    e.RegisterScene(2, "PlayScene", [](fs::Engine& eng) { eng.CreateObject("PlaySceneRoot"); });
  }

  fs::Engine& engine() { return f.engine(); }
  void SetOnline(bool online) { engine().GetApplication().forcedReachability = online ? 1 : 0; }

  // The shown object of that name (what a player could see and press).
  fs::SceneObject Shown(std::string_view name) { return engine().Find(name); }
  fs::SceneObject Any(std::string_view name) { return engine().FindIncludingHidden(name); }
  bool IsShown(std::string_view name) { return Any(name).ActiveInHierarchy(); }

  // Presses the shown button of that name; false when there is none or it
  // cannot be pressed now.
  bool Click(std::string_view name) {
    fs::SceneObject object = Shown(name);
    auto* button = object.GetComponent<fs::Button>();
    return button && button->Click();
  }

  // Runs frames until pred holds, at most maxSeconds of real time.
  template <class Pred>
  bool RunUntil(Pred pred, double maxSeconds) {
    const int frames = int(maxSeconds / f.FrameSeconds()) + 1;
    for (int i = 0; i < frames; ++i) {
      if (pred()) return true;
      f.Step();
    }
    return pred();
  }

  // Screen and button events need the analytics dependency check done.
  void WaitForAnalytics() { fs::testing::WaitForAnalyticsReady(f, AnalyticsManager::Instance()); }

  std::vector<std::string> Events() const { return fs::testing::EventNames(analytics); }

  // Every button under `root` (hidden ones too) that has no listener.
  std::vector<std::string> UnboundButtons(fs::SceneObject root) {
    std::vector<std::string> out;
    for (fs::Button* b : root.GetComponentsInChildren<fs::Button>(/*includeInactive=*/true))
      if (b->ListenerCount() == 0) out.emplace_back(b->Object().Name());
    return out;
  }
};

}  // namespace scenetest
