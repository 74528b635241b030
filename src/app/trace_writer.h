#pragma once
// The trace of a headless run: JSON Lines, one object per event, each with
// "t" (real seconds), "g" (game seconds), "f" (frame), "kind" and "name", and
// "value" where one belongs. The writer is an engine observer (scenes, shown
// and hidden objects, time scale, log, sounds) and also listens to the prefs
// store, the ads SDK, the analytics SDK and the application's URL opener.
// Every line is flushed as it is written, so a killed run keeps its trace.
//
// Owned by the headless runner. Everything it watches must outlive it; its
// destructor detaches from all of them. Main thread only.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/engine.h"

namespace fs {
class PrefsStore;
namespace ads {
class AdsSdk;
}
namespace analytics {
class AnalyticsSdk;
}
}  // namespace fs

namespace fs::app {

using TraceValue = std::variant<std::monostate, int64_t, double, std::string>;

struct TraceEvent {
  double t = 0;
  double g = 0;
  uint64_t f = 0;
  std::string kind;
  std::string name;
  TraceValue value;
};

class TraceWriter final : public EngineObserver {
 public:
  explicit TraceWriter(Engine& engine);
  ~TraceWriter() override;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Where lines go: a file opened for writing (truncated), "-" for standard
  // output. Without an output the events are still seen by sinks and until.
  [[nodiscard]] bool OpenOutput(const std::string& path, std::string& error);

  void WatchPrefs(PrefsStore& prefs);
  void WatchAds(ads::AdsSdk& sdk);
  void WatchAnalytics(analytics::AnalyticsSdk& sdk);
  // Replaces the application's URL opener: addresses are traced and reported
  // as opened; nothing is opened.
  void WatchUrls(Application& application);

  // Which objects' show and hide are traced (default: every named object;
  // never while a scene is being built).
  void SetObjectFilter(std::function<bool(SceneObject)> filter) { m_filter = std::move(filter); }
  // Hears every event after it is written (the demo's readable account). A
  // sink must not emit.
  void AddSink(std::function<void(const TraceEvent&)> sink) { m_sinks.push_back(std::move(sink)); }

  void Emit(std::string_view kind, std::string_view name, TraceValue value = {});

  // Events since the last ClearRecent, for `until`; valid until the next Emit.
  [[nodiscard]] std::span<const TraceEvent> Recent() const { return {m_recent.data(), m_recentCount}; }
  void ClearRecent() { m_recentCount = 0; }
  [[nodiscard]] uint64_t EventCount() const { return m_count; }
  // False once a line could not be written in full.
  [[nodiscard]] bool OutputOk() const { return m_outputOk; }

  // The event's line without its newline, appended to `out`.
  static void AppendJsonLine(const TraceEvent& event, std::string& out);
  [[nodiscard]] static std::string ToJsonLine(const TraceEvent& event);
  // Shortest decimal text for a number ("0", "0.5", "1").
  [[nodiscard]] static std::string FormatNumber(double value);

  // EngineObserver
  void OnSceneLoaded(int buildIndex, std::string_view name) override;
  void OnActiveChanged(SceneObject object, bool active) override;
  void OnTimeScaleChanged(double scale) override;
  void OnLog(std::string_view message) override;
  void OnSound(std::string_view clipName) override;

 private:
  Engine& m_engine;
  std::FILE* m_out = nullptr;
  bool m_ownsOut = false;
  bool m_outputOk = true;
  uint64_t m_count = 0;
  std::vector<TraceEvent> m_recent;  // the first m_recentCount are live
  size_t m_recentCount = 0;
  std::string m_line;
  std::function<bool(SceneObject)> m_filter;
  std::vector<std::function<void(const TraceEvent&)>> m_sinks;
  PrefsStore* m_prefs = nullptr;
  ads::AdsSdk* m_ads = nullptr;
  analytics::AnalyticsSdk* m_analytics = nullptr;
  Application* m_application = nullptr;
  std::function<bool(std::string_view)> m_previousOpener;
};

}  // namespace fs::app
