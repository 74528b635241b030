// Runs the built program itself, as players and scripts do.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// POSIX leaves this declaration to the program. It has to stand outside the unnamed namespace,
// where the name would get internal linkage and no longer mean the C library's variable.
extern char** environ;

namespace {

namespace fsys = std::filesystem;

// What one run left behind: its exit code and all it wrote to the two output streams.
struct Result {
  // Stays -1 when the program could not be started, a value no finished run can give.
  int code = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened yields an empty string and no error, so callers for whom that
// matters check the text for being empty.
std::string Slurp(const fsys::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a directory of its own for scripts, saves, traces and captured output, and runs
// the program as a child process there by full paths.
class FarestageCli : public ::testing::Test {
 protected:
  // The process id and the test name keep tests that run at the same time, in one process or
  // several, out of each other's files.
  fsys::path dir = fsys::temp_directory_path() /
                   ("fs_cli_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fsys::create_directories(dir); }
  void TearDown() override { fsys::remove_all(dir); }

  // Writes to the same file on each call, so a script must have been run before the next one is
  // written. The temporary stream closes at the end of its statement, which puts the text on disk
  // before the path is returned.
  std::string Script(const std::string& text) {
    std::ofstream(dir / "s.scn") << text;
    return (dir / "s.scn").string();
  }

  // No shell: the arguments reach the program as given.
  Result Run(std::vector<std::string> args) { return RunWithEnvironment({}, std::move(args)); }

  // As Run, with each NAME=VALUE of `changes` replacing the variable NAME
  // (an empty VALUE removes it).
  Result RunWithEnvironment(const std::vector<std::string>& changes, std::vector<std::string> args) {
    // Output goes to files and not to pipes, so the child can write any amount without blocking on
    // a reader, and the parent reads only after the child has ended.
    const std::string outPath = (dir / "out.txt").string();
    const std::string errPath = (dir / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The open happens in the child, on descriptor 1 here and 2 below. O_TRUNC drops what an
    // earlier run of the same test left in the file.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Holds bare pointers into program and args, so neither may change until the child is started.
    // The list must end with a null pointer.
    std::vector<char*> argv;
    std::string program = FARESTAGE_BIN;
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Result r;
    std::vector<std::string> kept;
  // Takes over the test's own environment except for the variables that are about to be changed.
  for (char** e = environ; *e; ++e) {
    const std::string_view var(*e);
    bool changed = false;
    // Names are compared up to and including the equals sign, so each change must contain one.
    // DISPLAY= then replaces DISPLAY=:0 but leaves WAYLAND_DISPLAY alone, whose first eight
    // characters differ.
    for (const std::string& c : changes) changed = changed || var.substr(0, c.find('=') + 1) == c.substr(0, c.find('=') + 1);
    if (!changed) kept.emplace_back(var);
  }
  // A change that ends in the equals sign only removes: the old value was left out above and
  // nothing is added in its place.
  for (const std::string& c : changes)
    if (c.back() != '=') kept.push_back(c);
  // Pointers are collected only now that kept is complete. Adding to it later could move its
  // strings and leave the pointers dangling.
  std::vector<char*> env;
  for (std::string& k : kept) env.push_back(k.data());
  env.push_back(nullptr);
  // Reports failure through its return value, an error number, and not through errno.
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << program;
    // Without a child there is nothing to wait for, and the code of -1 fails the caller's own
    // check as well.
    if (spawned != 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is given as 128 plus its number, as shells do. Signal 11 becomes 139,
    // which cannot be mistaken for the program's own 0, 1 or 2.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    return r;
  }
};

TEST_F(FarestageCli, VersionAndCountedFramesSucceed) {
  Result v = Run({"--version"});
  EXPECT_EQ(v.code, 0);
  // The whole output is compared, so any extra line printed with the version fails the test.
  EXPECT_EQ(v.out, std::string("farestage ") + FS_VERSION + "\n");

  // A dash as the trace name sends the trace to standard output, which is why the checks below
  // search there.
  Result frames = Run({"--headless", "--frames", "10", "--trace", "-"});
  EXPECT_EQ(frames.code, 0) << frames.err;
  EXPECT_NE(frames.out.find("\"kind\":\"summary\""), std::string::npos) << frames.out;
  // The comma is part of the search so that frame 100 cannot pass for frame 10.
  EXPECT_NE(frames.out.find("\"f\":10,"), std::string::npos) << frames.out;
}

TEST_F(FarestageCli, AHeadlessRunLoadsNoWindowOrNetworkLibrary) {
  // The loader names every library it maps, linked or opened later; SDL and
  // libcurl with theirs were most of a headless start.
  Result r = RunWithEnvironment({"LD_DEBUG=files"}, {"--headless", "--frames", "30"});
  EXPECT_EQ(r.code, 0) << r.err;
  // Proves that the loader did write its account. Without this, the search for unwanted libraries
  // would succeed on empty text.
  EXPECT_NE(r.err.find("file=libsqlite3"), std::string::npos) << "no loader account:\n" << r.err;
  for (const char* library : {"file=libSDL2", "file=libcurl", "file=libX11", "file=libpulse"})
    EXPECT_EQ(r.err.find(library), std::string::npos) << library << " was loaded:\n" << r.err;
}

TEST_F(FarestageCli, BadUsageAndScriptErrorsExitTwoAndFailuresExitOne) {
  Result bad = Run({"--headless", "--fast"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("unknown option '--fast'"), std::string::npos) << bad.err;
  // Bad usage prints the usage text after the error, so both are looked for.
  EXPECT_NE(bad.err.find("usage: farestage"), std::string::npos);

  const std::string broken = Script("wait 1\n\n# ok so far\nclik Playbtn\n");
  Result error = Run({"--headless", "--script", broken});
  EXPECT_EQ(error.code, 2);
  EXPECT_NE(error.err.find(broken + ":4: unknown command 'clik'"), std::string::npos) << error.err;

  // The script is sound and the run has no save, so Coins does not exist. That is a failed
  // expectation with code 1, not a script error with code 2.
  const std::string failing = Script("wait 0.5\nexpect prefs Coins 100\n");
  const std::string trace = (dir / "t.jsonl").string();
  Result failed = Run({"--headless", "--script", failing, "--trace", trace});
  EXPECT_EQ(failed.code, 1);
  EXPECT_NE(failed.err.find(":2: expect prefs Coins 100: Coins is absent"), std::string::npos) << failed.err;
  const std::string text = Slurp(trace);
  EXPECT_NE(text.find("\"kind\":\"fail\""), std::string::npos) << text;
  // The summary repeats the exit code as its value, so a reader of the trace alone can tell how
  // the run went.
  EXPECT_NE(text.rfind("\"kind\":\"summary\",\"name\":\"fail\",\"value\":1}\n"), std::string::npos) << text;
}

// Every option the parser knows (each is a quoted "--name" in its source)
// has a line of its own in --help and an entry in the manual page, so an
// option added without its line fails here.
TEST_F(FarestageCli, HelpAndManualPageListEveryOption) {
  Result help = Run({"--help"});
  ASSERT_EQ(help.code, 0);
  const std::string parser = Slurp(fsys::path(FS_SOURCE_DIR) / "src/app/app_options.cpp");
  const std::string manual = Slurp(fsys::path(FS_SOURCE_DIR) / "dist/farestage.6.in");
  ASSERT_FALSE(parser.empty());
  ASSERT_FALSE(manual.empty());
  std::set<std::string> options;
  // Collects quoted option names from the parser's source. The scan runs over lower-case letters
  // and dashes and accepts the name only if a closing quote comes next. The literal "--seed" is
  // taken, while a message such as "--seed needs" stops at the space and is passed over. The set
  // removes repeats.
  for (size_t at = parser.find("\"--"); at != std::string::npos; at = parser.find("\"--", at + 1)) {
    size_t end = parser.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 3);
    if (end != std::string::npos && end > at + 3 && parser[end] == '"') options.insert(parser.substr(at + 1, end - at - 1));
  }
  // If the scan ever found nothing, the loop below would check nothing and pass. This floor turns
  // that into a failure.
  EXPECT_GE(options.size(), 18u) << "the parser's options were not found in its source";
  std::vector<std::string> lines;
  std::istringstream helpLines(help.out);
  for (std::string line; std::getline(helpLines, line);) lines.push_back(line);
  for (const std::string& option : options) {
    int found = 0;
    for (const std::string& line : lines) {
      // An option starts its line either directly after two spaces or after the short form -h.
      for (const std::string& start : {"  " + option, "  -h, " + option}) {
        // The name must be followed by a space or the end of the line. Otherwise the line of
        // --screenshot-after would also count for --screenshot.
        if (line.rfind(start, 0) == 0 && (line.size() == start.size() || line[start.size()] == ' ')) {
          ++found;
          EXPECT_LE(line.size(), 100u) << line;
        }
      }
    }
    EXPECT_EQ(found, 1) << option << " needs one line of its own in --help:\n" << help.out;
    std::string escaped;
    // Manual pages write a dash as a backslash and a dash, so --seed is searched for as \-\-seed.
    for (char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(manual.find(escaped), std::string::npos) << option << " is not in the manual page";
  }
}

TEST_F(FarestageCli, RenderIconWithoutADisplaySaysSo) {
  const std::string png = (dir / "icon.png").string();
  // X11 with no server to reach: SDL must not find some other display.
  Result r = RunWithEnvironment({"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"},
                                {"--render-icon", "32", png});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--render-icon needs a display"), std::string::npos) << r.err;
  // A failed render must not leave a file behind that looks like a result.
  EXPECT_FALSE(fsys::exists(png));
}

TEST_F(FarestageCli, ATraceThatCannotBeWrittenInFullExitsTwo) {
  // The device takes the open and refuses every write. Even a run whose script
  // fails reports the unwritable trace, the larger fault.
  if (!fsys::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // The first script would succeed and the second would exit 1. Both must give 2 once the trace is
  // lost.
  for (const char* text : {"wait 0.5\n", "wait 0.5\nexpect prefs Coins 100\n"}) {
    Result r = Run({"--headless", "--script", Script(text), "--trace", "/dev/full"});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("/dev/full: the trace could not be written in full"), std::string::npos) << r.err;
  }
  // A run counted in frames has no script, and the lost trace must still decide its exit code.
  Result frames = Run({"--headless", "--frames", "3", "--trace", "/dev/full"});
  EXPECT_EQ(frames.code, 2) << frames.err;
}

// The scene and ad events of a trace, in order ("scene PlayScene", "ad
// sdk.initialize", "show PrivacyPanel").
std::vector<std::string> GateEvents(const std::string& trace) {
  std::vector<std::string> out;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    // Three kinds of event matter to the consent gate, and the filters below thin them out so that
    // the tests can compare short exact lists.
    for (const char* kind : {"scene", "ad", "show"}) {
      // The search relies on the trace writing the name directly after the kind. Another order of
      // fields would make the result empty.
      const std::string key = std::string("\"kind\":\"") + kind + "\",\"name\":\"";
      const size_t at = line.find(key);
      if (at == std::string::npos) continue;
      const size_t from = at + key.size();
      const std::string name = line.substr(from, line.find('"', from) - from);
      if (std::string(kind) == "show" && name != "PrivacyPanel") continue;
      // Of the advertising events, those of the SDK's start and the showing of a banner are kept.
      // The rfind from position 0 is a test for a prefix.
      if (std::string(kind) == "ad" && name.rfind("sdk.", 0) != 0 && name != "banner.show") continue;
      out.push_back(std::string(kind) + " " + name);
    }
  }
  return out;
}

TEST_F(FarestageCli, AStartInALaterSceneStillPassesTheConsentGate) {
  // Saves that chose parking level 1, with and without the terms accepted.
  const std::string chosen = "prefs int Bus1IsLocked 1\nprefs int CurrentModeQZ 2\nprefs int SelectedLevel 1\n";
  // Shared by the runs below, so each trace has to be read before the next run overwrites it.
  const std::string trace = (dir / "t.jsonl").string();
  // Builds a save by letting the program write it: a short run sets the preferences by script and
  // quits. The returned path is then opened by later runs.
  auto saves = [&](const std::string& name, const std::string& extra) {
    const std::string path = (dir / name).string();
    Result setup = Run({"--headless", "--prefs", path, "--script", Script(chosen + extra + "quit\n")});
    EXPECT_EQ(setup.code, 0) << setup.err;
    return path;
  };

  // No consent yet: the gate asks first, and the level loads only after the
  // accept, behind the SDK's initialisation; the menu is never loaded.
  const std::string fresh = saves("fresh.db", "");
  Result waiting = Run({"--headless", "--prefs", fresh, "--start-scene", "2", "--trace", trace, "--script",
                        Script("wait 20\nexpect shown PrivacyPanel\nexpect prefs IsPrivacyAccepted No\n")});
  EXPECT_EQ(waiting.code, 0) << waiting.err;
  // The list is compared in full: before the player answers, neither the SDK nor a banner may
  // appear, and the chosen level may not load.
  EXPECT_EQ(GateEvents(Slurp(trace)), (std::vector<std::string>{"scene FirstScene", "show PrivacyPanel"}));

  // Uses the same save again. The run before it never accepted the terms, so the panel must come
  // up once more.
  Result accepted = Run({"--headless", "--prefs", fresh, "--start-scene", "2", "--trace", trace, "--script",
                         Script("until show PrivacyPanel 10\nclick AcceptBtn\nuntil scene PlayScene 30\n"
                                "until show VXInstructionPanel 2\n")});
  EXPECT_EQ(accepted.code, 0) << accepted.err;
  std::vector<std::string> events = GateEvents(Slurp(trace));
  // Guards the range of five taken from the list below.
  ASSERT_GE(events.size(), 5u) << Slurp(trace);
  // Only the beginning is fixed, because other events may follow once the level is running.
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 5),
            (std::vector<std::string>{"scene FirstScene", "show PrivacyPanel", "ad sdk.initialize",
                                      "ad sdk.initialized", "scene PlayScene"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "scene MainScene"), 0);

  // Accepted before: no panel, the SDK is initialised and the level follows
  // on the next frame.
  const std::string known = saves("known.db", "prefs text IsPrivacyAccepted Yes\n");
  Result direct = Run({"--headless", "--prefs", known, "--start-scene", "2", "--trace", trace, "--script",
                       Script("until show VXInstructionPanel 2\n")});
  EXPECT_EQ(direct.code, 0) << direct.err;
  events = GateEvents(Slurp(trace));
  ASSERT_GE(events.size(), 3u) << Slurp(trace);
  // Here sdk.initialize is followed at once by the scene, with no sdk.initialized in between: a
  // known consent does not hold the level back until the SDK reports, as a fresh one does.
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3),
            (std::vector<std::string>{"scene FirstScene", "ad sdk.initialize", "scene PlayScene"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "show PrivacyPanel"), 0);
}

// The layout check prints a line per state and exits 0 only when no state
// has a fault (its findings are tested in process, at every window shape).
TEST_F(FarestageCli, TheLayoutCheckReportsEveryStateAndExitsZeroWhenClean) {
  Result r = Run({"--layout-check", "--size", "1024x600"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // The newlines on both sides require a whole line for this state, not a part of another.
  EXPECT_NE(r.out.find("\nmenu.settings: ok\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1024x600: "), std::string::npos) << r.out;
  // The space in front of the zero keeps a count such as 10 faults from matching.
  EXPECT_NE(r.out.find(" 0 faults, 0 not reached\n"), std::string::npos) << r.out;
}

TEST_F(FarestageCli, TheDemoPrintsAReadableAccount) {
  Result demo = Run({"--demo"});
  EXPECT_EQ(demo.code, 0) << demo.err;
  EXPECT_NE(demo.out.find("scene FirstScene loaded"), std::string::npos) << demo.out;
  // A brace would mean that trace lines in JSON got mixed into the account.
  EXPECT_EQ(demo.out.find('{'), std::string::npos) << demo.out;
}

}  // namespace
