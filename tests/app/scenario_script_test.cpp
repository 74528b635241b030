/*
 * Checks the scenario language from text to command list: ParseScenario on strings,
 * LoadScenarioFile on real files, and CheckHandlers on an already parsed scenario. Parsing gives
 * either a scenario or one error that begins with the script's name and line. Whether a called
 * handler exists is a separate, later step, which depends on what has been registered in the
 * process by then. No command is carried out here.
 */
#include "app/scenario_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/engine/component.h"
#include "state/handler_registry.h"

namespace {

using fs::app::CommandKind;
using fs::app::ParseScenario;
using fs::app::ScenarioCommand;

// Parses a script of one line and hands back its only command. On a failure it records the fault
// and returns a default command, so the caller's own checks still run instead of reading a missing
// entry.
ScenarioCommand ParseOne(std::string_view line) {
  auto r = ParseScenario(line, "t.scn");
  EXPECT_TRUE(r.Ok()) << line << " -> " << r.error;
  if (!r.Ok() || r.scenario->commands.size() != 1) {
    ADD_FAILURE() << "expected one command from: " << line;
    return {};
  }
  return r.scenario->commands[0];
}

TEST(ScenarioParser, ReadsEveryCommandWithItsFields) {
  {
    auto c = ParseOne("call PlayerHandler_VX.OnClickPause_VX");
    EXPECT_EQ(c.kind, CommandKind::Call);
    EXPECT_EQ(c.className, "PlayerHandler_VX");
    EXPECT_EQ(c.method, "OnClickPause_VX");
    EXPECT_FALSE(c.argument.has_value());
  }
  {
    auto c = ParseOne("  call ModeSelection_VX.OnLevel -3   # third");
    EXPECT_EQ(c.argument, -3);
    // The stored text has lost its leading blanks and its comment but keeps the command as
    // written, fit for quoting in a message.
    EXPECT_EQ(c.text, "call ModeSelection_VX.OnLevel -3");
  }
  {
    auto c = ParseOne("click Nextbtn");
    EXPECT_EQ(c.kind, CommandKind::Click);
    EXPECT_EQ(c.name, "Nextbtn");
  }
  {
    auto c = ParseOne("wait 2.5");
    EXPECT_EQ(c.kind, CommandKind::Wait);
    EXPECT_DOUBLE_EQ(c.seconds, 2.5);
    // A wait that names no clock counts real time, so it also ends while the game's time stands
    // still.
    EXPECT_EQ(c.clock, fs::app::WaitClock::Real);
    EXPECT_EQ(ParseOne("wait 3 game").clock, fs::app::WaitClock::Game);
    EXPECT_EQ(ParseOne("wait 0 real").clock, fs::app::WaitClock::Real);
  }
  {
    auto c = ParseOne("until scene PlayScene");
    EXPECT_EQ(c.kind, CommandKind::Until);
    EXPECT_EQ(c.eventKind, "scene");
    EXPECT_EQ(c.name, "PlayScene");
    // Without a number at the end the default timeout applies; the next check gives 12 and gets
    // 12.
    EXPECT_DOUBLE_EQ(c.seconds, fs::app::kDefaultUntilTimeoutSeconds);
    EXPECT_DOUBLE_EQ(ParseOne("until ad interstitial.show 12").seconds, 12.0);
  }
  EXPECT_TRUE(ParseOne("autopilot on").on);
  EXPECT_FALSE(ParseOne("autopilot off").on);
  EXPECT_EQ(ParseOne("net offline").kind, CommandKind::Net);
  EXPECT_FALSE(ParseOne("net offline").on);
  EXPECT_TRUE(ParseOne("net online").on);
  EXPECT_EQ(ParseOne("ads nofill").networkMode, fs::ads::NetworkMode::NoFill);
  EXPECT_EQ(ParseOne("ads fail-show").networkMode, fs::ads::NetworkMode::FailShow);
  EXPECT_EQ(ParseOne("ads fill").networkMode, fs::ads::NetworkMode::Fill);
  EXPECT_EQ(ParseOne("ad earn").adAction, fs::app::AdAction::Earn);
  EXPECT_EQ(ParseOne("ad close").adAction, fs::app::AdAction::Close);
  {
    auto c = ParseOne("prefs int Coins 2147483647");
    EXPECT_EQ(c.kind, CommandKind::PrefsInt);
    EXPECT_EQ(c.name, "Coins");
    // The largest 32-bit value still fits; the table of bad lines below refuses the number one
    // above it.
    EXPECT_EQ(c.argument, 2147483647);
  }
  {
    // Text values run to the end of the line, inner blanks and '#' kept.
    auto c = ParseOne("prefs text Greeting hello  big#world # comment");
    EXPECT_EQ(c.kind, CommandKind::PrefsText);
    // A '#' inside a word belongs to the value, while one after a blank starts a comment:
    // "big#world" stays whole and "# comment" is dropped along with the blank before it.
    EXPECT_EQ(c.value, "hello  big#world");
    // A pair of quotes stands for the empty text, which could not be written otherwise, as a
    // missing value is an error.
    EXPECT_EQ(ParseOne("prefs text IsAdRemoved \"\"").value, "");
  }
  {
    auto c = ParseOne("expect prefs IsPrivacyAccepted Yes");
    EXPECT_EQ(c.kind, CommandKind::ExpectPrefs);
    EXPECT_EQ(c.name, "IsPrivacyAccepted");
    EXPECT_EQ(c.value, "Yes");
  }
  EXPECT_EQ(ParseOne("expect shown CompleteP").kind, CommandKind::ExpectShown);
  EXPECT_EQ(ParseOne("expect hidden GoS").kind, CommandKind::ExpectHidden);
  EXPECT_EQ(ParseOne("quit").kind, CommandKind::Quit);
}

TEST(ScenarioParser, SkipsCommentsAndBlankLinesAndCountsLinesAcrossThem) {
  auto r = ParseScenario("# intro\r\n\r\n   \t\nclick A\r\n# more\nwait 1 # one second\n", "t.scn");
  ASSERT_TRUE(r.Ok()) << r.error;
  ASSERT_EQ(r.scenario->commands.size(), 2u);
  EXPECT_EQ(r.scenario->commands[0].line, 4);
  EXPECT_EQ(r.scenario->commands[0].name, "A");
  EXPECT_EQ(r.scenario->commands[1].line, 6);
  // A script with no commands is valid, not an error.
  EXPECT_TRUE(ParseScenario("", "empty.scn").scenario->commands.empty());
}

TEST(ScenarioParser, AByteOrderMarkAtTheStartIsSkipped) {
  // The literal is split because a hex escape takes in every hex digit that follows: joined up,
  // the 'c' of "click" would become part of the last escape.
  auto r = ParseScenario("\xEF\xBB\xBF" "click A\nquit\n", "bom.scn");
  ASSERT_TRUE(r.Ok()) << r.error;
  ASSERT_EQ(r.scenario->commands.size(), 2u);
  EXPECT_EQ(r.scenario->commands[0].name, "A");
  EXPECT_EQ(r.scenario->commands[0].line, 1);
}

TEST(ScenarioParser, BadLinesNameFileLineAndProblem) {
  struct Case {
    std::string_view script;
    const char* error;
  };
  // Each script must fail with a message that begins with the text beside it. "wait nan" and "wait
  // inf" are here because common number readers accept both words. The last script is given its
  // length, 9, since a string_view made from the bare literal would stop at the NUL and see only
  // "click A".
  const Case cases[] = {
      {"wait 1\nclik CompleteP", "t.scn:2: unknown command 'clik'"},
      {"call NoDot", "t.scn:1: expected <Class>.<Method>, got 'NoDot'"},
      {"call .M", "t.scn:1: expected <Class>.<Method>"},
      {"call A.B.C", "t.scn:1: expected <Class>.<Method>"},
      {"call A.B x", "t.scn:1: argument 'x' is not a 32-bit integer"},
      {"call A.B 2147483648", "t.scn:1: argument '2147483648' is not a 32-bit integer"},
      {"call A.B 1 2", "t.scn:1: expected 'call <Class>.<Method> [<int>]'"},
      {"click", "t.scn:1: expected 'click <ObjectName>'"},
      {"click A B", "t.scn:1: expected 'click <ObjectName>'"},
      {"wait", "t.scn:1: expected 'wait <seconds> [game|real]'"},
      {"wait -1", "t.scn:1: wait needs a number of seconds of 0 or more, got '-1'"},
      {"wait 1s", "t.scn:1: wait needs a number of seconds"},
      {"wait nan", "t.scn:1: wait needs a number of seconds"},
      {"wait inf", "t.scn:1: wait needs a number of seconds"},
      {"wait 1 scaled", "t.scn:1: expected 'game' or 'real', got 'scaled'"},
      {"until shwo X", "t.scn:1: unknown event kind 'shwo'"},
      {"until show", "t.scn:1: expected 'until <kind> <name> [<timeout seconds>]'"},
      {"until show X soon", "t.scn:1: timeout needs a number of seconds"},
      {"autopilot maybe", "t.scn:1: expected 'on' or 'off', got 'maybe'"},
      {"net on", "t.scn:1: expected 'online' or 'offline', got 'on'"},
      {"ads sometimes", "t.scn:1: expected 'fill', 'nofill' or 'fail-show'"},
      {"ad skip", "t.scn:1: expected 'close' or 'earn', got 'skip'"},
      {"prefs float X 1", "t.scn:1: expected 'prefs int <key> <value>' or 'prefs text <key> <value>'"},
      {"prefs int Coins lots", "t.scn:1: value 'lots' is not a 32-bit integer"},
      {"prefs int Coins", "t.scn:1: expected 'prefs int <key> <value>'"},
      {"prefs text Name", "t.scn:1: expected 'prefs text <key> <value>'"},
      {"expect prefs Coins", "t.scn:1: expected 'expect prefs <key> <value>'"},
      {"expect visible X", "t.scn:1: expected 'prefs', 'shown' or 'hidden' after expect, got 'visible'"},
      {"expect shown", "t.scn:1: expected 'expect shown <ObjectName>'"},
      {"quit now", "t.scn:1: expected 'quit'"},
      {std::string_view("click A\0B", 9), "t.scn:1: the line holds a NUL byte"},
  };
  for (const Case& c : cases) {
    auto r = ParseScenario(c.script, "t.scn");
    EXPECT_FALSE(r.Ok()) << c.script;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: an entry may leave out the tail of a long message.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << "script: " << c.script << "\n got: " << r.error;
  }
}

TEST(ScenarioParser, FilesThatCannotBeReadOrAreTooLargeAreRefused) {
  auto missing = fs::app::LoadScenarioFile("/nonexistent/dir/x.scn");
  EXPECT_FALSE(missing.Ok());
  EXPECT_NE(missing.error.find("cannot open"), std::string::npos);

  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  auto dir = std::filesystem::temp_directory_path() / ("fs_scn_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The stream lives in its own block so that it is closed, and its data written out, before the
    // file is loaded.
    std::ofstream big(dir / "big.scn");
    std::string line(1023, '#');
    // Each line is 1023 signs and a newline, 1024 bytes. The loop runs one time more than the
    // limit holds whole lines, so the file is over the limit by at most 1024 bytes. All of it is
    // comments, so only its size can be the reason for refusal.
    for (size_t i = 0; i <= fs::app::kMaxScenarioBytes / 1024; ++i) big << line << '\n';
  }
  auto big = fs::app::LoadScenarioFile((dir / "big.scn").string());
  EXPECT_FALSE(big.Ok());
  EXPECT_NE(big.error.find("larger than"), std::string::npos);

  {
    std::ofstream ok(dir / "ok.scn");
    ok << "wait 1\nbogus\n";
  }
  auto bad = fs::app::LoadScenarioFile((dir / "ok.scn").string());
  // A loaded file is named in its errors by the path it was opened with.
  EXPECT_EQ(bad.error, (dir / "ok.scn").string() + ":2: unknown command 'bogus'");
  std::filesystem::remove_all(dir);
}

// Supplies one handler of each shape, with and without an integer; the bodies are empty because
// they are looked up here and not run.
struct Registered : fs::Behaviour {
  void NoArg() {}
  void WithArg(int) {}
};

TEST(ScenarioParser, CallsAreCheckedAgainstTheRegisteredHandlers) {
  // Must come before the checks, which look the names up among the registered handlers. The class
  // name a script uses is the string given here, not the C++ name of the type.
  shared::Handlers<Registered>("ParserRegistered").Add("NoArg", &Registered::NoArg).Add("WithArg", &Registered::WithArg);
  auto check = [](std::string_view script) {
    auto r = ParseScenario(script, "h.scn");
    // Parsing has to succeed even for the unknown handler below: a well-formed call is accepted
    // first and refused only by CheckHandlers.
    EXPECT_TRUE(r.Ok()) << r.error;
    return fs::app::CheckHandlers(*r.scenario);
  };
  // An empty string means that every call in the scenario was found and fits its handler.
  EXPECT_EQ(check("call ParserRegistered.NoArg\ncall ParserRegistered.WithArg 4"), "");
  EXPECT_EQ(check("wait 1\ncall ParserRegistered.Nope"), "h.scn:2: no handler ParserRegistered.Nope is known");
  EXPECT_EQ(check("call ParserRegistered.WithArg"), "h.scn:1: ParserRegistered.WithArg needs an integer argument");
  EXPECT_EQ(check("call ParserRegistered.NoArg 1"), "h.scn:1: ParserRegistered.NoArg takes no argument");
}

}  // namespace
