#pragma once
// The command line of `farestage`:
//   farestage [--prefs FILE]                       the game in a window
//             [--size WxH] [--fixed-step] [--screenshot PNG --frames N]
//             [--profile N] [--start-scene N] [--press NAME@FRAME] [--fullscreen]
//             [--click X,Y@FRAME] [--input FILE]
//   farestage --headless [--prefs FILE] [--script FILE] [--trace FILE|-]
//             [--realtime] [--seed N] [--max-seconds S] [--real-http]
//   farestage --headless --frames N                N frames, then exit 0
//   farestage [--headless] --replay FILE           a recorded attempt, watched or checked
//   farestage --demo [--trace FILE|-] ...          the demo scenario, told in words
//   farestage --render-icon SIZE FILE              the game's icon as a PNG
//   farestage --layout-check [--size WxH]          audits every screen's layout
//   farestage --level-report [--mode M] [--level N] [--jobs N]
//   farestage --version | --help
// --frames and --demo imply --headless. Every option is given at most once.
// HelpText() lists every option on a line of its own; keep it (and the
// manual page, dist/farestage.6.in) in step with the parser.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fs::app {

enum class AppMode { Window, Headless, LayoutCheck, Version, Help, RenderIcon, LevelReport };

struct HeadlessOptions {
  std::optional<std::string> prefsPath;   // none: a fresh store in memory
  std::optional<std::string> scriptPath;
  std::optional<std::string> tracePath;   // "-" for standard output
  bool realtime = false;
  uint64_t seed = 1;
  std::optional<double> maxGameSeconds;
  std::optional<uint64_t> frames;
  bool demo = false;
  // Fetch over the network with the real HTTP client (the cross-promotion
  // catalogue and its images); without it every request fails as offline.
  bool realHttp = false;
  // Developer option: after the first scene, load this build index at once
  // (the level scene reads the chosen mode, level and bus from the saves).
  std::optional<int> startScene;
  // --replays DIR (the window too): keep the recorded attempts there instead
  // of beside the saves.
  std::optional<std::string> replaysDir;
};

// --level-report [--mode M] [--level N] [--jobs N]
struct ReportOptions {
  std::optional<int> mode;
  std::optional<int> level;
  int jobs = 0;  // 0: the cores available
};

struct AppOptions {
  AppMode mode = AppMode::Window;
  ReportOptions report;
  HeadlessOptions headless;  // --prefs applies to the window too
  // Window only: with --frames, render that many frames and save a PNG here.
  std::optional<std::string> screenshotPath;
  bool fullscreen = false;
  // Window only: print the mean frame time every N frames (0: never).
  int profileFrames = 0;
  // Window only: the window's size in pixels (--size WxH).
  int widthPx = 1280;
  int heightPx = 720;
  // --size was given (it then wins over the size the last run left).
  bool sizeGiven = false;
  // Window only: every frame moves the game's clock by exactly 1/60 s
  // instead of the wall-clock time it took, so a screenshot after N frames
  // shows the same moment however fast the machine draws.
  bool fixedStep = false;
  // Window only: the autopilot drives the bus (screenshots of a level in
  // motion; the headless runs switch it in their scripts).
  bool autopilot = false;
  // Window only: press the button on the shown object of this name once
  // this many frames have run (--press NAME@FRAME), as a player's click.
  std::string pressObject;
  int pressFrame = 0;
  // Window only, with --screenshot: take it this many frames after the
  // object of this name is first shown (--screenshot-after NAME@FRAMES),
  // then quit; --frames is then the most frames run.
  std::string shotAfterObject;
  int shotAfterFrames = 0;
  // Window only, with --screenshot: the world is drawn only from this frame
  // on (--draw-from N), or once the --screenshot-after object shows
  // (--draw-from shown: kDrawFromShown). A long drive to one picture then
  // costs the game's time, not the software rasteriser's.
  static constexpr int kDrawFromShown = -1;
  int drawFrom = 0;
  // --render-icon SIZE FILE: the icon's edge in pixels and where it goes.
  int iconSizePx = 0;
  std::string iconPath;
  // Window only: mouse clicks at window pixels, each pressed after its
  // frame and released one frame later (--click X,Y@FRAME[+X,Y@FRAME...]),
  // through the same input path as the player's mouse.
  struct Click {
    int x = 0, y = 0;
    int frame = 0;
  };
  std::vector<Click> clicks;
  // Window only: an input script (--input FILE) of touches, keys and pad
  // actions queued as SDL events (app/input_script.h); empty: none.
  std::string inputScriptPath;
  // --replay FILE: play a recorded attempt (in the window, or headless to
  // check it).
  std::optional<std::string> replayPath;
};

struct [[nodiscard]] OptionsResult {
  std::optional<AppOptions> options;
  std::string error;  // one line, for standard error, before the usage text
  [[nodiscard]] bool Ok() const { return options.has_value(); }
};

// The arguments after the program name.
[[nodiscard]] OptionsResult ParseAppOptions(std::span<const std::string_view> args);
// The short form printed after a usage error.
[[nodiscard]] std::string UsageText();
// `farestage --help`: what the program is and every option, one line each.
[[nodiscard]] std::string HelpText();

}  // namespace fs::app
