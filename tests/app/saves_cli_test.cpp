// What the built program promises about the saves when things go wrong
// around it: a second game on the same saves, a file-size limit, a save it
// is not allowed to read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fsys = std::filesystem;

std::string Slurp(const fsys::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Launch {
  std::vector<std::string> args;
  // RLIMIT_FSIZE in bytes.
  std::optional<rlim_t> fileSizeLimit;
  // Run as this user (needs root); none: as ourselves.
  std::optional<uid_t> user;
  // Standard output through a pipe, out of reach of the file-size limit.
  bool pipeOut = false;
};

struct Outcome {
  int code = -1;  // exit code, or 128 + signal
  std::string out;
  std::string err;
};

class SavesCli : public ::testing::Test {
 protected:
  fsys::path dir = fsys::temp_directory_path() /
                   ("fs_saves_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fsys::remove_all(dir);
    fsys::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fsys::remove_all(dir, ec);
  }

  std::string Script(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }

  // Starts the program with stdout and stderr in files; no shell between.
  pid_t Start(const Launch& launch, const std::string& tag, int* pipeRead = nullptr) {
    std::vector<std::string> all{FARESTAGE_BIN};
    all.insert(all.end(), launch.args.begin(), launch.args.end());
    const std::string out = (dir / (tag + ".out")).string(), err = (dir / (tag + ".err")).string();
    int fds[2] = {-1, -1};
    if (pipeRead && ::pipe(fds) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
      int o = pipeRead ? fds[1] : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (pipeRead) ::close(fds[0]);
      ::dup2(o, 1);
      ::dup2(e, 2);
      if (launch.fileSizeLimit) {
        rlimit limit{*launch.fileSizeLimit, *launch.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (launch.user && (::setgid(*launch.user) != 0 || ::setuid(*launch.user) != 0)) ::_exit(120);
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(121);
    }
    if (pipeRead) {
      ::close(fds[1]);
      *pipeRead = fds[0];
    }
    return pid;
  }

  Outcome Wait(pid_t pid, const std::string& tag) {
    Outcome r;
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(dir / (tag + ".out"));
    r.err = Slurp(dir / (tag + ".err"));
    return r;
  }

  Outcome Run(const Launch& launch, const std::string& tag = "run") {
    if (!launch.pipeOut) return Wait(Start(launch, tag), tag);
    int fd = -1;
    pid_t pid = Start(launch, tag, &fd);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    ::close(fd);
    Outcome r = Wait(pid, tag);
    r.out = out;
    return r;
  }
};

TEST_F(SavesCli, ASecondGameOnTheSameSavesStopsWithOneLineAndTouchesNothing) {
  const std::string prefs = (dir / "saves" / "prefs.sqlite").string();
  const std::string slow = Script("slow.scn", "prefs int Coins 100\nwait 600 real\n");
  const fsys::path trace = dir / "first.trace";
  const pid_t first =
      Start({{"--headless", "--realtime", "--prefs", prefs, "--script", slow, "--trace", trace.string()}}, "first");

  // The first game holds the lock once the file is there and cannot be
  // locked by anyone else, and its write is acknowledged once the trace
  // (flushed line by line) shows it; only then is the second one started,
  // so the kill below never lands before the write it checks for.
  bool held = false, written = false;
  for (int i = 0; i < 12000 && !(held && written); ++i) {
    if (!held) {
      int fd = ::open((prefs + ".lock").c_str(), O_RDWR | O_CLOEXEC);
      if (fd >= 0) {
        held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
      }
    }
    if (!written) written = Slurp(trace).find(R"("kind":"prefs","name":"Coins","value":"100")") != std::string::npos;
    if (!(held && written)) ::usleep(10000);
  }
  ASSERT_TRUE(held) << "the first game never locked its saves";
  ASSERT_TRUE(written) << "the first game never wrote its coins";

  const std::string greedy = Script("greedy.scn", "prefs int Coins 999999\nquit\n");
  Outcome second = Run({{"--headless", "--prefs", prefs, "--script", greedy}}, "second");
  EXPECT_EQ(second.code, 2);
  EXPECT_EQ(second.err, "farestage: the saves in " + prefs + " are in use by another running game; close it first\n");

  ::kill(first, SIGKILL);
  EXPECT_EQ(Wait(first, "first").code, 128 + SIGKILL);
  // The lock went with the first game; its acknowledged write is there and
  // the second game's write is not.
  const std::string check = Script("check.scn", "expect prefs Coins 100\nquit\n");
  Outcome after = Run({{"--headless", "--prefs", prefs, "--script", check}}, "after");
  EXPECT_EQ(after.code, 0) << after.err;
}

TEST_F(SavesCli, AFileSizeLimitIsAReportedWriteErrorNotAKill) {
  const std::string prefs = (dir / "prefs.sqlite").string();
  std::string text = "prefs int Coins 5\n";
  for (int i = 0; i < 30; ++i) text += "prefs text Big" + std::to_string(i) + " " + std::string(3000, 'x') + "\n";
  text += "quit\n";
  Launch launch{{"--headless", "--prefs", prefs, "--script", Script("big.scn", text), "--trace", "-"}};
  launch.fileSizeLimit = 64 * 1024;
  launch.pipeOut = true;
  Outcome r = Run(launch);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(R"("kind":"log","name":"progress could not be saved: )"), std::string::npos) << r.out;
  // Reported once, not once a write.
  EXPECT_EQ(r.out.find("progress could not be saved", r.out.find("progress could not be saved") + 1),
            std::string::npos);
  // What was reported as saved is there.
  const std::string check = Script("check.scn", "expect prefs Coins 5\nquit\n");
  EXPECT_EQ(Run({{"--headless", "--prefs", prefs, "--script", check}}, "check").code, 0);
}

TEST_F(SavesCli, ASaveThatMayNotBeReadIsLeftWhereItIsAndTheRunPlaysFromMemory) {
  const std::string prefs = (dir / "prefs.sqlite").string();
  ASSERT_EQ(Run({{"--headless", "--prefs", prefs, "--script", Script("w.scn", "prefs int Coins 42\nquit\n")}}).code, 0);
  const std::string before = Slurp(prefs);
  ASSERT_FALSE(before.empty());

  // Root reads any file, so the unreadable save is tried as an ordinary user
  // who owns the folder but may not read the file.
  Launch launch{{"--headless", "--prefs", prefs, "--script", Script("r.scn", "prefs int Coins 7\nquit\n"), "--trace",
                 "-"}};
  if (::geteuid() == 0) {
    launch.user = 65534;
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(prefs.c_str(), 0), 0);
  Outcome r = Run(launch, "denied");
  ASSERT_EQ(::chmod(prefs.c_str(), 0600), 0);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Permission denied); progress will not be kept this session"), std::string::npos) << r.out;
  EXPECT_FALSE(fsys::exists(prefs + ".corrupt-1"));
  EXPECT_TRUE(Slurp(prefs) == before) << "the save changed";
  const std::string check = Script("check.scn", "expect prefs Coins 42\nquit\n");
  EXPECT_EQ(Run({{"--headless", "--prefs", prefs, "--script", check}}, "check").code, 0);
}

}  // namespace
