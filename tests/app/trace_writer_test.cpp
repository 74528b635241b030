#include "app/trace_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/ads_sdk/ads_sdk.h"
#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/engine/audio_source.h"
#include "platform/prefs/memory_prefs_store.h"
#include "support/engine_fixture.h"

namespace {

using nlohmann::json;

std::vector<json> ReadLines(const std::filesystem::path& path) {
  std::vector<json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    json j = json::parse(line, nullptr, /*allow_exceptions=*/false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    out.push_back(j);
  }
  return out;
}

struct TraceFile {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("fs_trace_" + std::to_string(::getpid()) + ".jsonl");
  ~TraceFile() { std::filesystem::remove(path); }
};

TEST(TraceWriter, EveryHookWritesOneJsonLineWithTimeFrameKindAndName) {
  TraceFile file;
  fs::MemoryPrefsStore prefs;
  fs::ads::AdsSdk ads;
  fs::analytics::AnalyticsSdk analytics{{.collectionEnabled = true}};
  {
    fs::testing::EngineFixture f;
    fs::Engine& e = f.engine();
    fs::app::TraceWriter trace(e);
    std::string error;
    ASSERT_TRUE(trace.OpenOutput(file.path.string(), error)) << error;
    trace.WatchPrefs(prefs);
    trace.WatchAds(ads);
    trace.WatchAnalytics(analytics);
    trace.WatchUrls(e.GetApplication());

    e.RegisterScene(2, "PlayScene", [](fs::Engine& en) { en.CreateObject("CompleteP"); });
    f.Step(3);
    e.LoadSceneNow(2);
    e.Find("CompleteP").SetActive(false);
    e.FindIncludingHidden("CompleteP").SetActive(true);
    e.CreateObject("").SetActive(false);  // unnamed: not traced
    e.SetTimeScale(0.5);
    e.Log("hello");
    fs::SceneObject speaker = e.CreateObject("Speaker");
    fs::AudioSource* source = speaker.AddComponent<fs::AudioSource>();
    source->PlayOneShot(std::make_shared<fs::AudioClipAsset>(fs::AudioClipAsset{"VX_Horn", "horn", 0.5f}));
    prefs.SetInt("Coins", 700);
    prefs.SetString("IsAdRemoved", "No");
    analytics.LogEvent("screen_menu");
    e.GetApplication().OpenURL("https://example.org/privacy");
    ads.Load(fs::ads::AdFormat::Interstitial, "unit", {}, [](auto, auto) {});
    trace.Emit("summary", "end", int64_t(0));
    EXPECT_TRUE(trace.OutputOk());
    EXPECT_EQ(trace.EventCount(), 12u);
  }
  // Detached when the writer went: later writes reach no dead listener.
  prefs.SetInt("Coins", 1);
  analytics.LogEvent("late");

  std::vector<json> lines = ReadLines(file.path);
  std::vector<std::pair<std::string, std::string>> seen;
  for (const json& j : lines) {
    for (const char* field : {"t", "g", "f", "kind", "name"}) EXPECT_TRUE(j.contains(field)) << j.dump();
    seen.emplace_back(j["kind"], j["name"]);
  }
  const std::vector<std::pair<std::string, std::string>> expected{
      {"scene", "PlayScene"},   {"hide", "CompleteP"},           {"show", "CompleteP"},
      {"timescale", "0.5"},     {"log", "hello"},                {"sound", "VX_Horn"},
      {"prefs", "Coins"},       {"prefs", "IsAdRemoved"},        {"analytics", "screen_menu"},
      {"url", "https://example.org/privacy"}, {"ad", "interstitial.load"}, {"summary", "end"},
  };
  // The list is the whole file, in order.
  ASSERT_EQ(seen.size(), expected.size());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(lines[0]["value"], 2);
  EXPECT_EQ(lines[0]["f"], 4);
  EXPECT_NEAR(lines[0]["t"].get<double>(), 3.0 / 60.0, 1e-6);
  EXPECT_EQ(lines[3]["value"], 0.5);
  EXPECT_EQ(lines[6]["value"], "700");
  EXPECT_EQ(lines[7]["value"], "No");
  EXPECT_FALSE(lines[1].contains("value"));
  EXPECT_EQ(lines.back()["kind"], "summary");
}

TEST(TraceWriter, TheFilterChoosesWhichObjectsAreTracedAndBadBytesNeverThrow) {
  fs::testing::EngineFixture f;
  fs::app::TraceWriter trace(f.engine());
  std::vector<std::string> names;
  trace.AddSink([&](const fs::app::TraceEvent& ev) { names.push_back(ev.kind + ":" + ev.name); });
  trace.SetObjectFilter([](fs::SceneObject o) { return o.Name().ends_with("P"); });
  f.engine().CreateObject("PauseP").SetActive(false);
  f.engine().CreateObject("Cone").SetActive(false);
  EXPECT_EQ(names, std::vector<std::string>{"hide:PauseP"});

  fs::app::TraceEvent odd{1, 1, 1, "log", std::string("bad \xff\xfe bytes"), std::string("\xc3")};
  json j = json::parse(fs::app::TraceWriter::ToJsonLine(odd));
  EXPECT_EQ(j["kind"], "log");
  EXPECT_NE(j["name"].get<std::string>().find("bytes"), std::string::npos);
}

TEST(TraceWriter, AnUnwritableTraceFileIsReported) {
  fs::testing::EngineFixture f;
  fs::app::TraceWriter trace(f.engine());
  std::string error;
  EXPECT_FALSE(trace.OpenOutput("/nonexistent/dir/trace.jsonl", error));
  EXPECT_EQ(error, "/nonexistent/dir/trace.jsonl: cannot open the trace file for writing");
}

}  // namespace
