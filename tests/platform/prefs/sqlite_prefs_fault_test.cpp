// The writes of a whole city level, as the real game makes them, replayed on
// a store whose file system fails the Nth write or the Nth sync, for every N
// over the run, once or from then on (a full disk). After each run the file
// must open cleanly and every write must be in it or have been reported as
// not saved; a single failure must be carried by a later write.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fault_vfs.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "prefs_test_dir.h"

extern char** environ;

namespace fs {
namespace {

using ::testing::HasSubstr;
using Value = std::variant<int32_t, std::string>;

struct Op {
  std::string key;
  Value value;
  // The completion save flushes the store right after the level's keys.
  bool saveAfter = false;
};

// Runs the built game headless over the road of a city level and reads its
// prefs writes from the trace.
std::vector<Op> CityLevelWrites(const testing::TempDir& dir) {
  const std::string trace = dir.File("city.jsonl");
  std::vector<std::string> args{FARESTAGE_BIN, "--headless", "--script",
                                std::string(FS_SOURCE_DIR) + "/tests/e2e/city_road.scn", "--trace", trace};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the city road did not run to its end";

  std::vector<Op> ops;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_object() || e.value("kind", "") != "prefs") continue;
    Op op{e.value("name", ""), e.value("value", "")};
    // The trace writes integers in decimal; the game's texts are words.
    const std::string& text = std::get<std::string>(op.value);
    int32_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) op.value = number;
    op.saveAfter = op.key.ends_with("IsCompleted");
    ops.push_back(std::move(op));
  }
  return ops;
}

struct ReplayRun {
  bool opened = false;
  std::string openMessage;
  std::vector<std::string> reports;
  std::vector<std::string> unsavedAtClose;
};

ReplayRun Replay(const std::string& path, const std::vector<Op>& ops, const testing::FaultPlan& plan) {
  ReplayRun run;
  testing::ArmFaults(plan);
  {
    // Folding on the caller's thread keeps the count of operations the same
    // from run to run.
    SqlitePrefsStore::Options options;
    options.foldOnThread = false;
    SqlitePrefsStore::Result opened = SqlitePrefsStore::Open(path, options);
    run.opened = opened.Ok();
    run.openMessage = opened.message;
    if (opened.Ok()) {
      SqlitePrefsStore& store = *opened.store;
      store.SetErrorListener([&](std::string_view m) { run.reports.emplace_back(m); });
      for (const Op& op : ops) {
        if (const int32_t* n = std::get_if<int32_t>(&op.value))
          store.SetInt(op.key, *n);
        else
          store.SetString(op.key, std::get<std::string>(op.value));
        if (op.saveAfter) store.Save();
      }
      run.unsavedAtClose = store.UnsavedKeys();
    }
  }
  testing::DisarmFaults();
  return run;
}

std::optional<Value> Read(PrefsStore& store, const std::string& key) {
  if (!store.HasKey(key)) return std::nullopt;
  const std::string notText = "\x01not text";
  std::string text = store.GetString(key, notText);
  if (text != notText) return text;
  return store.GetInt(key);
}

std::string Describe(const testing::FaultPlan& plan) {
  return std::string(plan.op == testing::FaultPlan::Op::Write ? "write " : "sync ") + std::to_string(plan.failAt) +
         (plan.persistent ? " and on" : " once");
}

// What the file must hold after a run, given what was reported.
void CheckRun(const std::string& path, const std::vector<Op>& ops, const testing::FaultPlan& plan, const ReplayRun& run) {
  SCOPED_TRACE(Describe(plan));
  SqlitePrefsStore::Result reopened = SqlitePrefsStore::Open(path);
  ASSERT_TRUE(reopened.Ok()) << reopened.message;
  ASSERT_EQ(reopened.message, "") << "a healthy file was taken for damage";

  if (!run.opened) {
    // The game runs on memory and says progress is not kept; the file was
    // left as it was (fresh: nothing written).
    EXPECT_NE(run.openMessage, "");
    EXPECT_FALSE(reopened.store->HasKey(ops.front().key));
    return;
  }
  // Reports alternate: a failure, then its recovery, and so on.
  for (size_t i = 0; i < run.reports.size(); ++i)
    EXPECT_THAT(run.reports[i], HasSubstr(i % 2 == 0 ? "progress could not be saved" : "progress saved again"));
  const bool stillFailing = run.reports.size() % 2 == 1;
  // A single failure is always carried by a later write or the close.
  if (!plan.persistent) {
    EXPECT_FALSE(stillFailing);
  }

  std::map<std::string, Value> model;
  for (const Op& op : ops) model[op.key] = op.value;
  for (const auto& [key, value] : model) {
    std::optional<Value> stored = Read(*reopened.store, key);
    if (stored == value) continue;
    const bool reportedUnsaved =
        stillFailing && std::find(run.unsavedAtClose.begin(), run.unsavedAtClose.end(), key) != run.unsavedAtClose.end();
    EXPECT_TRUE(reportedUnsaved) << key << " lost without a report";
    EXPECT_TRUE(plan.persistent) << key << " lost after a single failure";
  }
}

class SqlitePrefsFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new testing::TempDir;
    s_ops = CityLevelWrites(*s_dir);
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }

  void Loop(testing::FaultPlan::Op op, bool persistent) {
    ASSERT_GT(s_ops.size(), 10u) << "the city level's writes were not recorded";
    // A clean run first, to learn how many writes and syncs the level makes.
    const std::string path = m_dir.File("count.sqlite");
    ReplayRun clean = Replay(path, s_ops, {});
    ASSERT_TRUE(clean.opened);
    EXPECT_TRUE(clean.reports.empty());
    const testing::FaultCounts counts = testing::CurrentFaultCounts();
    const uint32_t total = op == testing::FaultPlan::Op::Write ? counts.writes : counts.syncs;
    ASSERT_GT(total, 0u);
    RecordProperty("operations", static_cast<int>(total));
    // The level's writes reach the file one by one, and its save syncs.
    if (op == testing::FaultPlan::Op::Write) {
      EXPECT_GE(total, s_ops.size());
    }

    uint32_t failedRuns = 0;
    for (uint32_t n = 1; n <= total + 1; ++n) {
      const std::string file = m_dir.File("n" + std::to_string(n) + ".sqlite");
      testing::FaultPlan plan{op, n, persistent};
      ReplayRun run = Replay(file, s_ops, plan);
      failedRuns += testing::CurrentFaultCounts().failed > 0 ? 1 : 0;
      CheckRun(file, s_ops, plan, run);
      if (HasFailure()) return;
    }
    // Every N up to the total hit an operation; the one past it none.
    EXPECT_EQ(failedRuns, total);
  }

  testing::TempDir m_dir;
  static testing::TempDir* s_dir;
  static std::vector<Op> s_ops;
};

testing::TempDir* SqlitePrefsFaults::s_dir = nullptr;
std::vector<Op> SqlitePrefsFaults::s_ops;

TEST_F(SqlitePrefsFaults, EachWriteFailingOnce) { Loop(testing::FaultPlan::Op::Write, false); }
TEST_F(SqlitePrefsFaults, DiskFullFromEachWriteOn) { Loop(testing::FaultPlan::Op::Write, true); }
TEST_F(SqlitePrefsFaults, EachSyncFailingOnce) { Loop(testing::FaultPlan::Op::Sync, false); }
TEST_F(SqlitePrefsFaults, SyncsFailingFromEachOn) { Loop(testing::FaultPlan::Op::Sync, true); }

}  // namespace
}  // namespace fs
