// Runs the built program itself, as players and scripts do.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fsys = std::filesystem;

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const fsys::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FarestageCli : public ::testing::Test {
 protected:
  fsys::path dir = fsys::temp_directory_path() /
                   ("fs_cli_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fsys::create_directories(dir); }
  void TearDown() override { fsys::remove_all(dir); }

  std::string Script(const std::string& text) {
    std::ofstream(dir / "s.scn") << text;
    return (dir / "s.scn").string();
  }

  // No shell: the arguments reach the program as given.
  Result Run(std::vector<std::string> args) {
    const std::string outPath = (dir / "out.txt").string();
    const std::string errPath = (dir / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    std::string program = FARESTAGE_BIN;
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Result r;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << program;
    if (spawned != 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    return r;
  }
};

TEST_F(FarestageCli, VersionAndCountedFramesSucceed) {
  Result v = Run({"--version"});
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out, std::string("farestage ") + FS_VERSION + "\n");

  Result frames = Run({"--headless", "--frames", "10", "--trace", "-"});
  EXPECT_EQ(frames.code, 0) << frames.err;
  EXPECT_NE(frames.out.find("\"kind\":\"summary\""), std::string::npos) << frames.out;
  EXPECT_NE(frames.out.find("\"f\":10,"), std::string::npos) << frames.out;
}

TEST_F(FarestageCli, BadUsageAndScriptErrorsExitTwoAndFailuresExitOne) {
  Result bad = Run({"--headless", "--fast"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("unknown option '--fast'"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("usage: farestage"), std::string::npos);

  const std::string broken = Script("wait 1\n\n# ok so far\nclik Playbtn\n");
  Result error = Run({"--headless", "--script", broken});
  EXPECT_EQ(error.code, 2);
  EXPECT_NE(error.err.find(broken + ":4: unknown command 'clik'"), std::string::npos) << error.err;

  const std::string failing = Script("wait 0.5\nexpect prefs Coins 100\n");
  const std::string trace = (dir / "t.jsonl").string();
  Result failed = Run({"--headless", "--script", failing, "--trace", trace});
  EXPECT_EQ(failed.code, 1);
  EXPECT_NE(failed.err.find(":2: expect prefs Coins 100: Coins is absent"), std::string::npos) << failed.err;
  const std::string text = Slurp(trace);
  EXPECT_NE(text.find("\"kind\":\"fail\""), std::string::npos) << text;
  EXPECT_NE(text.rfind("\"kind\":\"summary\",\"name\":\"fail\",\"value\":1}\n"), std::string::npos) << text;
}

TEST_F(FarestageCli, TheDemoPrintsAReadableAccount) {
  Result demo = Run({"--demo"});
  EXPECT_EQ(demo.code, 0) << demo.err;
  EXPECT_NE(demo.out.find("scene FirstScene loaded"), std::string::npos) << demo.out;
  EXPECT_EQ(demo.out.find('{'), std::string::npos) << demo.out;
}

}  // namespace
