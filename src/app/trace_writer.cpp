/*
 * Turns engine callbacks and the watched services' listeners into trace events, all through Emit.
 * Emit stamps an event with the engine's current times and frame, keeps it in the recent list,
 * writes it as one JSON line if an output is open, then hands it to the sinks. The listeners
 * capture the writer itself, so they are taken off again when it is destroyed.
 */
#include "app/trace_writer.h"

#include <charconv>
#include <cmath>

#include "app/trace_json.h"
#include "platform/ads_sdk/ads_sdk.h"
#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/prefs/prefs_store.h"

namespace fs::app {

namespace {
// Microseconds are finer than any frame; fewer digits keep lines readable.
double RoundMicros(double seconds) { return std::round(seconds * 1e6) / 1e6; }
}  // namespace

TraceWriter::TraceWriter(Engine& engine) : m_engine(engine) {
  m_engine.AddObserver(this);
  // Room for the events of a busy frame, so the first ones grow nothing.
  m_recent.reserve(64);
  m_line.reserve(256);
}

TraceWriter::~TraceWriter() {
  m_engine.RemoveObserver(this);
  if (m_prefs) m_prefs->SetWriteListener({});
  if (m_ads) m_ads->SetEventListener({});
  if (m_analytics) m_analytics->SetEventListener({});
  // The opener installed by WatchUrls captures this writer, so the saved one has to go back before
  // the writer is gone.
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
  // The former file is closed only once the new one is open, so a failed open leaves the current
  // output in use.
  if (m_ownsOut) std::fclose(m_out);
  m_out = file;
  m_ownsOut = true;
  return true;
}

void TraceWriter::WatchPrefs(PrefsStore& prefs) {
  m_prefs = &prefs;
  prefs.SetWriteListener([this](std::string_view key, std::string_view value) {
    // The value is copied into a string and stays one in the JSON: a written 5 is traced as "5",
    // not as a number.
    Emit("prefs", key, std::string(value));
  });
}

void TraceWriter::WatchAds(ads::AdsSdk& sdk) {
  m_ads = &sdk;
  sdk.SetEventListener([this](std::string_view step) { Emit("ad", step); });
}

void TraceWriter::WatchAnalytics(analytics::AnalyticsSdk& sdk) {
  m_analytics = &sdk;
  sdk.SetEventListener([this](const analytics::LoggedEvent& e) { Emit("analytics", e.name); });
}

void TraceWriter::WatchUrls(Application& application) {
  m_application = &application;
  // Kept for the destructor to put back. A second call would save the writer's own lambda here and
  // lose the real opener.
  m_previousOpener = std::move(application.urlOpener);
  application.urlOpener = [this](std::string_view url) {
    Emit("url", url);
    return true;
  };
}

void TraceWriter::Emit(std::string_view kind, std::string_view name, TraceValue value) {
  const Time& time = m_engine.GetTime();
  // Slots of events already taken by `until` are written over in place, so
  // their strings keep their buffers: a steady run allocates nothing here.
  if (m_recentCount == m_recent.size()) m_recent.emplace_back();
  TraceEvent& event = m_recent[m_recentCount++];
  event.t = time.RealTime();
  event.g = time.GameTime();
  event.f = time.FrameCount();
  event.kind.assign(kind);
  event.name.assign(name);
  event.value = std::move(value);
  ++m_count;
  if (m_out) {
    m_line.clear();
    AppendJsonLine(event, m_line);
    m_line += '\n';
    // fwrite may only fill the stream's buffer; the flush makes a full disk show up at this line.
    // The flag is not set back by later lines that succeed.
    if (std::fwrite(m_line.data(), 1, m_line.size(), m_out) != m_line.size() || std::fflush(m_out) != 0)
      m_outputOk = false;
  }
  // Sinks get a reference into m_recent. An Emit from inside a sink could grow that vector and
  // leave the reference dangling.
  for (auto& sink : m_sinks) sink(event);
}

void TraceWriter::AppendJsonLine(const TraceEvent& event, std::string& out) {
  using namespace trace_json;
  out += "{\"t\":";
  // Rounded in the text only, the event keeps full precision: 1.2345678 is written as 1.234568.
  AppendNumber(out, RoundMicros(event.t));
  out += ",\"g\":";
  AppendNumber(out, RoundMicros(event.g));
  out += ",\"f\":";
  AppendInteger(out, event.f);
  out += ",\"kind\":";
  AppendString(out, event.kind);
  out += ",\"name\":";
  AppendString(out, event.name);
  // An event without a value matches none of the three branches, so its line has no "value" key at
  // all.
  if (auto* i = std::get_if<int64_t>(&event.value)) {
    out += ",\"value\":";
    AppendInteger(out, *i);
  } else if (auto* d = std::get_if<double>(&event.value)) {
    out += ",\"value\":";
    AppendNumber(out, *d);
  } else if (auto* text = std::get_if<std::string>(&event.value)) {
    out += ",\"value\":";
    AppendString(out, *text);
  }
  out += '}';
}

std::string TraceWriter::ToJsonLine(const TraceEvent& event) {
  std::string line;
  AppendJsonLine(event, line);
  return line;
}

std::string TraceWriter::FormatNumber(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "nan";
  return std::string(buf, end);
}

void TraceWriter::OnSceneLoaded(int buildIndex, std::string_view name) {
  Emit("scene", name, int64_t(buildIndex));
}

void TraceWriter::OnActiveChanged(SceneObject object, bool active) {
  // A scene builder sets up what starts hidden; the scene event stands for
  // that first state, so only changes after the build are traced.
  if (object.Name().empty() || m_engine.IsBuildingScene()) return;
  if (m_filter && !m_filter(object)) return;
  Emit(active ? "show" : "hide", object.Name());
}

// The scale is both name and value, in two spellings: 1 gives the name "1" but the value 1.0,
// since AppendNumber keeps ".0" on whole numbers.
void TraceWriter::OnTimeScaleChanged(double scale) { Emit("timescale", FormatNumber(scale), scale); }

void TraceWriter::OnLog(std::string_view message) { Emit("log", message); }

void TraceWriter::OnSound(std::string_view clipName) { Emit("sound", clipName); }

}  // namespace fs::app
