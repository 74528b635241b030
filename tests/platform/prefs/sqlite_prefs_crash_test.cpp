// A writer process is killed at random moments, over and over, on the same
// file. After each kill the file must open cleanly and hold every write the
// writer had acknowledged.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "platform/prefs/sqlite_prefs_store.h"
#include "prefs_test_dir.h"

namespace fs {
namespace {

constexpr int kRounds = 200;
constexpr uint32_t kKeyCount = 64;
constexpr uint32_t kMaxWrites = 20000;

std::string KeyFor(uint32_t write) {
  std::string key = "k";
  key += std::to_string(write % kKeyCount);
  return key;
}

// Alternating kinds per round also checks that a kind change is durable.
bool IsIntWrite(int round, uint32_t write) { return (round + static_cast<int>(write)) % 2 == 0; }
int32_t IntFor(int round, uint32_t write) { return round * 100000 + static_cast<int32_t>(write); }
std::string TextFor(int round, uint32_t write) {
  std::string text = "v";
  text += std::to_string(round);
  text += "-";
  text += std::to_string(write);
  return text;
}

using Stored = std::variant<int32_t, std::string>;

Stored ValueOf(int round, uint32_t write) {
  if (IsIntWrite(round, write)) {
    return IntFor(round, write);
  }
  return TextFor(round, write);
}

std::optional<Stored> Read(PrefsStore& store, const std::string& key) {
  if (!store.HasKey(key)) {
    return std::nullopt;
  }
  const std::string notText = "\x01not text";
  std::string text = store.GetString(key, notText);
  if (text != notText) {
    return text;
  }
  return store.GetInt(key);
}

[[noreturn]] void RunWriter(const std::string& path, int round, int ackFd) {
  SqlitePrefsStore::Result opened = SqlitePrefsStore::Open(path);
  if (!opened.Ok()) {
    _exit(2);
  }
  for (uint32_t write = 0; write < kMaxWrites; ++write) {
    if (IsIntWrite(round, write)) {
      opened.store->SetInt(KeyFor(write), IntFor(round, write));
    } else {
      opened.store->SetString(KeyFor(write), TextFor(round, write));
    }
    // The acknowledgement goes out only after the call returned.
    if (::write(ackFd, &write, sizeof write) != sizeof write) {
      _exit(3);
    }
    // Some kills land inside a checkpoint.
    if (write % 97 == 96) {
      opened.store->Checkpoint();
    }
  }
  _exit(0);
}

// Reads one acknowledgement; false on end of stream or after timeout.
bool ReadAck(int fd, uint32_t& ack, int timeoutMs) {
  pollfd waitFor{fd, POLLIN, 0};
  if (::poll(&waitFor, 1, timeoutMs) <= 0) {
    return false;
  }
  return ::read(fd, &ack, sizeof ack) == sizeof ack;
}

TEST(SqlitePrefsCrash, KilledWriterNeverLosesAnAcknowledgedWrite) {
  testing::TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  int roundsWithWrites = 0;
  // What the file must hold: every acknowledged write so far, latest per key.
  std::map<std::string, Stored> model;

  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      RunWriter(path, round, fds[1]);
    }
    ::close(fds[1]);

    std::vector<uint32_t> acks;
    uint32_t ack = 0;
    if (random() % 10 == 0) {
      // Kill early, often while the file is being opened or created.
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    } else {
      const uint32_t waitFor = 1 + random() % 400;
      while (acks.size() < waitFor && ReadAck(fds[0], ack, 10000)) {
        acks.push_back(ack);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with status " << status;
    // Acknowledgements already in the pipe were given before the kill.
    while (ReadAck(fds[0], ack, 0)) {
      acks.push_back(ack);
    }
    ::close(fds[0]);
    for (size_t i = 0; i < acks.size(); ++i) {
      ASSERT_EQ(acks[i], i) << "acknowledgements out of order";
    }
    roundsWithWrites += acks.empty() ? 0 : 1;

    // Each key must hold its latest acknowledged write of this round (or, for
    // keys not written this round, what it held before). The one write that
    // may have completed without its acknowledgement is also allowed.
    const uint32_t unacknowledged = static_cast<uint32_t>(acks.size());
    for (uint32_t write : acks) {
      model[KeyFor(write)] = ValueOf(round, write);
    }
    SqlitePrefsStore::Result opened = SqlitePrefsStore::Open(path);
    ASSERT_TRUE(opened.Ok()) << "round " << round << ": " << opened.message;
    ASSERT_TRUE(opened.message.empty()) << "round " << round << ": " << opened.message;
    for (uint32_t k = 0; k < kKeyCount; ++k) {
      const std::string key = KeyFor(k);
      std::optional<Stored> actual = Read(*opened.store, key);
      std::optional<Stored> expected;
      if (auto it = model.find(key); it != model.end()) {
        expected = it->second;
      }
      if (actual != expected && KeyFor(unacknowledged) == key && actual == ValueOf(round, unacknowledged)) {
        expected = actual;
      }
      ASSERT_EQ(actual, expected) << "round " << round << " key " << key << " after " << acks.size()
                                  << " acknowledged writes";
      if (actual) {
        model[key] = *actual;
      }
    }
  }
  // Most rounds are killed mid-writing; otherwise the test proves little.
  EXPECT_GT(roundsWithWrites, kRounds / 2);
}

}  // namespace
}  // namespace fs
