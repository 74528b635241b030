/*
 * Drives the game into a list of named screens and audits the layout of each. States builds the
 * list as data: saves, a start scene, and script text with an optional direct call between two
 * scripts. For each selected entry RunLayoutCheck calls Visit, which builds services and an
 * engine, starts at the consent gate, runs the steps, then collects the interface, adds the touch
 * controls and audits it together with the banner areas. A state that cannot be reached is
 * reported apart from layout faults, so a broken path is not mistaken for a layout without faults.
 */
#include "app/layout_check.h"

#include <functional>
#include <memory>
#include <utility>

#include "ads/ads_manager.h"
#include "app/game_catalog.h"
#include "app/game_services.h"
#include "app/headless_runner.h"
#include "app/script_interpreter.h"
#include "app/trace_writer.h"
#include "level/player_handler_vx.h"
#include "platform/engine/clock.h"
#include "platform/engine/engine.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/scene_ui.h"
#include "platform/ui/ui_scale.h"
#include "scenes/driving_controls.h"
#include "state/prefs_keys.h"

namespace fs::app {

namespace {

// One screen or pop-up and how a player reaches it: the saves it starts
// from, the scene it starts in, the scenario steps that lead there and, for
// what no button leads to quickly (a failed or won level), the controller's
// own sequence started directly.
struct LayoutState {
  // Dots group related states, as RunLayoutCheck selects by prefix: "menu.privacy" also picks
  // "menu.privacy.withdraw".
  std::string name;
  // 0 stays at the consent gate, 1 is the menu the gate leads to, and any other index is loaded
  // from the menu.
  int startScene = 1;
  std::vector<std::pair<std::string, int>> ints;
  std::string script;
  // Called between script and after, and skipped when script failed; left empty where the script
  // steps alone lead to the state.
  std::function<void(Engine&)> action;
  std::string after;
  // False leaves the acceptance unsaved, which the consent states need for PrivacyPanel to appear.
  bool privacyAccepted = true;
};

const char* kMenu = "until show MainP_VX 30\nwait 1\n";
// Starts with its own wait for the menu, so it is used in place of kMenu and not after it.
const char* kToGarage =
    "until show MainP_VX 30\nclick PlayBtn\nuntil show ModeSelP_VX 10\nclick CityModeBtn\n"
    "until show LEVELsP_VX 30\nclick L1\nuntil show VehicleSelP_VX 30\nwait 1\n";
// A fragment for a screen that has RewardBtn, so it follows kMenu or kToGarage. Ads are set to
// fill first, as the last step waits for the reward to be earned.
const char* kCoinsReward =
    "ads fill\nclick RewardBtn\nwait 1\nclick WatchCoinsAdBtn\nuntil ad rewarded.earned 10\n";
// For the level scene: it passes the story line and ends once GoS is shown, where the driving,
// pause and end-of-level states go on.
const char* kToPlay = "wait 2\nclick StoryLineBtn\nuntil show GoS 40\n";

void StartFailure(Engine&) {
  if (PlayerHandler_VX* h = PlayerHandler_VX::Instance()) h->StartSequence(h->Loading());
}
void StartCompletion(Engine&) {
  if (PlayerHandler_VX* h = PlayerHandler_VX::Instance()) {
    // The bus stops the clock when it reaches its goal; so does this stand-in
    // for the goal, or a short clock runs into its warning under the panels.
    h->VX_EngineStart = false;
    h->StartSequence(h->LoadingC());
  }
}

std::vector<LayoutState> States() {
  std::vector<LayoutState> s;
  // The first scene: the consent gate and the loading screen after it.
  s.push_back({"consent", 0, {}, "until show PrivacyPanel 10\nwait 2\n", {}, {}, false});
  s.push_back({"consent.loading", 0, {}, "until show PrivacyPanel 10\nwait 2\nclick AcceptBtn\nwait 0.3\n", {}, {}, false});

  // The menu and its pop-ups.
  const std::vector<std::pair<std::string, int>> rich = {{"Coins", 5000}};
  s.push_back({"menu.opening", 1, rich, "wait 1\n"});
  s.push_back({"menu", 1, rich, kMenu});
  s.push_back({"menu.settings", 1, rich, std::string(kMenu) + "click SettingsBtn\nwait 2\n"});
  const std::string privacy = std::string(kMenu) + "click SettingsBtn\nwait 1\nclick PrivacySettingsBtn\nwait 2\n";
  s.push_back({"menu.privacy", 1, rich, privacy});
  const std::string controls = std::string(kMenu) + "click SettingsBtn\nwait 1\nclick ControlsBtn\nwait 2\n";
  s.push_back({"menu.controls", 1, rich, controls});
  s.push_back({"menu.controls.listening", 1, rich, controls + "click AccelerateKeyBtn\nwait 0.5\n"});
  s.push_back({"menu.privacy.withdraw", 1, rich, privacy + "click WithdrawBtn\nwait 0.5\n"});
  s.push_back({"menu.privacy.withdrawn", 1, rich, privacy + "click WithdrawBtn\nclick WithdrawYesBtn\nwait 0.5\n"});
  s.push_back({"menu.what-we-send", 1, rich, privacy + "click WhatWeSendBtn\nwait 1\n"});
  s.push_back({"menu.what-we-send.cleared", 1, rich, privacy + "click WhatWeSendBtn\nclick ClearEventsBtn\nwait 1\n"});
  s.push_back({"menu.quit", 1, rich, std::string(kMenu) + "click ExitBtn\nwait 2\n"});
  s.push_back({"menu.coins-offer", 1, rich, std::string(kMenu) + "click RewardBtn\nwait 2\n"});
  s.push_back({"menu.coins-congrats", 1, rich, std::string(kMenu) + kCoinsReward + "wait 0.5\n"});
  s.push_back({"menu.after-coins", 1, rich, std::string(kMenu) + kCoinsReward + "until hide CongratsPopUp 10\nwait 1\n"});
  s.push_back({"menu.coins-no-ad", 1, rich,
               std::string(kMenu) + "ads nofill\nclick RewardBtn\nwait 1\nclick WatchCoinsAdBtn\nwait 0.5\n"});
  s.push_back({"menu.ad-notice", 1, rich, std::string(kMenu) + "ads nofill\nclick PlayBtn\nuntil show ModeSelP_VX 10\n"
                                                               "click CityModeBtn\nwait 0.3\n"});
  s.push_back({"modes", 1, rich, std::string(kMenu) + "click PlayBtn\nuntil show ModeSelP_VX 10\nwait 1\n"});
  s.push_back({"modes.loading", 1, rich,
               std::string(kMenu) + "click PlayBtn\nuntil show ModeSelP_VX 10\nclick CityModeBtn\nuntil show LoadingPanel 20\nwait 1\n"});
  // The two tables go by the same index: m = 1 gives "levels.parking", clicks ParkingModeBtn and
  // waits for ParkingP.
  const char* modeButtons[3][2] = {{"city", "CityModeBtn"}, {"parking", "ParkingModeBtn"}, {"impossible", "ImpossibleModeBtn"}};
  const char* modePanels[3] = {"LEVELsP_VX", "ParkingP", "IMpossibleP"};
  for (int m = 0; m < 3; ++m)
    s.push_back({std::string("levels.") + modeButtons[m][0], 1, rich,
                 std::string(kMenu) + "click PlayBtn\nuntil show ModeSelP_VX 10\nclick " + modeButtons[m][1] +
                     "\nuntil show " + modePanels[m] + " 30\nwait 1\n"});

  // The garage: owned and locked buses, buying, the notices and offers.
  s.push_back({"garage", 1, rich, kToGarage});
  s.push_back({"garage.locked", 1, rich, std::string(kToGarage) + "click NextBusBtn\nwait 0.5\n"});
  s.push_back({"garage.bought", 1, rich, std::string(kToGarage) + "click NextBusBtn\nclick BuyButton_VX\nwait 0.3\n"});
  s.push_back({"garage.not-enough-coins", 1, {{"Coins", 100}},
               std::string(kToGarage) + "click NextBusBtn\nclick BuyButton_VX\nwait 0.3\n"});
  s.push_back({"garage.unlock-offer", 1, rich, std::string(kToGarage) + "click NextBusBtn\nclick Unlockbtn\nwait 2\n"});
  s.push_back({"garage.after-coins", 1, rich, std::string(kToGarage) + kCoinsReward + "until hide CongratsPopUp 10\nwait 1\n"});

  // The level scene in each mode, through its phases.
  struct Level {
    const char* name;
    int mode, level;
  };
  // Mode and level go into the saves, so scene 2 opens on the wanted level without a trip through
  // the menu's screens.
  const Level levels[] = {{"city3", 1, 3}, {"parking1", 2, 1}, {"impossible1", 3, 1}};
  for (const Level& l : levels) {
    const std::vector<std::pair<std::string, int>> keys = {
        {"CurrentModeQZ", l.mode}, {"SelectedLevel", l.level}, {"SelectedVehicle", 0}, {"Coins", 5000}};
    const std::string n = l.name;
    s.push_back({n + ".instruction", 2, keys, "wait 3\n"});
    s.push_back({n + ".intro", 2, keys, "wait 2\nclick StoryLineBtn\nwait 1.5\n"});
    s.push_back({n + ".countdown", 2, keys, "wait 2\nclick StoryLineBtn\nuntil show StartP 40\nwait 1\n"});
    s.push_back({n + ".go", 2, keys, kToPlay});
    // The scheme number is also the index of its name. Each round adds it to a copy of keys, so
    // the states outside this loop keep the saves without it.
    for (int scheme = 0; scheme < 3; ++scheme) {
      const char* schemes[3] = {"buttons", "tilt", "wheel"};
      auto withScheme = keys;
      withScheme.emplace_back(std::string(prefs::kControl), scheme);
      s.push_back({n + ".driving." + schemes[scheme], 2, withScheme, std::string(kToPlay) + "wait 3\n"});
    }
    s.push_back({n + ".pause", 2, keys, std::string(kToPlay) + "wait 1\nclick PauseBtn\nuntil show PausePanel_VX 10\nwait 1\n"});
    s.push_back({n + ".failing", 2, keys, std::string(kToPlay) + "wait 1\nads nofill\n", StartFailure, "wait 1.5\n"});
    s.push_back({n + ".failed", 2, keys, std::string(kToPlay) + "wait 1\n", StartFailure, "until show failedP 30\nwait 1\n"});
    s.push_back({n + ".failed.no-thanks", 2, keys, std::string(kToPlay) + "wait 1\n", StartFailure,
                 "until show failedP 30\nclick NoThanksBtn\nwait 1\n"});
    s.push_back({n + ".failed.no-ad", 2, keys, std::string(kToPlay) + "wait 1\n", StartFailure,
                 "until show failedP 30\nads nofill\nclick SkipLevelAdBtn\nwait 0.5\n"});
    s.push_back({n + ".complete", 2, keys, std::string(kToPlay) + "wait 1\n", StartCompletion,
                 "until show CompleteP 30\nwait 1\n"});
    s.push_back({n + ".complete.congrats", 2, keys, std::string(kToPlay) + "wait 1\n", StartCompletion,
                 "until show CompleteP 30\nads fill\nclick DoubleCoinsBtn\nuntil ad rewarded.earned 10\nwait 0.5\n"});
    s.push_back({n + ".complete.next", 2, keys, std::string(kToPlay) + "wait 1\n", StartCompletion,
                 "until show CompleteP 30\nclick NoThanksBtn\nwait 1\n"});
    s.push_back({n + ".complete.loading", 2, keys, std::string(kToPlay) + "wait 1\n", StartCompletion,
                 "until show CompleteP 30\nclick NoThanksBtn\nclick Nextbtn\nuntil show LoadingPannel 20\nwait 1\n"});
  }
  const std::vector<std::pair<std::string, int>> city3 = {{"CurrentModeQZ", 1}, {"SelectedLevel", 3}, {"SelectedVehicle", 0}};
  s.push_back({"city3.intro.no-ad", 2, city3, "wait 2\nads nofill\nclick StoryLineBtn\nwait 0.5\nclick Cutscenebtn\nwait 0.5\n"});
  s.push_back({"city3.no-internet", 2, city3, "net offline\nuntil show NoInternetPopup 30\nwait 1\n"});
  s.push_back({"city1.driver-choice", 2, {{"CurrentModeQZ", 1}, {"SelectedLevel", 1}, {"SelectedVehicle", 0}},
               "wait 2\nclick StoryLineBtn\nuntil show driverbtn 60\nwait 1\n"});
  return s;
}

// The banner slots of the ad manager, each where it would show.
std::vector<ReservedRect> BannerRects(Vec2 canvas) {
  std::vector<ReservedRect> out;
  AdsManager* ads = AdsManager::Instance();
  if (!ads) return out;
  for (std::size_t i = 0; i < ads->bannerAd.size(); ++i) {
    ads::ScreenRect r = ads->bannerAd[i].PlacementOn(canvas);
    out.push_back({"banner slot " + std::to_string(i), {r.origin.x, r.origin.y, r.size.x, r.size.y}});
  }
  return out;
}

// Runs one state; empty `unreachable` when it was reached.
std::vector<std::string> Visit(const LayoutState& state, Vec2 canvas, std::string& unreachable) {
  // Each state gets its own services, clock and engine, so scenes left by one state are not there
  // for the next. The services are declared first and so outlive the engine, whose objects may
  // still call them as they end.
  ServiceOptions serviceOptions;
  GameServices services(serviceOptions);
  if (!services.DataError().empty()) {
    unreachable = services.DataError();
    return {};
  }
  ManualClock clock;
  auto engine = std::make_unique<Engine>(clock);
  services.Install(*engine);
  services.RegisterScenes(*engine);
  // Set before any scene loads, so the interface is laid out for the same canvas that the audit
  // uses.
  engine->GetScreen().width = static_cast<int>(canvas.x);
  engine->GetScreen().height = static_cast<int>(canvas.y);
  PrefsStore& prefs = services.Prefs();
  if (state.privacyAccepted) prefs.SetString(prefs::kIsPrivacyAccepted, "Yes");
  for (const auto& [key, value] : state.ints) prefs.SetInt(key, value);
  // The controls were made before the saves above were written, so the chosen scheme has to be
  // handed to them here.
  services.Controls().SetScheme(prefs.GetInt(prefs::kControl));

  // No output is opened; the trace is here for the interpreter, which needs the watched events for
  // steps such as until ad rewarded.earned.
  TraceWriter trace(*engine);
  trace.WatchPrefs(prefs);
  trace.WatchAds(services.Ads());
  trace.WatchAnalytics(services.Analytics());
  auto step = [&] {
    clock.Advance(kHeadlessFrameSeconds);
    engine->Frame();
  };
  // Every run starts at the consent gate, which alone starts the ad SDK;
  // the level is loaded from the menu once the gate has handed over.
  engine->LoadSceneNow(0);
  engine->Frame();
  if (state.startScene != 0) {
    // At 60 frames a simulated second this allows 30 s, or 1800 frames, for the gate to load the
    // menu.
    for (int frame = 0; frame < 60 * 30 && engine->ActiveSceneIndex() != 1; ++frame) step();
    if (engine->ActiveSceneIndex() != 1) {
      unreachable = "the menu did not load";
      return {};
    }
    if (state.startScene != 1) {
      engine->LoadScene(state.startScene);
      // A frame is run so that the requested scene can take over before the first step looks for
      // its objects.
      step();
    }
  }
  ScriptInterpreter interpreter({engine.get(), &trace, step, &services.Ads(), &services.Autopilot()}, {});
  // Does nothing once unreachable is set, so the message of the first failure is the one reported.
  // Both scripts share one interpreter and one engine, so after goes on from where script and
  // action left the game.
  auto run = [&](const std::string& text) {
    if (text.empty() || !unreachable.empty()) return;
    ScenarioParseResult parsed = ParseScenario(text, state.name);
    if (!parsed.Ok()) {
      unreachable = parsed.error;
      return;
    }
    RunResult result = interpreter.Run(*parsed.scenario);
    if (result.outcome == RunOutcome::Failed) unreachable = result.message;
  };
  run(state.script);
  if (unreachable.empty() && state.action) state.action(*engine);
  run(state.after);
  std::vector<std::string> faults;
  if (unreachable.empty()) {
    // No frame is run after the last step, so the audit sees the moment it left. The elements are
    // copied because AddTouchControls takes the collected interface and the list it extends as
    // separate arguments.
    SceneUi ui = CollectSceneUi(*engine, canvas);
    std::vector<UiElement> elements = ui.elements;
    scenes::AddTouchControls(*engine, ui, elements);
    faults = AuditLayout(*engine, elements, BannerRects(canvas), canvas);
  }
  // An empty list also comes back for a state that was not reached, so the caller must look at
  // unreachable first.
  return faults;
}

}  // namespace

std::vector<std::string> LayoutCheckStates() {
  std::vector<std::string> names;
  for (const LayoutState& s : States()) names.push_back(s.name);
  return names;
}

LayoutCheckResult RunLayoutCheck(int widthPx, int heightPx, std::FILE* out, const std::string& only) {
  RegisterGameHandlers();
  // The window size becomes a canvas size once here, and each state is laid out and audited in
  // canvas units.
  const Vec2 canvas = UiScale::ForWindow(widthPx, heightPx).CanvasSize();
  LayoutCheckResult result;
  for (const LayoutState& state : States()) {
    // rfind with position 0 tests for a prefix: "city3" picks "city3.pause" but not
    // "city1.driver-choice". A prefix that matches nothing gives zero states and no faults, so
    // check the count as well.
    if (!only.empty() && state.name.rfind(only, 0) != 0) continue;
    ++result.states;
    std::string unreachable;
    std::vector<std::string> faults = Visit(state, canvas, unreachable);
    std::string line = state.name + ":";
    if (!unreachable.empty()) {
      result.unreachable.push_back(state.name + ": " + unreachable);
      line += " not reached: " + unreachable;
    } else if (faults.empty()) {
      line += " ok";
    }
    // Faults "a" and "b" of menu print as "menu: a; b", while result keeps one entry for each.
    for (std::size_t i = 0; i < faults.size(); ++i) {
      line += (i ? "; " : " ") + faults[i];
      result.faults.push_back(state.name + ": " + faults[i]);
    }
    if (out) std::fprintf(out, "%s\n", line.c_str());
  }
  if (out)
    std::fprintf(out, "%dx%d: %d states, %zu faults, %zu not reached\n", widthPx, heightPx, result.states,
                 result.faults.size(), result.unreachable.size());
  return result;
}

}  // namespace fs::app
