/*
 * Checks an analytics SDK that resolves its dependencies asynchronously, records named events in
 * memory and in a JSON-lines file, and holds bounded crash keys. A dependency check completes
 * either on another thread or inside the Update whose time reaches the delay, and the default app
 * turns valid once a check ends as available. Events must pass the collection switch before they
 * reach the listener, the memory list and the file; RecordedEvents reads them back newest first.
 * Several tests reopen the file with a second SDK or parse it with ReadLines, so they judge what
 * is really on disk.
 */
#include "platform/analytics_sdk/analytics_sdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

namespace fs::analytics {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Gives a test its own folder path, made unique by process id and test name so that parallel runs
// do not collide. It deletes leftovers before and after but does not create the folder, so whoever
// writes there has to. Construct it inside a running test: outside one there is no test info to
// take the name from.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_path = std::filesystem::temp_directory_path() /
             ("fs_analytics_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::remove_all(m_path);
  }
  ~TempDir() { std::filesystem::remove_all(m_path); }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Parses strictly: a broken line throws and so fails the test. A missing file gives an empty list.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

// Built by appending: GCC 12's -Wrestrict misfires on `"k" + std::to_string(i)`.
std::string Numbered(std::string prefix, size_t i) {
  prefix += std::to_string(i);
  return prefix;
}

TEST(DependencyCheck, CompletesOnAnotherThreadWithTheConfiguredStatus) {
  for (DependencyStatus configured :
       {DependencyStatus::Available, DependencyStatus::UnavailableMissing,
        DependencyStatus::UnavailableUpdateRequired}) {
    SCOPED_TRACE(std::string(DependencyStatusName(configured)));
    AnalyticsSdk sdk({.dependencyResult = configured, .dependencyDelay = 20ms,
                      .collectionEnabled = false});
    EXPECT_FALSE(sdk.DefaultApp());

    struct Seen {
      DependencyStatus status;
      std::thread::id thread;
      bool appValid;
    };
    std::promise<Seen> done;
    sdk.CheckAndFixDependenciesAsync([&](DependencyStatus status) {
      // What the game does from the completion, on this thread.
      const App app = sdk.DefaultApp();
      if (status == DependencyStatus::Available) {
        sdk.SetAnalyticsCollectionEnabled(true);
        sdk.SetReportUncaughtExceptionsAsFatal(true);
      }
      done.set_value({status, std::this_thread::get_id(), app.valid});
    });
    auto future = done.get_future();
    // The ten seconds only bound a hang, as the configured delay is 20 ms. The promise also
    // carries Seen across the threads, so it needs no lock.
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    const Seen seen = future.get();
    EXPECT_EQ(seen.status, configured);
    EXPECT_NE(seen.thread, std::this_thread::get_id());
    const bool available = configured == DependencyStatus::Available;
    EXPECT_EQ(seen.appValid, available);
    EXPECT_EQ(sdk.DefaultApp().valid, available);
    EXPECT_EQ(sdk.IsAnalyticsCollectionEnabled(), available);
    EXPECT_EQ(sdk.ReportUncaughtExceptionsAsFatal(), available);
  }
}

TEST(DependencyCheck, DestroyingTheSdkCancelsAPendingCheck) {
  std::atomic<bool> called{false};
  {
    AnalyticsSdk sdk({.dependencyDelay = 20s});
    sdk.CheckAndFixDependenciesAsync([&](DependencyStatus) { called = true; });
  }
  // Had the destructor waited the delay out, the completion would have run.
  EXPECT_FALSE(called);
}

TEST(DependencyCheck, OnUpdateCompletesInsideTheUpdateThatReachesTheDelay) {
  // The clock handed to Update decides, never the wall clock: sleeping
  // between updates changes nothing.
  double clock = 2.0;
  AnalyticsSdk sdk({.realClock = [&] { return clock; },
                    .dependencyDelay = 50ms,
                    .completionDelivery = CompletionDelivery::OnUpdate,
                    .collectionEnabled = false});
  std::vector<std::string> calls;
  std::thread::id completedOn;
  sdk.CheckAndFixDependenciesAsync([&](DependencyStatus status) {
    calls.push_back("first " + std::string(DependencyStatusName(status)));
    completedOn = std::this_thread::get_id();
    // A check started from a completion waits for a later Update.
    sdk.CheckAndFixDependenciesAsync([&](DependencyStatus) { calls.push_back("second"); });
  });
  std::this_thread::sleep_for(80ms);
  // Real time has now passed the 50 ms delay, yet this hands in about 2.033, and a check begun at
  // 2.0 is due at 2.05.
  sdk.Update(2.0 + 3.0 / 60.0 - 1.0 / 60.0);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(sdk.LastCheckStatus());
  EXPECT_FALSE(sdk.DefaultApp());
  // Three steps of 1/60 s fall a hair short of 0.05 in floating point.
  double t = 2.0;
  for (int i = 0; i < 3; ++i) t += 1.0 / 60.0;
  // The clock moves before Update so that both sources of time agree on t when the nested check
  // starts; that check is then due at t + 0.05.
  clock = t;
  sdk.Update(t);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(completedOn, std::this_thread::get_id());
  EXPECT_TRUE(sdk.DefaultApp());
  sdk.Update(t);
  EXPECT_EQ(calls.size(), 1u) << "the second check started at " << t << " and is not due yet";
  sdk.Update(t + 0.05);
  EXPECT_EQ(calls, (std::vector<std::string>{"first " + std::string(DependencyStatusName(DependencyStatus::Available)),
                                             "second"}));
}

TEST(DependencyCheck, OnUpdateChecksThatNeverCameDueNeverComplete) {
  bool called = false;
  {
    AnalyticsSdk sdk({.dependencyDelay = 1s, .completionDelivery = CompletionDelivery::OnUpdate});
    sdk.CheckAndFixDependenciesAsync([&](DependencyStatus) { called = true; });
    sdk.Update(0.5);
  }
  EXPECT_FALSE(called);
}

TEST(EventLog, EventsAreAppendedAsJsonLinesThatReadBack) {
  TempDir dir;
  const auto file = dir.Path() / "saves" / "analytics.jsonl";
  double clock = 1.5;
  // The names cover quotes, backslashes, a line break, a control character and two-byte UTF-8. An
  // unescaped line break would split one record into two lines.
  const std::vector<std::string> names = {
      "startmode01level03",
      "say \"hi\" \\ back\\",
      "line\nbreak\ttab\x01",
      "caf\xc3\xa9",
  };
  {
    AnalyticsSdk sdk({.eventsFile = file, .realClock = [&] { return clock; }, .collectionEnabled = true});
    // TempDir leaves its folder uncreated, so a good status here also shows that the SDK made the
    // missing folders.
    ASSERT_TRUE(sdk.FileStatus().ok) << sdk.FileStatus().error;
    for (const std::string& name : names) {
      sdk.LogEvent(name);
      clock += 0.25;
    }
    sdk.LogEvent("explicit", 42.0);
  }
  // A later run appends to the same file.
  {
    AnalyticsSdk sdk({.eventsFile = file, .collectionEnabled = true});
    sdk.LogEvent("second_run", 7.0);
  }
  const auto lines = ReadLines(file);
  // Four names, the explicit event and the second run's event make six lines, so reopening the
  // file kept what the first run wrote.
  ASSERT_EQ(lines.size(), names.size() + 2);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(lines[i].at("event"), names[i]);
    // The clock gains 0.25 after each event, giving 1.5, 1.75, 2.0 and 2.25.
    EXPECT_DOUBLE_EQ(lines[i].at("t").get<double>(), 1.5 + 0.25 * static_cast<double>(i));
  }
  EXPECT_EQ(lines[4].at("event"), "explicit");
  EXPECT_DOUBLE_EQ(lines[4].at("t").get<double>(), 42.0);
  EXPECT_EQ(lines[5].at("event"), "second_run");
}

TEST(EventLog, InvalidUtf8IsReplacedNotThrown) {
  const std::string line = EventLog::ToJsonLine(0.0, "bad\xff" "byte");
  const auto parsed = nlohmann::json::parse(line);
  // The stray byte turns into U+FFFD, which is three bytes in UTF-8. The literals are split before
  // "byte" because a hex escape would take the b as a further digit.
  EXPECT_EQ(parsed.at("event"), "bad\xef\xbf\xbd" "byte");
}

TEST(EventLog, NothingIsRecordedWhileCollectionIsOff) {
  TempDir dir;
  const auto file = dir.Path() / "events.jsonl";
  // Off is the default: a game that never switches collection on records nothing.
  AnalyticsSdk sdk({.eventsFile = file, .realClock = [] { return 3.0; }});
  EXPECT_FALSE(sdk.IsAnalyticsCollectionEnabled());
  std::vector<std::string> heard;
  sdk.SetEventListener([&](const LoggedEvent& e) { heard.push_back(e.name); });
  sdk.LogEvent("screen_early", 1.0);
  sdk.LogEvent("screen_early_untimed");
  // Switching on does not bring back earlier events, and switching off does not remove recorded
  // ones.
  sdk.SetAnalyticsCollectionEnabled(true);
  sdk.LogEvent("screen_later", 2.0);
  sdk.SetAnalyticsCollectionEnabled(false);
  sdk.LogEvent("screen_withdrawn", 4.0);
  EXPECT_THAT(heard, ElementsAre("screen_later"));
  ASSERT_EQ(sdk.Events().size(), 1u);
  EXPECT_EQ(sdk.Events()[0].name, "screen_later");
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].at("event"), "screen_later");
}

TEST(EventLog, UnopenableFileLeavesTheLogInMemory) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path());
  // A plain file stands where the log's parent folder should be, so the folder cannot be made and
  // opening the log has to fail.
  const auto blocker = dir.Path() / "not_a_folder";
  std::ofstream(blocker) << "x";
  AnalyticsSdk sdk({.eventsFile = blocker / "events.jsonl", .collectionEnabled = true});
  EXPECT_FALSE(sdk.FileStatus().ok);
  EXPECT_THAT(sdk.FileStatus().error, ::testing::HasSubstr("not_a_folder"));
  sdk.LogEvent("kept", 1.0);
  ASSERT_EQ(sdk.Events().size(), 1u);
  EXPECT_EQ(sdk.Events()[0].name, "kept");
}

TEST(EventLog, MemoryKeepsOnlyTheMostRecentEvents) {
  AnalyticsSdk sdk({.collectionEnabled = true, .memoryLimit = 3});
  // With a limit of 3, the fourth event pushes out e0 and the fifth e1.
  for (int i = 0; i < 5; ++i) sdk.LogEvent(Numbered("e", i), i);
  std::vector<std::string> kept;
  for (const auto& e : sdk.Events()) kept.push_back(e.name);
  EXPECT_THAT(kept, ElementsAre("e2", "e3", "e4"));
}

std::vector<std::string> NamesOf(const std::vector<LoggedEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.name);
  return out;
}

TEST(EventLog, RecordedEventsReadBackNewestFirstAcrossRunsAndClearEmptiesTheFile) {
  TempDir dir;
  const auto file = dir.Path() / "analytics.jsonl";
  {
    AnalyticsSdk sdk({.eventsFile = file, .collectionEnabled = true});
    for (int i = 0; i < 4; ++i) sdk.LogEvent(Numbered("old", i), i);
  }
  // A torn last line of a run that died mid-write, and a stranger's line.
  std::ofstream(file, std::ios::app) << "{\"t\":1,\"event\":\"torn\n[1,2]\n{\"t\":2}\n";
  AnalyticsSdk sdk({.eventsFile = file, .collectionEnabled = true});
  sdk.LogEvent("new", 9.0);
  // The three damaged or foreign lines lie between old3 and new in the file: an unclosed object,
  // an array, and an object without an event name. The reader skips them, and they do not use up
  // the limit of 3.
  EXPECT_THAT(NamesOf(sdk.RecordedEvents(3)), ElementsAre("new", "old3", "old2"));
  EXPECT_THAT(NamesOf(sdk.RecordedEvents(100)), ElementsAre("new", "old3", "old2", "old1", "old0"));
  EXPECT_DOUBLE_EQ(sdk.RecordedEvents(1).at(0).t, 9.0);

  ASSERT_TRUE(sdk.ClearRecordedEvents()) << sdk.FileStatus().error;
  // The file is emptied, not removed, and the same SDK goes on writing to it below.
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  EXPECT_TRUE(sdk.RecordedEvents(10).empty());
  EXPECT_TRUE(sdk.Events().empty());
  sdk.LogEvent("after_clear", 10.0);
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].at("event"), "after_clear");
}

TEST(EventLog, ALongFileIsReadFromItsEndOnly) {
  TempDir dir;
  const auto file = dir.Path() / "analytics.jsonl";
  AnalyticsSdk sdk({.eventsFile = file, .collectionEnabled = true, .memoryLimit = 0});
  size_t i = 0;
  while (std::filesystem::file_size(file) < EventLog::kTailBytes * 2) sdk.LogEvent(Numbered("e", i++), 0.5);
  // The file is about two tails long and later names are no shorter than earlier ones, so the last
  // tail can hold only about half of the i events.
  const auto newest = sdk.RecordedEvents(1000000);
  ASSERT_FALSE(newest.empty());
  EXPECT_EQ(newest.front().name, Numbered("e", i - 1));
  // Only whole lines from the last part of the file, in order.
  EXPECT_LT(newest.size(), i / 2 + 1);
  // Counting down without a gap shows that no whole line inside the tail was lost and that a line
  // cut by its start was not returned.
  for (size_t k = 0; k < newest.size(); ++k) EXPECT_EQ(newest[k].name, Numbered("e", i - 1 - k));
}

TEST(EventLog, WithoutAFileTheEventsInMemoryAreTheRecord) {
  AnalyticsSdk sdk({.collectionEnabled = true});
  for (int i = 0; i < 3; ++i) sdk.LogEvent(Numbered("m", i), i);
  EXPECT_THAT(NamesOf(sdk.RecordedEvents(2)), ElementsAre("m2", "m1"));
  EXPECT_TRUE(sdk.ClearRecordedEvents());
  EXPECT_TRUE(sdk.RecordedEvents(10).empty());
}

TEST(CrashReporter, KeysAreBoundedInCountAndLength) {
  CrashReporter crash;
  // Fills the table to its limit with distinct keys, so the next new key has to be refused; no old
  // key makes room for it.
  for (size_t i = 0; i < CrashReporter::kMaxKeys; ++i) {
    crash.SetCustomKey(Numbered("k", i), "v");
  }
  crash.SetCustomKey("one_too_many", "v");
  EXPECT_FALSE(crash.CustomKey("one_too_many"));
  // An existing key still takes new values when the table is full.
  crash.SetCustomKey("k0", "updated");
  EXPECT_EQ(crash.CustomKey("k0"), "updated");
  EXPECT_EQ(crash.CustomKeys().size(), CrashReporter::kMaxKeys);

  // A long value is cut, and not inside a two-byte character straddling the limit.
  std::string value(CrashReporter::kMaxValueBytes - 1, 'a');
  // The run of a's leaves one byte of room, but the next character needs two. Cutting at the limit
  // would keep half of it, so the cut falls one byte earlier.
  value += "\xc3\xa9tail";
  crash.SetCustomKey("k1", value);
  EXPECT_EQ(crash.CustomKey("k1"), std::string(CrashReporter::kMaxValueBytes - 1, 'a'));
}

}  // namespace
}  // namespace fs::analytics
