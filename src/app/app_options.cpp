/*
 * Turns the command line into an AppOptions with one AppMode, or into an error text.
 * ParseAppOptions works in two stages: a loop reads each option with its values and checks them
 * singly, then a chain of tests looks at the whole set and returns at the first mode that fits.
 * The set of seen options carries the names from the loop to those tests. The order of the chain
 * matters, because a mode that returns early skips the tests after it.
 */
#include "app/app_options.h"

#include "app/icon_render.h"

#include <charconv>
#include <cmath>
#include <set>

namespace fs::app {

namespace {

// from_chars stops at the first character it cannot use, so the end test is what refuses "12px".
// Empty text and numbers too large for T fail through ec.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// "WxH" with both sides in a range any GL driver can make a window of.
bool ParseSize(std::string_view s, int& width, int& height) {
  // Splits at the first 'x': "1280x720" gives 1280 and 720, while "1x2x3" fails because "2x3" is
  // not a number.
  size_t x = s.find('x');
  if (x == std::string_view::npos) return false;
  // Both sides are read into locals, so a refused size leaves the caller's width and height as
  // they were.
  int w = 0, h = 0;
  if (!ParseNumber(s.substr(0, x), w) || !ParseNumber(s.substr(x + 1), h)) return false;
  if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

// "X,Y@FRAME" joined by '+'.
bool ParseClicks(std::string_view s, std::vector<AppOptions::Click>& out) {
  // Each turn takes one click off the front: "10,20@5+30,40@9" gives x 10, y 20, frame 5 and then
  // x 30, y 40, frame 9. Clicks read before a bad one stay in out even though the result is false.
  while (!s.empty()) {
    size_t plus = s.find('+');
    std::string_view one = s.substr(0, plus);
    size_t comma = one.find(','), at = one.find('@');
    AppOptions::Click c;
    // Refusing an '@' before the comma, as in "5@1,2", also keeps the length at - comma - 1 below
    // from wrapping around, since these are unsigned.
    if (comma == std::string_view::npos || at == std::string_view::npos || at < comma) return false;
    if (!ParseNumber(one.substr(0, comma), c.x) || !ParseNumber(one.substr(comma + 1, at - comma - 1), c.y) ||
        !ParseNumber(one.substr(at + 1), c.frame) || c.x < 0 || c.y < 0 || c.frame < 1)
      return false;
    out.push_back(c);
    if (plus == std::string_view::npos) break;
    s = s.substr(plus + 1);
    // Without this test a trailing '+', as in "1,2@3+", would end the loop as a success.
    if (s.empty()) return false;
  }
  // Empty text never enters the loop and is refused here, as no click was collected.
  return !out.empty();
}

}  // namespace

std::string UsageText() {
  return "usage: farestage [OPTION]...   (the game in a window)\n"
         "       farestage --headless [OPTION]...\n"
         "       farestage --demo [OPTION]...\n"
         "Try 'farestage --help' for every option.\n";
}

// The ranges in this text are typed by hand, not built from the parser's limits: allowing a fourth
// scene for --start-scene, say, needs an edit here as well.
std::string HelpText() {
  return "usage: farestage [OPTION]...\n"
         "Farestage, a 3D bus-driving game: without options it opens its window.\n"
         "\n"
         "The window:\n"
         "  --prefs FILE          keep the saves in FILE (default: $XDG_DATA_HOME/farestage/)\n"
         "  --fullscreen          start in full screen (F11 toggles it)\n"
         "  --size WxH            the window's size in pixels (default 1280x720)\n"
         "  --screenshot FILE     render --frames N frames, save the last as a PNG and quit\n"
         "  --fixed-step          move the game clock exactly 1/60 s a frame\n"
         "  --autopilot           let the autopilot drive the bus\n"
         "  --start-scene N       load build scene N (0, 1 or 2) right after the first scene\n"
         "  --press NAME@FRAME    press the button of the shown object NAME after FRAME frames\n"
         "  --screenshot-after NAME@N  with --screenshot: save it N frames after the object\n"
         "                        NAME is first shown and quit (--frames: the most frames)\n"
         "  --draw-from N|shown   with --screenshot: draw the world only from frame N (or once the\n"
         "                        --screenshot-after object shows): the UI is still painted\n"
         "  --profile N           print the mean frame and processor time every N frames\n"
         "  --click X,Y@FRAME     click the mouse at window pixel X,Y after FRAME frames\n"
         "                        (several joined by +)\n"
         "  --input FILE          play the touches, keys and pad actions of the input script FILE\n"
         "                        (a virtual pad among them) through the window's own events\n"
         "  --replay FILE         watch a recorded level attempt (with --headless: check it)\n"
         "  --replays DIR         keep the recorded attempts in DIR (default: replays/ beside\n"
         "                        the saves; headless runs without --prefs keep none)\n"
         "\n"
         "Headless (no window, no sound, a simulated clock):\n"
         "  --headless            run the game without a window\n"
         "  --script FILE         run the scenario script FILE\n"
         "  --trace FILE          write the JSON Lines trace to FILE ('-': standard output)\n"
         "  --realtime            keep to wall-clock pace instead of running flat out\n"
         "  --real-http           fetch over the network (cross-promotion) instead of offline\n"
         "  --seed N              seed the random numbers and the ad network (default 1)\n"
         "  --max-seconds S       fail once S seconds of game time have passed\n"
         "  --frames N            run N frames and exit (with --screenshot: frames to render)\n"
         "  --demo                play the demo scenario and tell it in words\n"
         "\n"
         "Levels:\n"
         "  --level-report        play every level with the autopilot and with a careless\n"
         "                        driver and print one JSON line per level\n"
         "  --mode M              with --level-report: mode M only (1 city, 2 parking, 3 impossible)\n"
         "  --level N             with --level-report --mode M: level N only\n"
         "  --jobs N              with --level-report: levels played at once (default: the cores)\n"
         "\n"
         "Other:\n"
         "  --layout-check        visit every screen headless and list what covers a button\n"
         "                        or a text (with --size WxH: at that window size)\n"
         "  --render-icon SIZE FILE  draw the game's icon, SIZE pixels square, into the PNG FILE\n"
         "  --version             print the version and exit\n"
         "  -h, --help            print this help and exit\n"
         "\n"
         "The game's data is looked for in $FARESTAGE_ASSETS when set, else beside the\n"
         "program (../share/farestage/) or in the source tree it was built from.\n"
         "Exit codes: 0 done, 1 a scenario check failed, 2 bad usage or unreadable files.\n";
}

// args must leave out the program name, which would be refused as an unknown option. Texts that
// are kept are copied into strings, so the result does not depend on args after the return.
OptionsResult ParseAppOptions(std::span<const std::string_view> args) {
  AppOptions o;
  // These flags only note what was asked; the mode is chosen after the loop, so options can come
  // in any order.
  bool headless = false;
  bool version = false;
  bool help = false;
  bool layoutCheck = false;
  bool report = false;
  std::set<std::string_view> seen;
  auto fail = [](std::string message) { return OptionsResult{std::nullopt, std::move(message)}; };

  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Only names that start with "--" are limited to one use, so a repeated "-h" passes. Option
    // values do not enter the set, because value() steps over them.
    if (!seen.insert(arg).second && arg.starts_with("--")) return fail(std::string(arg) + " is given twice");
    // Takes the next argument whatever it looks like: "--prefs --demo" names a file "--demo" and
    // starts no demo. Moving i on keeps the loop from reading the value as an option.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--headless") {
      headless = true;
    } else if (arg == "--demo") {
      o.headless.demo = true;
    } else if (arg == "--realtime") {
      o.headless.realtime = true;
    } else if (arg == "--level-report") {
      report = true;
    } else if (arg == "--mode" || arg == "--level" || arg == "--jobs") {
      int n = 0;
      // Only the range is checked here. Whether --level-report was given is tested after the loop,
      // since it may still follow.
      const int top = arg == "--mode" ? 3 : arg == "--level" ? 26 : 256;
      if (!value(v) || !ParseNumber(v, n) || n < 1 || n > top)
        return fail(std::string(arg) + " needs a number from 1 to " + std::to_string(top));
      if (arg == "--mode") o.report.mode = n;
      if (arg == "--level") o.report.level = n;
      if (arg == "--jobs") o.report.jobs = n;
    } else if (arg == "--real-http") {
      o.headless.realHttp = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--layout-check") {
      layoutCheck = true;
    } else if (arg == "--click") {
      if (!value(v) || !ParseClicks(v, o.clicks)) return fail("--click needs X,Y@FRAME (FRAME 1 or more), several joined by +");
    } else if (arg == "--fixed-step") {
      o.fixedStep = true;
    } else if (arg == "--autopilot") {
      o.autopilot = true;
    } else if (arg == "--press") {
      // The last '@' splits the text, so an object name may contain one: "A@B@30" is object "A@B"
      // at frame 30. A missing value leaves v empty and an empty name puts the '@' at 0; both are
      // refused below.
      size_t at = 0;
      if (value(v)) at = v.rfind('@');
      if (v.empty() || at == 0 || at == std::string_view::npos || !ParseNumber(v.substr(at + 1), o.pressFrame) ||
          o.pressFrame < 1)
        return fail("--press needs OBJECT@FRAME (FRAME 1 or more)");
      o.pressObject = std::string(v.substr(0, at));
    } else if (arg == "--screenshot-after") {
      // Split like --press, but a count of 0 is accepted, so "A@0" is valid here and not there.
      size_t at = 0;
      if (value(v)) at = v.rfind('@');
      if (v.empty() || at == 0 || at == std::string_view::npos || !ParseNumber(v.substr(at + 1), o.shotAfterFrames) ||
          o.shotAfterFrames < 0)
        return fail("--screenshot-after needs OBJECT@FRAMES (FRAMES 0 or more)");
      o.shotAfterObject = std::string(v.substr(0, at));
    } else if (arg == "--draw-from") {
      // With no value v stays empty and falls to the second branch, which refuses it. The word
      // "shown" stores its marker without going through the lower limit of 1, which applies to
      // typed frames.
      if (value(v) && v == "shown") {
        o.drawFrom = AppOptions::kDrawFromShown;
      } else if (v.empty() || !ParseNumber(v, o.drawFrom) || o.drawFrom < 1) {
        return fail("--draw-from needs a frame (1 or more) or 'shown'");
      }
    } else if (arg == "--size") {
      if (!value(v) || !ParseSize(v, o.widthPx, o.heightPx))
        return fail("--size needs WIDTHxHEIGHT in pixels, each 64 to 8192");
      o.sizeGiven = true;
    } else if (arg == "--replay" || arg == "--replays") {
      if (!value(v) || v.empty()) return fail(std::string(arg) + (arg == "--replay" ? " needs a file name" : " needs a folder"));
      (arg == "--replay" ? o.replayPath : o.headless.replaysDir) = std::string(v);
    } else if (arg == "--prefs" || arg == "--script" || arg == "--trace" || arg == "--screenshot" || arg == "--input") {
      if (!value(v) || v.empty()) return fail(std::string(arg) + " needs a file name");
      std::string path(v);
      if (arg == "--screenshot") o.screenshotPath = path;
      if (arg == "--input") o.inputScriptPath = path;
      if (arg == "--prefs") o.headless.prefsPath = path;
      if (arg == "--script") o.headless.scriptPath = path;
      if (arg == "--trace") o.headless.tracePath = path;
    } else if (arg == "--seed") {
      // Being unsigned makes from_chars refuse "-1", so no separate test for negative seeds is
      // needed.
      uint64_t seed = 0;
      if (!value(v) || !ParseNumber(v, seed)) return fail("--seed needs a whole number of 0 or more");
      o.headless.seed = seed;
    } else if (arg == "--max-seconds") {
      double s = 0;
      // from_chars accepts "inf" and "nan" for a double. The finite test stops both, and nan would
      // otherwise pass, because comparing it with 0 is false.
      if (!value(v) || !ParseNumber(v, s) || !std::isfinite(s) || s <= 0)
        return fail("--max-seconds needs a number of seconds above 0");
      o.headless.maxGameSeconds = s;
    } else if (arg == "--start-scene") {
      int n = 0;
      if (!value(v) || !ParseNumber(v, n) || n < 0 || n > 2) return fail("--start-scene needs a build index 0, 1 or 2");
      o.headless.startScene = n;
    } else if (arg == "--profile") {
      int n = 0;
      if (!value(v) || !ParseNumber(v, n) || n <= 0) return fail("--profile needs a number of frames above 0");
      o.profileFrames = n;
    } else if (arg == "--render-icon") {
      // This option takes two values, SIZE and then the file. The || chain runs from left to
      // right, so the second value() call comes only after the size has been accepted.
      std::string_view file;
      if (!value(v) || !ParseNumber(v, o.iconSizePx) || o.iconSizePx < kMinIconPx || o.iconSizePx > kMaxIconPx ||
          !value(file) || file.empty())
        return fail("--render-icon needs SIZE (" + std::to_string(kMinIconPx) + " to " + std::to_string(kMaxIconPx) +
                    " pixels) and a file name");
      o.iconPath = std::string(file);
    } else if (arg == "--frames") {
      // A count of 0 passes here; the screenshot branch after the loop refuses it for its own
      // runs.
      uint64_t n = 0;
      if (!value(v) || !ParseNumber(v, n)) return fail("--frames needs a whole number of 0 or more");
      o.headless.frames = n;
    } else {
      return fail("unknown option '" + std::string(arg) + "'");
    }
  }

  // Help comes before the other modes, so it wins over options that exclude each other. An unknown
  // option or a bad value has already failed in the loop, even beside --help.
  if (help) {
    o.mode = AppMode::Help;
    return {o, {}};
  }
  if (version) {
    if (args.size() != 1) return fail("--version takes no other option");
    o.mode = AppMode::Version;
    return {o, {}};
  }
  // Tested before any later mode can return, so that none of them silently ignores these three.
  for (std::string_view only : {"--mode", "--level", "--jobs"})
    if (seen.contains(only) && !report) return fail(std::string(only) + " needs --level-report");
  if (report) {
    for (std::string_view other : seen)
      if (other.starts_with("--") && other != "--level-report" && other != "--mode" && other != "--level" && other != "--jobs")
        return fail("--level-report takes only --mode, --level and --jobs");
    // A level number is counted within a mode, so "--level 5" alone would not say which level is
    // meant.
    if (o.report.level && !o.report.mode) return fail("--level needs --mode");
    o.mode = AppMode::LevelReport;
    return {o, {}};
  }
  if (layoutCheck) {
    for (std::string_view arg : seen)
      if (arg.starts_with("--") && arg != "--layout-check" && arg != "--size")
        return fail("--layout-check takes only --size");
    o.mode = AppMode::LayoutCheck;
    return {o, {}};
  }
  // The loop refuses an empty file name, so a filled iconPath means the option was given. The
  // three arguments allowed are the option, its size and its file.
  if (!o.iconPath.empty()) {
    if (args.size() != 3) return fail("--render-icon takes no other option");
    o.mode = AppMode::RenderIcon;
    return {o, {}};
  }
  const HeadlessOptions& h = o.headless;
  // Stands ahead of the choice between window and headless, so these combinations are refused in
  // both.
  if (o.replayPath)
    for (std::string_view other :
         {"--script", "--demo", "--start-scene", "--press", "--autopilot", "--replays", "--prefs"})
      if (seen.contains(other)) return fail("--replay plays a recorded attempt: drop " + std::string(other));
  // Beside a screenshot --frames is allowed, because there it says how many frames to render.
  if (o.replayPath && h.frames && !o.screenshotPath) return fail("--replay plays every recorded frame: drop --frames");
  // After these three tests no two of --demo, --script and --frames can be present together.
  if (h.demo && h.scriptPath) return fail("--demo runs its own script: drop --script");
  if (h.demo && h.frames) return fail("--demo and --frames exclude each other");
  if (h.frames && h.scriptPath) return fail("--frames and --script exclude each other");
  // A screenshot run renders in a window: --frames then counts its frames.
  if (o.screenshotPath) {
    if (headless || h.demo) return fail("--screenshot renders a window: drop --headless and --demo");
    if (!h.frames || *h.frames == 0) return fail("--screenshot needs --frames N (N above 0)");
    // Without an object to wait for, "shown" would have no moment at which drawing begins.
    if (o.drawFrom == AppOptions::kDrawFromShown && o.shotAfterObject.empty())
      return fail("--draw-from shown needs --screenshot-after NAME@N");
    // Must return before the tests below, where a given --frames means a headless run:
    // "--screenshot a.png --frames 60" would otherwise end up without its window.
    o.mode = AppMode::Window;
    return {o, {}};
  }
  // Runs with a screenshot have returned by now, so either of these two options is here without
  // one.
  if (seen.contains("--screenshot-after")) return fail("--screenshot-after needs --screenshot FILE");
  if (seen.contains("--draw-from")) return fail("--draw-from needs --screenshot FILE");
  // h.frames is tested for being present, not for its value, so "--frames 0" counts as a headless
  // run too.
  if (o.fullscreen && (headless || h.demo || h.frames)) return fail("--fullscreen needs the window");
  if (o.profileFrames && (headless || h.demo || h.frames)) return fail("--profile needs the window");
  for (std::string_view only : {"--size", "--fixed-step", "--autopilot", "--press", "--click", "--input"})
    if (seen.contains(only) && (headless || h.demo || h.frames)) return fail(std::string(only) + " needs the window");
  // --demo and --frames imply headless, so "--frames 60" alone opens no window and may be combined
  // with --seed or --trace.
  headless = headless || h.demo || h.frames.has_value();
  if (!headless) {
    // --prefs, --replays and --start-scene are also stored among the headless options but are left
    // out of this list, because a window run accepts them.
    for (std::string_view only : {"--script", "--trace", "--realtime", "--real-http", "--seed", "--max-seconds"})
      if (seen.contains(only)) return fail(std::string(only) + " needs --headless");
  }
  o.mode = headless ? AppMode::Headless : AppMode::Window;
  return {o, {}};
}

}  // namespace fs::app
