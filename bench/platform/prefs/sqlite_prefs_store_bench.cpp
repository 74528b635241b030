// The cost of a prefs write on the main thread: the store against a bare
// prepared SQLite upsert on a connection in the same mode. Besides the mean
// per write, each benchmark reports the median, 99th percentile and worst
// single write, since one slow write is a dropped frame.
//
// BM_StoreSetInt and BM_StoreSetString checkpoint the log every
// kCheckpointEvery writes outside the timing, as at a quiet moment; the store
// also folds on its own thread while they write. BM_StoreSetIntInLevels
// writes as the game does: a burst of writes, then Save() (the completion
// save, which only asks the store's thread to fold) and a pause, untimed,
// in which the fold runs.

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/prefs/sqlite_prefs_store.h"

namespace {

constexpr int kKeyCount = 64;
constexpr int kCheckpointEvery = 1000;

std::string BenchFile(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / (std::string("farestage-prefs-bench-").append(std::to_string(::getpid())));
  std::filesystem::create_directories(dir);
  std::string path = (dir / name).string();
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path + suffix);
  }
  return path;
}

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeyCount; ++i) {
    keys.push_back(std::string("L").append(std::to_string(i % 26 + 1)).append(std::to_string(i % 3 + 1)).append("IsCompleted"));
  }
  return keys;
}

void ReportPercentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) {
    return;
  }
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
  // How many writes would have cost a frame a visible part of its time.
  state.counters["over_2ms"] =
      static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 2000.0));
}

using Clock = std::chrono::steady_clock;

double MicrosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_StoreSetInt(benchmark::State& state) {
  const std::string path = BenchFile("store.sqlite");
  fs::SqlitePrefsStore::Result opened = fs::SqlitePrefsStore::Open(path);
  if (!opened.Ok()) {
    state.SkipWithError(opened.message.c_str());
    return;
  }
  fs::SqlitePrefsStore& store = *opened.store;
  const std::vector<std::string> keys = Keys();
  std::vector<double> micros;
  int32_t n = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    store.SetInt(keys[n % kKeyCount], n);
    micros.push_back(MicrosSince(start));
    if (++n % kCheckpointEvery == 0) {
      state.PauseTiming();
      store.Checkpoint();
      state.ResumeTiming();
    }
  }
  ReportPercentiles(state, micros);
}
BENCHMARK(BM_StoreSetInt)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_StoreSetString(benchmark::State& state) {
  const std::string path = BenchFile("store-text.sqlite");
  fs::SqlitePrefsStore::Result opened = fs::SqlitePrefsStore::Open(path);
  if (!opened.Ok()) {
    state.SkipWithError(opened.message.c_str());
    return;
  }
  fs::SqlitePrefsStore& store = *opened.store;
  const std::vector<std::string> keys = Keys();
  std::vector<double> micros;
  // Each write changes the stored text: SQLite skips rewriting a value that
  // is already there, which would measure nothing.
  std::vector<std::string> texts;
  for (int i = 0; i < kKeyCount + 1; ++i) {
    texts.push_back(std::string("text-").append(std::to_string(i)));
  }
  int n = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    store.SetString(keys[n % kKeyCount], texts[n % (kKeyCount + 1)]);
    micros.push_back(MicrosSince(start));
    if (++n % kCheckpointEvery == 0) {
      state.PauseTiming();
      store.Checkpoint();
      state.ResumeTiming();
    }
  }
  ReportPercentiles(state, micros);
}
BENCHMARK(BM_StoreSetString)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_StoreSetIntInLevels(benchmark::State& state) {
  const std::string path = BenchFile("store-levels.sqlite");
  fs::SqlitePrefsStore::Result opened = fs::SqlitePrefsStore::Open(path);
  if (!opened.Ok()) {
    state.SkipWithError(opened.message.c_str());
    return;
  }
  fs::SqlitePrefsStore& store = *opened.store;
  const std::vector<std::string> keys = Keys();
  constexpr int kWritesPerLevel = 20;
  std::vector<double> micros;
  int32_t n = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    store.SetInt(keys[n % kKeyCount], n);
    if (++n % kWritesPerLevel == 0) {
      store.Save();
    }
    micros.push_back(MicrosSince(start));
    if (n % kWritesPerLevel == 0) {
      state.PauseTiming();
      store.FinishFolding();
      state.ResumeTiming();
    }
  }
  ReportPercentiles(state, micros);
}
// Each pause lasts the store's quiet time, so this one counts its writes.
BENCHMARK(BM_StoreSetIntInLevels)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_BareUpsertInt(benchmark::State& state) {
  const std::string path = BenchFile("bare.sqlite");
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, fs::SqlitePrefsStore::ConnectionPragmas(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;", nullptr,
                         nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v3(db,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                               -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) == SQLITE_OK;
  if (!ok) {
    state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_close(db);
    return;
  }
  const std::vector<std::string> keys = Keys();
  std::vector<double> micros;
  int32_t n = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    const std::string& key = keys[n % kKeyCount];
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, n);
    if (sqlite3_step(upsert) != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    sqlite3_reset(upsert);
    micros.push_back(MicrosSince(start));
    if (++n % kCheckpointEvery == 0) {
      state.PauseTiming();
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
      state.ResumeTiming();
    }
  }
  ReportPercentiles(state, micros);
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(BM_BareUpsertInt)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
