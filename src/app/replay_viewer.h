#pragma once
// `farestage --replay FILE`: a recorded attempt watched in the window. The
// game is simulated again from the recording's start (ReplayDriver), paced
// by the wall clock times the chosen speed. The window shows the level, its
// clock and counters, but none of its buttons or advertisements; the
// viewer's own bar (replay_viewer_bar.h) has buttons and a legend for:
//   Space pause and go on     1-5 or Up/Down  speed 0.25x, 0.5x, 1x, 2x, 4x
//   Left/Right 5 s back/on    R  from the beginning
//   F  free camera (drag to turn round the bus, wheel to come closer, W A S D
//      to move away from it; F again: the game's own camera)
//   Esc quit
// Going back simulates again from the start to the chosen moment, as fast as
// the machine allows. A replay made by another build says so first and
// plays once the player presses Enter.
//
// Ownership: made before the window's engine and ended after it, like the
// driver it holds.

#include <optional>
#include <string>

#include "app/replay_viewer_bar.h"
#include "app/window_runner.h"
#include "platform/ui/ui_frame.h"
#include "replay/replay_driver.h"

namespace fs::app {

class ReplayViewer final : public ::app::WindowFrameDriver, public UiOverlay {
 public:
  // otherBuild: the identity of the build that made it, when not this one.
  ReplayViewer(replay::Replay recorded, std::string otherBuild);

  replay::ReplayClock& Clock() { return m_clock; }
  // Once the first scene is up: builds the level at the recording's start.
  void Begin(Engine& engine, VehicleControls& controls);

  // WindowFrameDriver
  void Drive(Engine& engine, const InputState& input, double wallSeconds) override;
  void AdjustCamera(Engine& engine, CameraView& camera) override;
  UiOverlay& Overlay() override { return *this; }
  [[nodiscard]] bool QuitRequested() const override { return m_quit; }
  // UiOverlay
  void Input(Engine&, const UiFrameInput&) override {}
  void AddElements(Engine& engine, const SceneUi& ui, std::vector<UiElement>& out, Vec2 canvas) override;

  // For tests and the status line.
  [[nodiscard]] double Speed() const { return kSpeeds[m_speedIndex]; }
  [[nodiscard]] bool Paused() const { return m_paused || m_waitingForConsent; }
  [[nodiscard]] bool FreeCamera() const { return m_free; }
  [[nodiscard]] const replay::ReplayDriver& Driver() const { return m_driver; }
  // Goes to `seconds` from the recording's start: on from here, or again
  // from the start when it lies behind.
  void SeekTo(double seconds);

 private:
  static constexpr double kSpeeds[5] = {0.25, 0.5, 1.0, 2.0, 4.0};

  void Act(ViewerAction action);

  replay::ReplayClock m_clock;
  replay::ReplayDriver m_driver;
  std::string m_otherBuild;
  Engine* m_engine = nullptr;
  double m_totalSeconds = 0;
  double m_budget = 0;
  int m_speedIndex = 2;
  bool m_paused = false;
  bool m_waitingForConsent = false;
  bool m_quit = false;
  // The bar's button the mouse went down on, until it comes up.
  std::optional<ViewerAction> m_pressed;
  // The free camera: round a focus that follows the bus until moved.
  bool m_free = false;
  float m_yawDegrees = 0, m_pitchDegrees = 25, m_distanceM = 18;
  Vec3 m_focusOffset;
};

// Opens the window on the replay in `path`; the exit code (2: the file
// cannot be read).
[[nodiscard]] int WatchReplay(const std::string& path, ::app::WindowOptions window);

}  // namespace fs::app
