// The cross-promotion end to end, through the built program: a headless run
// with the real HTTP client (--real-http) against a catalogue server on
// 127.0.0.1. The server's address reaches the game only through the game's
// own settings: a copy of the data whose game.json names it as the
// production catalogue.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "crosspromo/catalogue_server.h"
#include "platform/net/local_server.h"

extern char** environ;

namespace {

namespace fsys = std::filesystem;
using crosspromo::test::AdXml;
using crosspromo::test::CatalogueServer;
using crosspromo::test::CatalogueXml;
using crosspromo::test::Entry;

constexpr const char* kOtherStore = "https://store.example.org/details?id=org.example.other";

std::string Slurp(const fsys::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The trace's events as "kind name" lines, in order.
std::vector<std::string> Events(const fsys::path& trace) {
  std::vector<std::string> out;
  std::istringstream lines(Slurp(trace));
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_object()) out.push_back(e.value("kind", "") + " " + e.value("name", ""));
  }
  return out;
}

bool Has(const std::vector<std::string>& events, const std::string& event) {
  return std::find(events.begin(), events.end(), event) != events.end();
}

class CrossPromotionEndToEnd : public ::testing::Test {
 protected:
  fsys::path dir = fsys::temp_directory_path() /
                   ("fs_crosspromo_e2e_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  CatalogueServer server;

  void SetUp() override {
    fsys::remove_all(dir);
    fsys::create_directories(dir / "assets");
    // The game's data, but for the catalogue addresses in game.json.
    const fsys::path shipped = fsys::path(FS_SOURCE_DIR) / "assets";
    for (const auto& entry : fsys::directory_iterator(shipped))
      if (entry.path().filename() != "game.json") fsys::create_directory_symlink(entry.path(), dir / "assets" / entry.path().filename());
    nlohmann::json game = nlohmann::json::parse(Slurp(shipped / "game.json"));
    game["CpAdsXmlFileLink"]["test"] = server.Url("/crosspromo/test.xml");
    game["CpAdsXmlFileLink"]["production"] = server.Url("/crosspromo/catalogue.xml");
    std::ofstream(dir / "assets" / "game.json") << game.dump(1);
    // A proxy from the environment must not stand between the game and 127.0.0.1.
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    setenv("FARESTAGE_ASSETS", (dir / "assets").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("FARESTAGE_ASSETS");
    fsys::remove_all(dir);
  }

  // The icon section holds this app's own entry (filtered out) and one other
  // app's; the test catalogue is never served.
  void ServeCatalogue() {
    const std::string own = AdXml({server.Url("/own.png"), "https://store.example.org/details?id=own",
                                   "org.farestage.busdriving"});
    const std::string other = AdXml({server.Url("/icon.png"), kOtherStore, "org.example.other"});
    server.Serve("/crosspromo/catalogue.xml", CatalogueXml(own + other, "", ""));
    const std::vector<uint8_t> png = fs::test::MakePng(64, 64, 40, 160, 220);
    server.Serve("/icon.png", std::string(png.begin(), png.end()), "image/png");
    server.Serve("/own.png", std::string(png.begin(), png.end()), "image/png");
  }

  // Runs the program headless with args and the script; the exit code.
  int Run(std::vector<std::string> args, const std::string& script) {
    std::ofstream(dir / "case.scn") << script;
    args.insert(args.begin(), {FARESTAGE_BIN, "--headless", "--script", (dir / "case.scn").string(), "--trace",
                               (dir / "trace.jsonl").string()});
    const std::string errPath = (dir / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << argv[0];
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Err() { return Slurp(dir / "err.txt"); }
};

// The player accepts the terms and reaches the menu. The catalogue fetch
// starts 3 s of game time later; the banner that takes the other app's entry
// shows once its image is in, and a tap opens that app's store page. At wall
// pace, so the waits allow the network real seconds however busy the machine.
constexpr const char* kTapTheBanner =
    "until show PrivacyPanel 10\n"
    "click AcceptBtn\n"
    "until scene MainScene 20\n"
    "until show MyAdBtn 30\n"
    "click MyAdBtn\n"
    "expect hidden MyAdBtn\n"
    "wait 1\n";

TEST_F(CrossPromotionEndToEnd, TheSettingsCatalogueFillsABannerWhoseTapOpensTheStorePage) {
  ServeCatalogue();
  ASSERT_EQ(Run({"--real-http", "--realtime"}, kTapTheBanner), 0) << Err();
  const std::vector<std::string> events = Events(dir / "trace.jsonl");
  EXPECT_EQ(server.Hits("/crosspromo/catalogue.xml"), 1);
  EXPECT_EQ(server.Hits("/crosspromo/test.xml"), 0);
  EXPECT_EQ(server.Hits("/icon.png"), 1) << "one banner takes the one entry left";
  EXPECT_EQ(server.Hits("/own.png"), 0) << "the game's own entry is filtered out";
  EXPECT_TRUE(Has(events, std::string("url ") + kOtherStore));
  EXPECT_EQ(std::count(events.begin(), events.end(), "show MyAdBtn"), 1);
}

TEST_F(CrossPromotionEndToEnd, WithoutTheRealClientNothingIsFetched) {
  ServeCatalogue();
  EXPECT_EQ(Run({}, "until show PrivacyPanel 10\nclick AcceptBtn\nuntil scene MainScene 20\nwait 10\n"
                    "expect hidden MyAdBtn\n"),
            0)
      << Err();
  EXPECT_EQ(server.TotalHits(), 0);
}

}  // namespace
