/*
 * Runs the headless runner inside the test process and judges it by its exit code, its two output
 * streams and the trace file it leaves. Most tests use a catalogue of one small scene, whose
 * button, log line and quit handler give the scripts something to act on; the demo test uses the
 * real game's scenes. Each run gets temporary files for its output, which are read back after it
 * ends. Scripts, saves and traces live in a directory that goes away with the test.
 */
#include "app/headless_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"
#include "state/handler_registry.h"

namespace {

namespace fsys = std::filesystem;
using nlohmann::json;

// A game of one scene: a menu whose button shows a panel, and a handler that
// logs a random number (to see the seed) and one that quits.
class RunnerMenu : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "RunnerMenu"; }
  // Gives the trace a url event as soon as the scene starts, which the first test looks for.
  void Start() override { GetEngine().GetApplication().OpenURL("https://example.org/start"); }
  void OnRoll() { GetEngine().Log("roll " + std::to_string(GetEngine().GetRandom().Range(0, 1000000))); }
  void OnQuit() { GetEngine().GetApplication().Quit(); }
};

// Supplies the two things the runner asks for: a function that makes handlers known by name and
// one that registers scenes with an engine.
fs::app::GameCatalog TestCatalog() {
  fs::app::GameCatalog catalog;
  catalog.registerHandlers = [] {
    // A script line such as call RunnerMenu.OnRoll finds its handler by these names. OnNothing is
    // left unregistered, which one of the cases below depends on.
    shared::Handlers<RunnerMenu>("RunnerMenu").Add("OnRoll", &RunnerMenu::OnRoll).Add("OnQuit", &RunnerMenu::OnQuit);
  };
  catalog.scenes = [](fs::Engine& engine) {
    engine.RegisterScene(0, "FirstScene", [](fs::Engine& e) {
      e.CreateObject("RunnerMenu").AddComponent<RunnerMenu>();
      fs::SceneObject panel = e.CreateObject("ModeSelP_VX");
      // The panel starts hidden, so a script that later finds it shown proves that the click
      // reached the listener.
      panel.SetActive(false);
      // The listener holds its own copy of the object handle, since the local variable is gone
      // when the button is pressed.
      e.CreateObject("Playbtn").AddComponent<fs::Button>()->AddListener([panel] { panel.SetActive(true); });
    });
  };
  return catalog;
}

// Makes a directory for one test and deletes it with its contents at the end of the scope, so
// files in it must be read before that.
struct RunDir {
  fsys::path dir = fsys::temp_directory_path() /
                   ("fs_runner_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  RunDir() { fsys::create_directories(dir); }
  ~RunDir() { fsys::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) const {
    // The temporary stream is closed at the end of this statement, so a run that follows finds the
    // full text.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
};

struct Outcome {
  int code = -1;
  std::string err;
  std::string out;
};

// Takes over the file: it goes back to the start, since writing left the position at the end,
// reads to the end and closes it. The caller must not use f afterwards.
std::string ReadAll(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

// Takes the options by value, so a caller can still use its own copy, for example to find the
// trace path after the run.
Outcome RunHeadless(fs::app::HeadlessOptions options, fs::app::GameCatalog catalog = TestCatalog()) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  fs::app::HeadlessRunner runner(std::move(options), std::move(catalog), out, err);
  Outcome o;
  o.code = runner.Run();
  o.out = ReadAll(out);
  o.err = ReadAll(err);
  return o;
}

// Expects one JSON value on each line. A malformed line throws from parse and so fails the test.
std::vector<json> TraceLines(const std::string& path) {
  std::vector<json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

TEST(HeadlessRunner, RunsTheScriptFromTheFirstSceneAndEndsTheTraceWithTheSummary) {
  RunDir d;
  fs::app::HeadlessOptions o;
  o.scriptPath = d.Write("s.scn", "wait 0.5\nclick Playbtn\nexpect shown ModeSelP_VX\nprefs int Coins 10\n");
  o.tracePath = d.Path("trace.jsonl");
  Outcome r = RunHeadless(o);
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<json> lines = TraceLines(*o.tracePath);
  ASSERT_GE(lines.size(), 4u);
  for (const json& j : lines)
    for (const char* field : {"t", "g", "f", "kind", "name"}) EXPECT_TRUE(j.contains(field)) << j.dump();
  EXPECT_EQ(lines.front()["kind"], "scene");
  EXPECT_EQ(lines.front()["name"], "FirstScene");
  EXPECT_EQ(lines.back()["kind"], "summary");
  EXPECT_EQ(lines.back()["name"], "end");
  EXPECT_EQ(lines.back()["value"], 0);
  // Thirty frames after the first: half a second of simulated time.
  EXPECT_EQ(lines.back()["f"], 31);
  // A sixtieth of a second has no exact binary form, hence the small tolerance.
  EXPECT_NEAR(lines.back()["t"].get<double>(), 0.5, 1e-6);
  std::string all;
  // Joins the events as kind:name, so one search covers both fields.
  for (const json& j : lines) all += j["kind"].get<std::string>() + ":" + j["name"].get<std::string>() + " ";
  EXPECT_NE(all.find("url:https://example.org/start"), std::string::npos) << all;
  EXPECT_NE(all.find("show:ModeSelP_VX"), std::string::npos) << all;
  EXPECT_NE(all.find("prefs:Coins"), std::string::npos) << all;
}

TEST(HeadlessRunner, ExitCodesTellSuccessFailureAndBadInput) {
  RunDir d;
  // A script with an optional limit on game time, and what the run must report for it.
  struct Case {
    std::string script;  // empty with no file: no script
    std::optional<double> maxSeconds;
    int code;
    const char* err;  // expected in standard error
    const char* summary;  // the summary's name, when a trace was written
  };
  // In the first two rows the last line would fail if it ran, so code 0 shows that quitting ends
  // the script at once. In the fifth, a wait of 100 s meets a limit of 5 s, which counts as a
  // failure. The last two are faults of the script itself and give code 2.
  const std::vector<Case> cases{
      {"wait 1\nquit\nexpect shown Nothing\n", {}, 0, "", "quit"},
      {"call RunnerMenu.OnQuit\nexpect shown Nothing\n", {}, 0, "", "quit"},
      {"wait 1\nexpect hidden Playbtn\n", {}, 1, "s.scn:2: expect hidden Playbtn: Playbtn is shown", "fail"},
      {"until show Nothing 2\n", {}, 1, "s.scn:1: until show Nothing 2: not seen within 2 s", "fail"},
      {"wait 100\n", 5.0, 1, "s.scn:1: wait 100: game time reached the limit of 5 s", "fail"},
      {"wait 1\nclik Playbtn\n", {}, 2, "s.scn:2: unknown command 'clik'", nullptr},
      {"call RunnerMenu.OnNothing\n", {}, 2, "s.scn:1: no handler RunnerMenu.OnNothing is known", nullptr},
  };
  for (const Case& c : cases) {
    fs::app::HeadlessOptions o;
    o.scriptPath = d.Write("s.scn", c.script);
    o.tracePath = d.Path("t.jsonl");
    o.maxGameSeconds = c.maxSeconds;
    // Clears the trace of the case before, so that a file found afterwards can only come from this
    // run.
    fsys::remove(*o.tracePath);
    Outcome r = RunHeadless(o);
    EXPECT_EQ(r.code, c.code) << c.script << r.err;
    // An empty expected text is found in any string, so the rows that succeed put no demand on
    // standard error.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << "wanted: " << c.err << "\ngot: " << r.err;
    if (c.summary) {
      std::vector<json> lines = TraceLines(*o.tracePath);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back()["kind"], "summary");
      EXPECT_EQ(lines.back()["name"], c.summary) << c.script;
      // The value in the summary must agree with the exit code of the process.
      EXPECT_EQ(lines.back()["value"], c.code);
    } else {
      // A script error stops before the game starts.
      EXPECT_FALSE(fsys::exists(*o.tracePath));
    }
  }

  fs::app::HeadlessOptions missing;
  missing.scriptPath = d.Path("absent.scn");
  EXPECT_EQ(RunHeadless(missing).code, 2);
  fs::app::HeadlessOptions badTrace;
  // The parent directory does not exist, so opening the trace fails, and that counts as bad input
  // and not as a failed run.
  badTrace.tracePath = d.Path("no/such/dir/t.jsonl");
  Outcome t = RunHeadless(badTrace);
  EXPECT_EQ(t.code, 2);
  EXPECT_NE(t.err.find("cannot open the trace file"), std::string::npos);
}

TEST(HeadlessRunner, PrefsFileKeepsStateBetweenRunsAndNoFileStartsFresh) {
  RunDir d;
  fs::app::HeadlessOptions first;
  first.prefsPath = d.Path("prefs.sqlite");
  first.scriptPath = d.Write("a.scn", "prefs int Coins 1234\nprefs text IsPrivacyAccepted Yes\n");
  ASSERT_EQ(RunHeadless(first).code, 0);
  // With a preferences file in use, the analytics log appears in the same directory.
  EXPECT_TRUE(fsys::exists(d.dir / "analytics.jsonl"));

  fs::app::HeadlessOptions second;
  second.prefsPath = first.prefsPath;
  second.scriptPath = d.Write("b.scn", "expect prefs Coins 1234\nexpect prefs IsPrivacyAccepted Yes\n");
  Outcome kept = RunHeadless(second);
  EXPECT_EQ(kept.code, 0) << kept.err;

  fs::app::HeadlessOptions fresh;
  // The same script as before but with no preferences file. Values of the earlier runs must not
  // show through, so the expectation that just held now fails with code 1.
  fresh.scriptPath = second.scriptPath;
  Outcome memory = RunHeadless(fresh);
  EXPECT_EQ(memory.code, 1);
  EXPECT_NE(memory.err.find("Coins is absent"), std::string::npos) << memory.err;
}

TEST(HeadlessRunner, TheSeedMakesRunsRepeatableAndFramesRunsACountedRun) {
  RunDir d;
  // Returns the whole trace as text. The script is the same for each seed, so a difference between
  // two traces comes from the seed.
  auto traceFor = [&](uint64_t seed) {
    fs::app::HeadlessOptions o;
    o.seed = seed;
    o.scriptPath = d.Write("r.scn", "call RunnerMenu.OnRoll\nwait 0.2\ncall RunnerMenu.OnRoll\n");
    std::string name = "r";
    name += std::to_string(seed);
    name += ".jsonl";
    o.tracePath = d.Path(name);
    EXPECT_EQ(RunHeadless(o).code, 0);
    std::ifstream in(*o.tracePath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string a = traceFor(7);
  // Repeats the run into the same file. The first trace is already held in memory, and the two
  // must match to the last character.
  EXPECT_EQ(a, traceFor(7));
  EXPECT_NE(a, traceFor(8));
  // Shows that the handler's random numbers do reach the trace. Otherwise the comparisons would
  // say little about the seed.
  EXPECT_NE(a.find("roll "), std::string::npos);

  fs::app::HeadlessOptions frames;
  frames.frames = 10;
  frames.tracePath = d.Path("frames.jsonl");
  EXPECT_EQ(RunHeadless(frames).code, 0);
  std::vector<json> lines = TraceLines(*frames.tracePath);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["kind"], "summary");
  // A run of ten frames ends on frame 10 exactly, with no frame added after the count.
  EXPECT_EQ(lines.back()["f"], 10);
}

TEST(HeadlessRunner, TheDemoTellsItsRunInWordsNotJson) {
  fs::app::HeadlessOptions o;
  o.demo = true;
  // Ends the demo as a failure, should its script wait for something that never comes, instead of
  // letting it run on.
  o.maxGameSeconds = 600;
  // The demo scenario plays the real game, so it runs on the game's scenes.
  Outcome r = RunHeadless(o, fs::app::DefaultGameCatalog());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("] scene FirstScene loaded\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("] result: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('{'), std::string::npos) << r.out;
}

}  // namespace
