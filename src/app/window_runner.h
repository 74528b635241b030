#pragma once
// The window front end: an SDL window with the OpenGL renderer, the UI drawn
// with Dear ImGui over the 3D view, sound through the mixer, and keyboard,
// mouse and gamepad feeding the vehicle controls. Advertisements on screen
// are drawn as placeholders: a full-screen panel with a close button (and an
// "earn" button for rewarded ones), banners as rectangles.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs {
class Engine;
class Clock;
class UiOverlay;
struct InputState;
struct CameraView;
}  // namespace fs

namespace app {

class SaveNotice;

// Runs the engine's frames in place of the game's own pace (a replay being
// watched): the player's input goes to it and not to the game.
class WindowFrameDriver {
 public:
  virtual ~WindowFrameDriver() = default;
  // Once per drawn frame: runs as many engine frames as it wants (none
  // too), given the input and the wall seconds since the last drawn frame.
  virtual void Drive(fs::Engine& engine, const fs::InputState& input, double wallSeconds) = 0;
  // Before drawing: may move the camera the frame is drawn from.
  virtual void AdjustCamera(fs::Engine& engine, fs::CameraView& camera) = 0;
  // Drawn over everything else.
  virtual fs::UiOverlay& Overlay() = 0;
  [[nodiscard]] virtual bool QuitRequested() const = 0;
};

struct WindowOptions {
  int widthPx = 1280;
  int heightPx = 720;
  bool fullscreen = false;
  // Render this many frames, save a PNG to screenshotPath and quit (0: play on).
  int frames = 0;
  std::string screenshotPath;
  // Where F12 screenshots go.
  std::string screenshotDir = ".";
  bool hidden = false;
  // Print "frame_ms=<mean>" to standard output every this many frames.
  int profileFrames = 0;
  // Each frame moves the engine's clock by exactly 1/60 s, whatever the
  // wall clock did: screenshots after N frames show a known moment.
  bool fixedStep = false;
  // Press the button on the shown object of this name after pressFrame
  // frames, as a click would (empty: none).
  std::string pressObject;
  int pressFrame = 0;
  // With screenshotPath: save it this many frames after the object of this
  // name is first shown and quit; frames is then the most frames run.
  std::string shotAfterObject;
  int shotAfterFrames = 0;
  // The world is drawn only from this frame on; kDrawFromShown: once
  // shotAfterObject shows (the screenshot is the only picture wanted). The
  // UI is painted every frame.
  static constexpr int kDrawFromShown = -1;
  int drawFrom = 0;
  // Mouse clicks at window pixels: pressed after `frame` frames, released
  // one frame later, as SDL mouse events, so they take the player's path.
  struct Click {
    int x = 0, y = 0;
    int frame = 0;
  };
  std::vector<Click> clicks;
  // Made-up touches, keys and pad actions (`--input`), already read.
  std::string inputScript;
  std::string inputScriptName;  // for its error messages
  // Drawn over every screen when the saves fail (none: no notice).
  SaveNotice* saveNotice = nullptr;
  // Restore the size, position and full-screen state the last run left and
  // keep them for the next, in geometryFile (empty: the player's own under
  // $XDG_CONFIG_HOME/farestage/). --size and --fullscreen still win for the
  // run they are given to.
  bool rememberGeometry = false;
  std::string geometryFile;
  bool sizeGiven = false;
  // A replay: the driver runs the frames on its own clock (neither owned).
  WindowFrameDriver* frameDriver = nullptr;
  fs::Clock* clock = nullptr;
};

// Installs the game on an engine (services, scenes, first scene) and returns
// whatever must live as long as the engine does.
using GameInstaller = std::function<std::shared_ptr<void>(fs::Engine& engine)>;

// Runs until the window closes or the game quits; returns the exit code.
int RunWindow(const WindowOptions& options, const GameInstaller& install);

}  // namespace app
