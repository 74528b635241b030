/*
 * Checks trace output at two levels: the lines that a writer hooked to live services puts in a
 * file, and the exact bytes one event turns into. The first test drives an engine, prefs, ads,
 * analytics and the URL opener, then reads the file back once the writer is gone. The others use
 * an in-memory sink, compare ToJsonLine with a reference line built by the JSON library, or open
 * an impossible path. Whatever a writer listens to is declared before it and so outlives it.
 */
#include "app/trace_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/ads_sdk/ads_sdk.h"
#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/engine/audio_source.h"
#include "platform/prefs/memory_prefs_store.h"
#include "support/engine_fixture.h"

namespace {

using nlohmann::json;

// A file that cannot be opened yields an empty list, which the caller's size check then catches.
std::vector<json> ReadLines(const std::filesystem::path& path) {
  std::vector<json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // With exceptions off, a bad line becomes a discarded value, so the failure can print the
    // offending text and reading goes on.
    json j = json::parse(line, nullptr, /*allow_exceptions=*/false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    out.push_back(j);
  }
  return out;
}

// The process id in the name keeps test processes running side by side off each other's file.
// Removal sits in the destructor so that it also happens when an ASSERT leaves the test early.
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
    // The inner block ends the writer and then the engine, while prefs and analytics live on for
    // the late writes below.
    fs::testing::EngineFixture f;
    fs::Engine& e = f.engine();
    fs::app::TraceWriter trace(e);
    std::string error;
    ASSERT_TRUE(trace.OpenOutput(file.path.string(), error)) << error;
    trace.WatchPrefs(prefs);
    trace.WatchAds(ads);
    trace.WatchAnalytics(analytics);
    trace.WatchUrls(e.GetApplication());

    // Creating CompleteP inside the scene builder adds no "show" line; only the later SetActive
    // calls are expected in the trace.
    e.RegisterScene(2, "PlayScene", [](fs::Engine& en) { en.CreateObject("CompleteP"); });
    f.Step(3);
    e.LoadSceneNow(2);
    e.Find("CompleteP").SetActive(false);
    // The object was hidden one line earlier, so the lookup has to include hidden objects.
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
    // One scene, hide, show, time scale, log and sound, two prefs, then analytics, url, ad and
    // summary make 12. Creating the speaker adds nothing.
    EXPECT_EQ(trace.EventCount(), 12u);
  }
  // Detached when the writer went: later writes reach no dead listener.
  prefs.SetInt("Coins", 1);
  analytics.LogEvent("late");

  // Reading after the late writes means that a line added by either of them would break the size
  // check.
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
  // Three steps put the clock at 3/60 = 0.05 s, while the frame number already reads 4.
  EXPECT_EQ(lines[0]["f"], 4);
  EXPECT_NEAR(lines[0]["t"].get<double>(), 3.0 / 60.0, 1e-6);
  EXPECT_EQ(lines[3]["value"], 0.5);
  // Prefs values are traced as text, even those set as integers, unlike the numeric scene and time
  // scale values above.
  EXPECT_EQ(lines[6]["value"], "700");
  EXPECT_EQ(lines[7]["value"], "No");
  // An event without a value leaves the key out instead of writing null.
  EXPECT_FALSE(lines[1].contains("value"));
  EXPECT_EQ(lines.back()["kind"], "summary");
}

TEST(TraceWriter, TheFilterChoosesWhichObjectsAreTracedAndBadBytesNeverThrow) {
  fs::testing::EngineFixture f;
  fs::app::TraceWriter trace(f.engine());
  std::vector<std::string> names;
  // A sink receives events without any output file being opened.
  trace.AddSink([&](const fs::app::TraceEvent& ev) { names.push_back(ev.kind + ":" + ev.name); });
  trace.SetObjectFilter([](fs::SceneObject o) { return o.Name().ends_with("P"); });
  f.engine().CreateObject("PauseP").SetActive(false);
  f.engine().CreateObject("Cone").SetActive(false);
  EXPECT_EQ(names, std::vector<std::string>{"hide:PauseP"});

  // The bytes ff and fe never occur in UTF-8, and c3 is a lead byte whose continuation is cut off.
  fs::app::TraceEvent odd{1, 1, 1, "log", std::string("bad \xff\xfe bytes"), std::string("\xc3")};
  // This parse may throw, so a line that is not valid JSON fails the test here.
  json j = json::parse(fs::app::TraceWriter::ToJsonLine(odd));
  EXPECT_EQ(j["kind"], "log");
  EXPECT_NE(j["name"].get<std::string>().find("bytes"), std::string::npos);
}

// The line as the JSON library itself writes it, which older traces hold.
std::string LibraryLine(const fs::app::TraceEvent& event) {
  // Times are rounded to whole microseconds: 1/60 becomes 0.016667, and 5e-324 becomes 0.
  auto micros = [](double s) { return std::round(s * 1e6) / 1e6; };
  // The ordered type keeps insertion order, where the plain one sorts its keys; a byte comparison
  // needs the order t, g, f, kind, name, value.
  nlohmann::ordered_json j;
  j["t"] = micros(event.t);
  j["g"] = micros(event.g);
  j["f"] = event.f;
  j["kind"] = event.kind;
  j["name"] = event.name;
  if (auto* i = std::get_if<int64_t>(&event.value)) j["value"] = *i;
  if (auto* d = std::get_if<double>(&event.value)) j["value"] = std::isfinite(*d) ? nlohmann::ordered_json(*d) : nullptr;
  if (auto* s = std::get_if<std::string>(&event.value)) j["value"] = *s;
  // Indent -1 keeps everything on one line, non-ASCII characters stay as they are, and invalid
  // UTF-8 is replaced instead of throwing.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TEST(TraceWriter, LinesAreByteForByteWhatTheJsonLibraryWrites) {
  using fs::app::TraceEvent;
  using fs::app::TraceWriter;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Includes both zeros, the smallest positive double 5e-324 and the non-finite values, which JSON
  // cannot express and the reference writes as null.
  const double numbers[] = {0.0, -0.0, 1.0, 0.5, 1.0 / 60.0, 95.433333, 124.6, 1e-4, 1e-5, 1.5e-7, 123456789012345.0,
                            1e15, 1e16, 2.5e16, 1e300, -3.75, 5e-324, std::nan(""), kInf, -kInf};
  // The explicit length 10 keeps the text after the NUL. The malformed entries cover stray and
  // truncated sequences, overlong forms, a surrogate and a code point above U+10FFFF. "A" is a
  // separate literal because it would otherwise be read as part of the hex escape.
  const std::string texts[] = {"", "VX_sensorBeep", "quote \" and back\\slash", std::string("nul \0 byte", 10),
                               "\b\f\n\r\t\x01\x1f\x7f", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x8c",
                               "\xff", "\x80", "\xc3", "\xc3(", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                               "\xf0\x9f\x9a", "\xe2\x82" "A", "\xc0\xaf", "bad \xff\xfe bytes"};
  // ASSERT inside a lambda returns from the lambda only, so the loops carry on after a mismatch.
  auto check = [](const TraceEvent& e) {
    ASSERT_EQ(TraceWriter::ToJsonLine(e), LibraryLine(e)) << "name bytes: " << ::testing::PrintToString(e.name);
  };
  for (double n : numbers) {
    check({n, n, 7, "timescale", "x", n});
    // The range test keeps the cast defined: 95.433333 gives 95, while NaN, infinities, 1e300,
    // zero and negatives all use -42.
    check({n, 0, 0, "x", "y", int64_t(n > 0 && n < 1e18 ? n : -42)});
  }
  check({0, 0, std::numeric_limits<uint64_t>::max(), "k", "n", std::numeric_limits<int64_t>::min()});
  for (const std::string& text : texts) check({1, 1, 1, text, text, text});

  // And a sweep of random bytes (biased towards UTF-8's edges) and numbers.
  std::mt19937_64 random(20);
  const unsigned char edges[] = {0x00, 0x1f, 0x22, 0x5c, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1,
                                 0xc2, 0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff, 'a'};
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 12, ' ');
    // About half the bytes come from the edge list and the rest from all 256 values; the text is 0
    // to 11 bytes long.
    for (char& c : text) c = char(random() % 2 ? edges[random() % sizeof edges] : random() % 256);
    // Exponents run from -20 to 19. Dividing by 997 below gives most numbers long fractions, which
    // exercises the digit output.
    const double scale = std::pow(10.0, double(int(random() % 40) - 20));
    const double n = double(int64_t(random() % 2000001) - 1000000) / 997.0 * scale;
    check({std::abs(n), n, random(), "log", text, round % 2 ? fs::app::TraceValue(text) : fs::app::TraceValue(n)});
  }
}

TEST(TraceWriter, AnUnwritableTraceFileIsReported) {
  fs::testing::EngineFixture f;
  fs::app::TraceWriter trace(f.engine());
  std::string error;
  EXPECT_FALSE(trace.OpenOutput("/nonexistent/dir/trace.jsonl", error));
  EXPECT_EQ(error, "/nonexistent/dir/trace.jsonl: cannot open the trace file for writing");
}

}  // namespace
