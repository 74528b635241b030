/*
 * Runs parsed scenarios against a small live engine and checks three things: the run's result, the
 * state of the game objects and the events the trace recorded. Harness owns the engine, the stores
 * and services it uses, and one scene with a probe behaviour and several buttons. Its Run parses a
 * script and gives it to a new ScriptInterpreter, which steps the engine through a callback
 * whenever a command has to wait. Time therefore moves only by steps of the fixture, 60 to the
 * second, so the tests can count exact frames.
 */
#include "app/script_interpreter.h"

#include <gtest/gtest.h>

#include "platform/ads_sdk/ads_sdk.h"
#include "platform/engine/ui_components.h"
#include "platform/prefs/memory_prefs_store.h"
#include "state/autopilot_switch.h"
#include "state/handler_registry.h"
#include "support/engine_fixture.h"

namespace {

using fs::app::RunOutcome;
using fs::app::RunResult;
using fs::app::TraceEvent;

// The behaviour a script drives: a handler of each shape, and the ways a
// game changes what the trace and the script can see.
class ScriptProbe : public fs::Behaviour {
 public:
  // The interpreter's messages call the behaviour by this name, which is also the one
  // RegisterProbe registers its handlers under.
  std::string_view TypeName() const override { return "ScriptProbe"; }
  int pauses = 0;
  // Starts at a value no script here passes, so a call that arrives can be told from none.
  int level = -1;
  fs::SceneObject ModeP;
  std::shared_ptr<fs::ads::FullScreenAd> ad;

  void OnClickPause() {
    ++pauses;
    // Stopping game time gives the trace a "timescale" event to record, as a pause in a game
    // would.
    GetEngine().SetTimeScale(0);
  }
  void OnLevel(int n) { level = n; }
  // Half a second of game time later, the panel appears.
  void ShowPanelSoon() {
    Invoke([this] { ModeP.SetActive(true); }, 0.5f);
  }
  void QuitSoon() {
    // Counted in real time, unlike ShowPanelSoon, so the quit would still come with the time scale
    // at zero.
    InvokeReal([this] { GetEngine().GetApplication().Quit(); }, 1.0f);
  }
  void ShowInterstitial() {
    auto* sdk = GetEngine().Service<fs::ads::AdsSdk>();
    sdk->Load(fs::ads::AdFormat::Interstitial, "unit", {},
              [this](std::shared_ptr<fs::ads::FullScreenAd> loaded, std::optional<fs::ads::LoadError>) {
                // The member keeps a reference to the advertisement after this callback has
                // returned. A load that fails passes none, which the check before Show allows for.
                ad = std::move(loaded);
                if (ad) ad->Show();
              });
  }
};

// Every Harness calls this again, so registering the same names repeatedly must do no harm.
void RegisterProbe() {
  shared::Handlers<ScriptProbe>("ScriptProbe")
      .Add("OnClickPause", &ScriptProbe::OnClickPause)
      .Add("OnLevel", &ScriptProbe::OnLevel)
      .Add("ShowPanelSoon", &ScriptProbe::ShowPanelSoon)
      .Add("QuitSoon", &ScriptProbe::QuitSoon)
      .Add("ShowInterstitial", &ScriptProbe::ShowInterstitial);
}

// A scene with the probe, a panel, and buttons in each state a click meets.
struct Harness {
  // The order of the members matters. The engine is given the addresses of the store and the ad
  // service, so both are declared before the fixture and destroyed after it; the trace is built
  // from the engine, so it comes after the fixture and goes first.
  fs::MemoryPrefsStore prefs;
  fs::ads::AdsSdk ads;
  fs::AutopilotSwitch autopilot;
  std::vector<TraceEvent> events;
  int playClicks = 0;
  fs::testing::EngineFixture f;
  fs::app::TraceWriter trace{f.engine()};
  ScriptProbe* probe = nullptr;

  Harness() {
    RegisterProbe();
    fs::Engine& e = f.engine();
    e.SetPrefs(&prefs);
    e.SetService(&ads);
    // The ad service has no clock of its own here: it is told the engine's real time by this
    // poller, so loads and closings go forward only as the engine is stepped.
    e.AddPoller([this] { ads.Update(f.engine().GetTime().RealTime()); });
    trace.WatchPrefs(prefs);
    trace.WatchAds(ads);
    // Keeps a copy of each event, in order, for Count and for the tests that look at the first or
    // last one.
    trace.AddSink([this](const TraceEvent& ev) { events.push_back(ev); });
    e.RegisterScene(1, "MainScene", [this](fs::Engine& en) {
      // The scene builder fills this pointer while the scene loads, so it is null before
      // LoadSceneNow and would be stale once the probe is destroyed.
      probe = en.CreateObject("ScriptProbe").AddComponent<ScriptProbe>();
      probe->ModeP = en.CreateObject("ModeP");
      probe->ModeP.SetActive(false);
      fs::SceneObject play = en.CreateObject("PlayBtn");
      play.AddComponent<fs::Button>()->AddListener([this] {
        ++playClicks;
        probe->ModeP.SetActive(true);
      });
      en.CreateObject("LockedBtn").AddComponent<fs::Button>()->interactable = false;
      fs::SceneObject hidden = en.CreateObject("HiddenBtn");
      hidden.AddComponent<fs::Button>();
      hidden.SetActive(false);
      en.CreateObject("OffBtn").AddComponent<fs::Button>()->SetEnabled(false);
    });
    e.LoadSceneNow(1);
    f.Step();
    // What the scene's own set-up traced is not part of any test.
    events.clear();
  }

  // Runs a script against the harness as it now is. The interpreter is new each time but the
  // engine, store and events carry over, so a second Run sees what the first one left. A script
  // that does not parse comes back as a failed run.
  RunResult Run(std::string_view script, fs::app::RunLimits limits = {}) {
    auto parsed = fs::app::ParseScenario(script, "s.scn");
    EXPECT_TRUE(parsed.Ok()) << parsed.error;
    if (!parsed.Ok()) return {RunOutcome::Failed, parsed.error};
    // The step callback is the interpreter's way to let time pass; each call advances the engine
    // by one fixture step.
    fs::app::ScriptInterpreter interpreter({&f.engine(), &trace, [this] { f.Step(); }, &ads, &autopilot}, limits);
    return interpreter.Run(*parsed.scenario);
  }
  uint64_t Frame() { return f.engine().GetTime().FrameCount(); }
  int Count(std::string_view kind, std::string_view name) const {
    int n = 0;
    for (const TraceEvent& e : events) n += e.kind == kind && e.name == name;
    return n;
  }
};

TEST(ScriptInterpreter, CallsHandlersOnTheLiveBehaviourWithTheirArgument) {
  Harness h;
  RunResult r = h.Run("call ScriptProbe.OnLevel 7\ncall ScriptProbe.OnClickPause");
  EXPECT_EQ(r.outcome, RunOutcome::Ended) << r.message;
  EXPECT_EQ(h.probe->level, 7);
  EXPECT_EQ(h.probe->pauses, 1);
  EXPECT_EQ(h.Count("timescale", "0"), 1);
}

TEST(ScriptInterpreter, ACallWithNoLiveBehaviourFailsAtItsLine) {
  Harness h;
  h.probe->Object().Destroy();
  RunResult r = h.Run("wait 0.1\ncall ScriptProbe.OnClickPause\ncall ScriptProbe.OnLevel 2");
  EXPECT_EQ(r.outcome, RunOutcome::Failed);
  EXPECT_EQ(r.ExitCode(), 1);
  EXPECT_EQ(r.message, "s.scn:2: call ScriptProbe.OnClickPause: no live ScriptProbe");
  ASSERT_FALSE(h.events.empty());
  EXPECT_EQ(h.events.back().kind, "fail");
  EXPECT_EQ(h.events.back().name, "call");
  EXPECT_EQ(std::get<std::string>(h.events.back().value), r.message);
}

TEST(ScriptInterpreter, ClickPressesOnlyAShownInteractableButton) {
  struct Case {
    const char* object;
    const char* error;  // empty: the click works
  };
  const Case cases[] = {
      {"PlayBtn", ""},
      {"HiddenBtn", "HiddenBtn is hidden"},
      {"LockedBtn", "the button of LockedBtn is not interactable"},
      {"OffBtn", "the button of OffBtn is disabled"},
      {"ScriptProbe", "ScriptProbe has no button"},
      {"Nowhere", "no object named Nowhere"},
  };
  for (const Case& c : cases) {
    // A new harness for each case keeps the successful click on PlayBtn from showing up in the
    // counts of the others.
    Harness h;
    RunResult r = h.Run(std::string("click ") + c.object);
    if (std::string_view(c.error).empty()) {
      EXPECT_EQ(r.outcome, RunOutcome::Ended) << r.message;
      EXPECT_EQ(h.playClicks, 1);
      EXPECT_TRUE(h.probe->ModeP.ActiveSelf());
      EXPECT_EQ(h.Count("show", "ModeP"), 1);
    } else {
      EXPECT_EQ(r.outcome, RunOutcome::Failed) << c.object;
      EXPECT_EQ(r.message, std::string("s.scn:1: click ") + c.object + ": " + c.error);
      EXPECT_EQ(h.playClicks, 0);
    }
  }
}

TEST(ScriptInterpreter, WaitsCountRealOrGameTimeAndAGameWaitAtScaleZeroGivesUp) {
  struct Case {
    double timeScale;
    const char* script;
    bool ok;
    uint64_t frames;  // stepped by the script
  };
  // At 60 steps a second a wait of 1 is 60 frames. At half speed, one second of game time takes
  // 120. A wait of 0 steps nothing, and 0.01 is shorter than a frame but still costs a whole one.
  // With time stopped, a game wait could never end, so it gives up after 3 real seconds, 180
  // frames.
  const Case cases[] = {
      {1, "wait 1", true, 60},
      {1, "wait 1 game", true, 60},
      {0.5, "wait 1 game", true, 120},
      {0, "wait 2 real", true, 120},
      {0, "wait 0", true, 0},
      {1, "wait 0.01", true, 1},
      // Gives up after the 3 s allowed below.
      {0, "wait 1 game", false, 180},
  };
  for (const Case& c : cases) {
    Harness h;
    h.f.engine().SetTimeScale(c.timeScale);
    const double game0 = h.f.engine().GetTime().GameTime();
    const uint64_t frame0 = h.Frame();
    fs::app::RunLimits limits;
    limits.gameWaitTimeoutSeconds = 3;
    RunResult r = h.Run(c.script, limits);
    EXPECT_EQ(r.outcome == RunOutcome::Ended, c.ok) << c.script << " at " << c.timeScale << ": " << r.message;
    EXPECT_EQ(h.Frame() - frame0, c.frames) << c.script << " at " << c.timeScale;
    if (c.timeScale == 0) {
      // Compared exactly: at scale zero the game clock must not creep at all.
      EXPECT_EQ(h.f.engine().GetTime().GameTime(), game0);
    }
    if (!c.ok) {
      EXPECT_NE(r.message.find("game time did not pass within 3 s"), std::string::npos) << r.message;
    }
  }
}

TEST(ScriptInterpreter, UntilWaitsForAMatchingEventSinceItBeganOrTimesOut) {
  {
    Harness h;
    const uint64_t frame0 = h.Frame();
    RunResult r = h.Run("call ScriptProbe.ShowPanelSoon\nuntil show ModeP 2");
    EXPECT_EQ(r.outcome, RunOutcome::Ended) << r.message;
    // Half a second of game time: the frame the delayed call ran in.
    EXPECT_EQ(h.Frame() - frame0, 30u);
  }
  {
    Harness h;
    const uint64_t frame0 = h.Frame();
    RunResult r = h.Run("until show ModeP 1");
    EXPECT_EQ(r.outcome, RunOutcome::Failed);
    EXPECT_EQ(r.message, "s.scn:1: until show ModeP 1: not seen within 1 s");
    // The full timeout was used, 1 s or 60 frames, before the command failed.
    EXPECT_EQ(h.Frame() - frame0, 60u);
  }
  {
    // The click showed the panel before until began: until does not see it.
    Harness h;
    RunResult r = h.Run("click PlayBtn\nuntil show ModeP 0.5");
    EXPECT_EQ(r.outcome, RunOutcome::Failed);
    // The event did happen, once, so the failure is due to when it came and not to a missing
    // trace.
    EXPECT_EQ(h.Count("show", "ModeP"), 1);
  }
}

TEST(ScriptInterpreter, PrefsCommandsWriteTheStoreAndExpectsCompareWhatIsThere) {
  Harness h;
  // A key that was never written passes as 0 but, further down, fails against 3 with a message
  // that says it is absent. Values with blanks are taken to the end of the line.
  RunResult r = h.Run(
      "prefs int Coins 500\n"
      "prefs text Name Bob Smith\n"
      "prefs text Empty \"\"\n"
      "expect prefs Coins 500\n"
      "expect prefs Name Bob Smith\n"
      "expect prefs Empty \"\"\n"
      "expect prefs Absent 0\n"
      "expect shown PlayBtn\n"
      "expect hidden ModeP\n");
  EXPECT_EQ(r.outcome, RunOutcome::Ended) << r.message;
  EXPECT_EQ(h.prefs.GetInt("Coins"), 500);
  EXPECT_EQ(h.prefs.GetString("Name"), "Bob Smith");
  ASSERT_GE(h.events.size(), 3u);
  EXPECT_EQ(h.events[0].kind, "prefs");
  EXPECT_EQ(h.events[0].name, "Coins");
  // The trace holds even an integer setting as text.
  EXPECT_EQ(std::get<std::string>(h.events[0].value), "500");

  struct Case {
    const char* line;
    const char* error;
  };
  const Case failing[] = {
      {"expect prefs Coins 400", "Coins holds the integer 500"},
      {"expect prefs Coins abc", "Coins holds the integer 500"},
      {"expect prefs Name Bob", "Name holds the text \"Bob Smith\""},
      {"expect prefs Absent 3", "Absent is absent"},
      {"expect shown ModeP", "ModeP is hidden"},
      {"expect hidden PlayBtn", "PlayBtn is shown"},
      {"expect hidden Ghost", "no object named Ghost"},
      {"expect shown Ghost", "no object named Ghost"},
  };
  // These reuse the harness, so they rely on what the first script left: Coins at 500, PlayBtn
  // shown and ModeP hidden. A failed expect changes none of that, so the order of the cases does
  // not matter.
  for (const Case& c : failing) {
    RunResult f = h.Run(c.line);
    EXPECT_EQ(f.outcome, RunOutcome::Failed) << c.line;
    EXPECT_EQ(f.message, std::string("s.scn:1: ") + c.line + ": " + c.error);
  }
}

TEST(ScriptInterpreter, SwitchesReachTheApplicationTheAutopilotAndTheAdNetwork) {
  Harness h;
  fs::Application& app = h.f.engine().GetApplication();
  // The settings live in the harness's objects and not in the interpreter, so they can be read
  // after the run and last into the next one.
  EXPECT_EQ(h.Run("net offline\nautopilot on\nads nofill").outcome, RunOutcome::Ended);
  EXPECT_EQ(app.InternetReachability(), fs::Reachability::NotReachable);
  EXPECT_TRUE(h.autopilot.on);
  EXPECT_EQ(h.ads.GetNetworkBehaviour().fillRate, 0.0);

  EXPECT_EQ(h.Run("ads fail-show").outcome, RunOutcome::Ended);
  EXPECT_TRUE(h.ads.GetNetworkBehaviour().failShows);
  // Each ads command sets the whole behaviour: fail-show brings the fill rate back from the 0 that
  // nofill left, since an advertisement must load before its showing can fail. In the same way,
  // fill clears failShows below.
  EXPECT_EQ(h.ads.GetNetworkBehaviour().fillRate, 1.0);

  EXPECT_EQ(h.Run("net online\nautopilot off\nads fill").outcome, RunOutcome::Ended);
  EXPECT_EQ(app.InternetReachability(), fs::Reachability::Reachable);
  EXPECT_FALSE(h.autopilot.on);
  EXPECT_FALSE(h.ads.GetNetworkBehaviour().failShows);
}

TEST(ScriptInterpreter, AdCloseEndsTheShownAdvertisementBeforeItsViewerWould) {
  Harness h;
  // Without `ad close` the viewer closes it only after 5 s.
  RunResult r = h.Run(
      "call ScriptProbe.ShowInterstitial\n"
      "until ad interstitial.opened 2\n"
      "ad close\n"
      "until ad interstitial.closed 0.5\n"
      "ad close\n");
  EXPECT_EQ(r.outcome, RunOutcome::Ended) << r.message;
  EXPECT_EQ(h.Count("ad", "interstitial.closed"), 1);
  // The second close found nothing to close, which the trace tells.
  EXPECT_EQ(h.Count("log", "ad close: no advertisement on screen"), 1);

  // With no fill the load itself fails, so the event waited for never comes and until runs into
  // its 2 s timeout.
  Harness nofill;
  RunResult empty = nofill.Run("ads nofill\ncall ScriptProbe.ShowInterstitial\nuntil ad interstitial.opened 2");
  EXPECT_EQ(empty.outcome, RunOutcome::Failed);
  EXPECT_EQ(nofill.Count("ad", "interstitial.failed"), 1);
}

TEST(ScriptInterpreter, QuitEndsTheRunWhetherScriptedOrAskedByTheGame) {
  {
    Harness h;
    // No object is called Ghost, so the expect would fail the run if it were reached. A result of
    // Quit proves that the commands after it were skipped.
    RunResult r = h.Run("quit\nexpect shown Ghost");
    EXPECT_EQ(r.outcome, RunOutcome::Quit);
    EXPECT_EQ(r.ExitCode(), 0);
  }
  {
    Harness h;
    const uint64_t frame0 = h.Frame();
    RunResult r = h.Run("call ScriptProbe.QuitSoon\nwait 10\nexpect shown Ghost");
    EXPECT_EQ(r.outcome, RunOutcome::Quit);
    // The game's own quit comes after 1 s, 60 frames, and breaks off the wait of 10 s at once.
    EXPECT_EQ(h.Frame() - frame0, 60u);
  }
}

TEST(ScriptInterpreter, TheGameTimeLimitFailsTheRunAtTheLineItWasOn) {
  Harness h;
  fs::app::RunLimits limits;
  limits.maxGameSeconds = 1.0;
  RunResult r = h.Run("wait 0.5\nwait 5\nexpect shown Ghost", limits);
  EXPECT_EQ(r.outcome, RunOutcome::Failed);
  // The first wait uses half a second, so the limit falls within the second one, and the message
  // names that line and not the one after it.
  EXPECT_EQ(r.message, "s.scn:2: wait 5: game time reached the limit of 1 s");
  ASSERT_FALSE(h.events.empty());
  EXPECT_EQ(h.events.back().kind, "fail");
  EXPECT_EQ(h.events.back().name, "max-seconds");
  EXPECT_NEAR(h.f.engine().GetTime().GameTime(), 1.0, 1e-6);

  // Time standing still does not reach the limit.
  Harness paused;
  paused.f.engine().SetTimeScale(0);
  // Three real seconds pass while the game clock stands still, so the limit of 1 s of game time is
  // not touched.
  EXPECT_EQ(paused.Run("wait 3", limits).outcome, RunOutcome::Ended);
}

}  // namespace
