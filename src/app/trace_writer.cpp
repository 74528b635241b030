#include "app/trace_writer.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ads_sdk/ads_sdk.h"
#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/prefs/prefs_store.h"

namespace fs::app {

namespace {
// Microseconds are finer than any frame; fewer digits keep lines readable.
double RoundMicros(double seconds) { return std::round(seconds * 1e6) / 1e6; }
}  // namespace

TraceWriter::TraceWriter(Engine& engine) : m_engine(engine) { m_engine.AddObserver(this); }

TraceWriter::~TraceWriter() {
  m_engine.RemoveObserver(this);
  if (m_prefs) m_prefs->SetWriteListener({});
  if (m_ads) m_ads->SetEventListener({});
  if (m_analytics) m_analytics->SetEventListener({});
  if (m_application) m_application->urlOpener = std::move(m_previousOpener);
  if (m_out) std::fflush(m_out);
  if (m_ownsOut) std::fclose(m_out);
}

bool TraceWriter::OpenOutput(const std::string& path, std::string& error) {
  if (path == "-") {
    m_out = stdout;
    m_ownsOut = false;
    return true;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = path + ": cannot open the trace file for writing";
    return false;
  }
  if (m_ownsOut) std::fclose(m_out);
  m_out = file;
  m_ownsOut = true;
  return true;
}

void TraceWriter::WatchPrefs(PrefsStore& prefs) {
  m_prefs = &prefs;
  prefs.SetWriteListener([this](std::string_view key, std::string_view value) {
    Emit("prefs", std::string(key), std::string(value));
  });
}

void TraceWriter::WatchAds(ads::AdsSdk& sdk) {
  m_ads = &sdk;
  sdk.SetEventListener([this](std::string_view step) { Emit("ad", std::string(step)); });
}

void TraceWriter::WatchAnalytics(analytics::AnalyticsSdk& sdk) {
  m_analytics = &sdk;
  sdk.SetEventListener([this](const analytics::LoggedEvent& e) { Emit("analytics", e.name); });
}

void TraceWriter::WatchUrls(Application& application) {
  m_application = &application;
  m_previousOpener = std::move(application.urlOpener);
  application.urlOpener = [this](std::string_view url) {
    Emit("url", std::string(url));
    return true;
  };
}

void TraceWriter::Emit(std::string kind, std::string name, TraceValue value) {
  const Time& time = m_engine.GetTime();
  TraceEvent event{time.RealTime(), time.GameTime(), time.FrameCount(), std::move(kind), std::move(name),
                   std::move(value)};
  ++m_count;
  if (m_out) {
    std::string line = ToJsonLine(event);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), m_out) != line.size() || std::fflush(m_out) != 0)
      m_outputOk = false;
  }
  for (auto& sink : m_sinks) sink(event);
  m_recent.push_back(std::move(event));
}

std::string TraceWriter::ToJsonLine(const TraceEvent& event) {
  nlohmann::ordered_json j;
  j["t"] = RoundMicros(event.t);
  j["g"] = RoundMicros(event.g);
  j["f"] = event.f;
  j["kind"] = event.kind;
  j["name"] = event.name;
  if (auto* i = std::get_if<int64_t>(&event.value)) j["value"] = *i;
  if (auto* d = std::get_if<double>(&event.value)) j["value"] = std::isfinite(*d) ? nlohmann::ordered_json(*d) : nullptr;
  if (auto* s = std::get_if<std::string>(&event.value)) j["value"] = *s;
  // Names come from the game and from files: never let a stray byte throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string TraceWriter::FormatNumber(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "nan";
  return std::string(buf, end);
}

void TraceWriter::OnSceneLoaded(int buildIndex, std::string_view name) {
  Emit("scene", std::string(name), int64_t(buildIndex));
}

void TraceWriter::OnActiveChanged(SceneObject object, bool active) {
  // A scene builder sets up what starts hidden; the scene event stands for
  // that first state, so only changes after the build are traced.
  if (object.Name().empty() || m_engine.IsBuildingScene()) return;
  if (m_filter && !m_filter(object)) return;
  Emit(active ? "show" : "hide", std::string(object.Name()));
}

void TraceWriter::OnTimeScaleChanged(double scale) { Emit("timescale", FormatNumber(scale), scale); }

void TraceWriter::OnLog(std::string_view message) { Emit("log", std::string(message)); }

void TraceWriter::OnSound(std::string_view clipName) { Emit("sound", std::string(clipName)); }

}  // namespace fs::app
