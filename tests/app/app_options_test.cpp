/*
 * Drives two functions that need no window, no file and no running game: the parser that turns the
 * argument list into options or a one-line error, and the one that turns a trace event into a line
 * of readable account. The parser tests first read accepted command lines field by field, then go
 * through a table of refused ones. The last test does the same with events, where some rows expect
 * a line and others expect nothing. No state passes from one test to another.
 */
#include "app/app_options.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/demo_account.h"

namespace {

using fs::app::AppMode;

// Lets a test write its arguments as a braced list. The views point at string literals, which live
// as long as the program, so nothing in the result can outlast the text it came from.
fs::app::OptionsResult Parse(std::vector<std::string_view> args) { return fs::app::ParseAppOptions(args); }

TEST(AppOptions, ReadsEveryHeadlessOption) {
  // The lone dash after --trace is taken as its value and not as an option of its own.
  auto r = Parse({"--headless", "--prefs", "p.sqlite", "--script", "s.scn", "--trace", "-", "--realtime", "--seed",
                  "42", "--max-seconds", "90.5", "--real-http"});
  // The lines below reach through options, so a refused parse has to end the test here instead of
  // going on with no options.
  ASSERT_TRUE(r.Ok()) << r.error;
  const auto& h = r.options->headless;
  EXPECT_EQ(r.options->mode, AppMode::Headless);
  EXPECT_EQ(h.prefsPath, "p.sqlite");
  EXPECT_EQ(h.scriptPath, "s.scn");
  EXPECT_EQ(h.tracePath, "-");
  EXPECT_TRUE(h.realtime);
  EXPECT_EQ(h.seed, 42u);
  // 90.5 has an exact binary form, so plain equality holds here without a tolerance.
  EXPECT_EQ(h.maxGameSeconds, 90.5);
  EXPECT_TRUE(h.realHttp);
  // Real requests are off unless asked for, so a bare headless run must leave the flag false.
  EXPECT_FALSE(Parse({"--headless"}).options->headless.realHttp);

  EXPECT_EQ(Parse({}).options->mode, AppMode::Window);
  // --prefs by itself does not turn the run headless, unlike --script or --realtime, which are
  // refused without --headless.
  EXPECT_EQ(Parse({"--prefs", "p"}).options->mode, AppMode::Window);
  EXPECT_EQ(Parse({"--version"}).options->mode, AppMode::Version);
  // --help wins over the options beside it, while --version next to --headless is refused, as the
  // table of errors below shows.
  EXPECT_EQ(Parse({"--headless", "--help"}).options->mode, AppMode::Help);
  // --frames and --demo run headless without saying so.
  auto frames = Parse({"--frames", "10"});
  EXPECT_EQ(frames.options->mode, AppMode::Headless);
  EXPECT_EQ(frames.options->headless.frames, 10u);
  EXPECT_TRUE(Parse({"--demo"}).options->headless.demo);
  EXPECT_EQ(Parse({"--demo"}).options->mode, AppMode::Headless);
  // This option takes two values in a fixed order, the size and then the file name.
  auto icon = Parse({"--render-icon", "48", "icon.png"});
  ASSERT_TRUE(icon.Ok()) << icon.error;
  EXPECT_EQ(icon.options->mode, AppMode::RenderIcon);
  EXPECT_EQ(icon.options->iconSizePx, 48);
  EXPECT_EQ(icon.options->iconPath, "icon.png");
}

TEST(AppOptions, ReadsTheLayoutCheckAndScriptedClicks) {
  auto check = Parse({"--layout-check", "--size", "1024x600"});
  ASSERT_TRUE(check.Ok()) << check.error;
  EXPECT_EQ(check.options->mode, AppMode::LayoutCheck);
  EXPECT_EQ(check.options->widthPx, 1024);
  EXPECT_EQ(check.options->heightPx, 600);

  // The plus sign separates clicks and each one reads X,Y@FRAME, so the second piece, 592,22@1750,
  // becomes x 592, y 22 at frame 1750.
  auto clicks = Parse({"--click", "320,245@640+592,22@1750"});
  ASSERT_TRUE(clicks.Ok()) << clicks.error;
  ASSERT_EQ(clicks.options->clicks.size(), 2u);
  EXPECT_EQ(clicks.options->clicks[1].x, 592);
  EXPECT_EQ(clicks.options->clicks[1].y, 22);
  EXPECT_EQ(clicks.options->clicks[1].frame, 1750);
  // The click itself is well formed. It is the pairing with --headless that gets refused.
  EXPECT_FALSE(Parse({"--headless", "--click", "1,1@1"}).Ok());

  // --frames alone selects the headless mode, as checked above, but together with --screenshot the
  // run stays in the window.
  auto end = Parse({"--autopilot", "--screenshot", "e.png", "--frames", "9000", "--screenshot-after", "End_CutScene@2@120"});
  ASSERT_TRUE(end.Ok()) << end.error;
  EXPECT_EQ(end.options->mode, AppMode::Window);
  EXPECT_TRUE(end.options->autopilot);
  // The frame count follows the last '@'; a name may hold one.
  EXPECT_EQ(end.options->shotAfterObject, "End_CutScene@2");
  EXPECT_EQ(end.options->shotAfterFrames, 120);
  // Zero is what the field holds when --draw-from is not given. The option refuses 0 as a value,
  // so the two cases cannot be confused.
  EXPECT_EQ(end.options->drawFrom, 0);

  auto late = Parse({"--screenshot", "e.png", "--frames", "90", "--draw-from", "60"});
  ASSERT_TRUE(late.Ok()) << late.error;
  EXPECT_EQ(late.options->drawFrom, 60);
  // The word 'shown' is valid only because --screenshot-after names an object to wait for. Without
  // that option the parser refuses it.
  auto shown = Parse({"--screenshot", "e.png", "--frames", "90", "--screenshot-after", "X@3", "--draw-from", "shown"});
  ASSERT_TRUE(shown.Ok()) << shown.error;
  // The word is kept in the same field as a frame number, so code that reads drawFrom has to test
  // for this constant before it treats the value as a frame.
  EXPECT_EQ(shown.options->drawFrom, fs::app::AppOptions::kDrawFromShown);
}

TEST(AppOptions, ReadsTheLevelReportOptions) {
  const std::vector<std::string_view> all{"--level-report"};
  auto r = fs::app::ParseAppOptions(all);
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.options->mode, fs::app::AppMode::LevelReport);
  // With no --mode the field stays empty rather than 0. For jobs, 0 stands for not given, since
  // --jobs accepts 1 to 256 only.
  EXPECT_FALSE(r.options->report.mode.has_value());
  EXPECT_EQ(r.options->report.jobs, 0);
  // --level is accepted only along with --mode, so the two are given together.
  const std::vector<std::string_view> one{"--level-report", "--mode", "2", "--level", "7", "--jobs", "3"};
  r = fs::app::ParseAppOptions(one);
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.options->report.mode, 2);
  EXPECT_EQ(r.options->report.level, 7);
  EXPECT_EQ(r.options->report.jobs, 3);
  // Ties the help text to the parser: the option must be named there too.
  EXPECT_NE(fs::app::HelpText().find("--level-report"), std::string::npos);
}

TEST(AppOptions, RefusesBadUsageWithOneLine) {
  // One refused command line and the whole message it must give.
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  // The rows cover unknown words, missing or malformed values, repeated options, options that need
  // or exclude another, and values just outside their range, such as an icon size of 8 where 16 is
  // the least.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"stray"}, "unknown option 'stray'"},
      {{"--headless", "--seed"}, "--seed needs a whole number of 0 or more"},
      {{"--headless", "--seed", "-1"}, "--seed needs a whole number of 0 or more"},
      {{"--headless", "--max-seconds", "0"}, "--max-seconds needs a number of seconds above 0"},
      {{"--headless", "--max-seconds", "inf"}, "--max-seconds needs a number of seconds above 0"},
      {{"--frames", "ten"}, "--frames needs a whole number of 0 or more"},
      {{"--headless", "--script"}, "--script needs a file name"},
      {{"--headless", "--trace", ""}, "--trace needs a file name"},
      {{"--headless", "--headless"}, "--headless is given twice"},
      {{"--headless", "--seed", "1", "--seed", "2"}, "--seed is given twice"},
      {{"--script", "s.scn"}, "--script needs --headless"},
      {{"--realtime"}, "--realtime needs --headless"},
      {{"--real-http"}, "--real-http needs --headless"},
      {{"--demo", "--script", "s.scn"}, "--demo runs its own script: drop --script"},
      {{"--frames", "3", "--script", "s.scn"}, "--frames and --script exclude each other"},
      {{"--version", "--headless"}, "--version takes no other option"},
      {{"--render-icon", "8", "i.png"}, "--render-icon needs SIZE (16 to 1024 pixels) and a file name"},
      {{"--render-icon", "64"}, "--render-icon needs SIZE (16 to 1024 pixels) and a file name"},
      {{"--render-icon", "big", "i.png"}, "--render-icon needs SIZE (16 to 1024 pixels) and a file name"},
      {{"--render-icon", "64", "i.png", "--headless"}, "--render-icon takes no other option"},
      {{"--layout-check", "--headless"}, "--layout-check takes only --size"},
      {{"--click", "10,20"}, "--click needs X,Y@FRAME (FRAME 1 or more), several joined by +"},
      {{"--click", "10,20@5+"}, "--click needs X,Y@FRAME (FRAME 1 or more), several joined by +"},
      {{"--click", "10,20@0"}, "--click needs X,Y@FRAME (FRAME 1 or more), several joined by +"},
      {{"--autopilot", "--headless"}, "--autopilot needs the window"},
      {{"--screenshot-after", "X@1"}, "--screenshot-after needs --screenshot FILE"},
      {{"--screenshot", "s.png", "--frames", "9", "--screenshot-after", "X"},
       "--screenshot-after needs OBJECT@FRAMES (FRAMES 0 or more)"},
      {{"--draw-from", "5"}, "--draw-from needs --screenshot FILE"},
      {{"--screenshot", "s.png", "--frames", "9", "--draw-from", "0"}, "--draw-from needs a frame (1 or more) or 'shown'"},
      {{"--screenshot", "s.png", "--frames", "9", "--draw-from", "shown"},
       "--draw-from shown needs --screenshot-after NAME@N"},
      {{"--mode", "2"}, "--mode needs --level-report"},
      {{"--level-report", "--mode", "4"}, "--mode needs a number from 1 to 3"},
      {{"--level-report", "--level", "0", "--mode", "1"}, "--level needs a number from 1 to 26"},
      {{"--level-report", "--level", "3"}, "--level needs --mode"},
      {{"--level-report", "--jobs", "x"}, "--jobs needs a number from 1 to 256"},
      {{"--level-report", "--headless"}, "--level-report takes only --mode, --level and --jobs"},
  };
  for (const Case& c : cases) {
    auto r = fs::app::ParseAppOptions(c.args);
    // The expected message is printed on failure because it is what tells the rows of the table
    // apart.
    EXPECT_FALSE(r.Ok()) << c.error;
    // The whole text is compared, so a change of wording in the parser needs the same change in
    // its row.
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(DemoAccount, TellsNotableEventsAndSkipsTheRest) {
  using fs::app::TraceEvent;
  struct Case {
    TraceEvent event;
    const char* line;  // empty: not told
  };
  // The time is printed with one decimal in a field seven wide. 1.25 is exact in binary, and the
  // tie goes to the even digit, which gives 1.2 and not 1.3. Both times of an event are equal in
  // each row, so the table does not settle which of them is printed. The names carry their numbers
  // with leading zeros: startmode01level03 is told as level 3 of mode 1, while levelX has no
  // number and is not told.
  const Case cases[] = {
      {{1.25, 1.25, 75, "scene", "MainScene", int64_t(1)}, "[    1.2s] scene MainScene loaded"},
      {{61, 61, 1, "analytics", "startmode01level03", {}}, "[   61.0s] level 3 of mode 1 started"},
      {{0, 0, 1, "analytics", "completemode02level12", {}}, "[    0.0s] level 12 of mode 2 complete"},
      {{0, 0, 1, "analytics", "failmode03level01", {}}, "[    0.0s] level 1 of mode 3 failed"},
      {{0, 0, 1, "analytics", "rewarded_for_Coins", {}}, "[    0.0s] reward earned: Coins"},
      {{0, 0, 1, "analytics", "startmode01levelX", {}}, ""},
      {{0, 0, 1, "analytics", "button_click_play", {}}, ""},
      {{0, 0, 1, "show", "CompleteP", {}}, "[    0.0s] panel shown: CompleteP"},
      {{0, 0, 1, "show", "ModeSelP_VX", {}}, "[    0.0s] panel shown: ModeSelP_VX"},
      {{0, 0, 1, "show", "Bus1", {}}, ""},
      {{0, 0, 1, "show", "P", {}}, ""},
      {{0, 0, 1, "hide", "CompleteP", {}}, ""},
      {{0, 0, 1, "prefs", "Coins", std::string("1500")}, "[    0.0s] coins: 1500"},
      {{0, 0, 1, "prefs", "SelectedLevel", std::string("3")}, ""},
      {{0, 0, 1, "ad", "interstitial.show", {}}, "[    0.0s] advertisement shown: interstitial"},
      {{0, 0, 1, "ad", "banner.show", {}}, ""},
      {{0, 0, 1, "fail", "expect", std::string("d.scn:3: expect shown X: X is hidden")},
       "[    0.0s] FAILED: d.scn:3: expect shown X: X is hidden"},
      {{0, 0, 1, "summary", "end", int64_t(0)}, "[    0.0s] result: the scenario ran to its end"},
      {{0, 0, 1, "summary", "fail", int64_t(1)}, "[    0.0s] result: the run failed"},
      {{0, 0, 1, "sound", "VX_Horn", {}}, ""},
  };
  for (const Case& c : cases) {
    auto line = fs::app::DescribeEvent(c.event);
    // An empty text in the table means that no line at all may come back. An event described by an
    // empty string would fail here.
    if (std::string_view(c.line).empty()) {
      EXPECT_FALSE(line.has_value()) << c.event.kind << " " << c.event.name << " -> " << line.value_or("");
    } else {
      // The substitute text makes a missing line show up as a readable mismatch instead of an
      // access to an empty optional.
      EXPECT_EQ(line.value_or("(nothing)"), c.line);
    }
  }
}

}  // namespace
