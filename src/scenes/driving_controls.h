#pragma once
// DrivingControls: the window's driving input, an overlay of the UI frame.
// In the frame's poll step it hands the keyboard, the gamepad and the touch
// controls to the vehicle package. The touch controls are an unpainted held
// area over each driving pad that the level shows (steering buttons or
// wheel, brake, accelerator); a control is made only while a bus is in play
// and its pad can be seen and pressed: never over the loading screen, the
// pause panel, a result panel, a pop-up that lies over the pads or a shown
// advertisement. The mouse and every finger press the pads at once (steer
// with one thumb, accelerate with the other); a pedal or steering button is
// held while a finger is on it. The wheel turns as the finger that took it
// goes round its centre. Tilt follows the mouse across the window. Without
// the vehicle package it does nothing.
// The keys and the pad act through the player's input setup (InputSetup):
// driving, the camera's view and look-back, pause and horn on every device,
// the tilt from a motion sensor when one reports, and a rebinding waiting
// for its key.

#include <cstdint>
#include <vector>

#include "platform/ui/ui_frame.h"
#include "platform/vehicle/steering_wheel_drag.h"
#include "platform/vehicle/vehicle_controls.h"

namespace scenes {

// Ids of the touch controls, far above the scene's buttons and next to the
// advertisement placeholders'.
enum : uint64_t {
  kIdLeft = (1ull << 40) + 2,
  kIdRight,
  kIdAccelerate,
  kIdBrake,
  kIdWheel,
};

class DrivingControls final : public fs::UiOverlay {
 public:
  void Input(fs::Engine& engine, const fs::UiFrameInput& frame) override;
  void AddElements(fs::Engine& engine, const fs::SceneUi& ui, std::vector<fs::UiElement>& out,
                   fs::Vec2 canvas) override;
  // Whether a pad or the keys may move between the screen's buttons now:
  // not while the driving pads are up (the pad's buttons drive then) and
  // not while a rebinding waits for its key.
  [[nodiscard]] bool WantsMenuNavigation(fs::Engine& engine) const;

 private:
  std::vector<std::size_t> m_order;  // the UI's drawing order, kept between frames
  // The wheel's control as last drawn (canvas units); empty when none was.
  fs::Rect m_wheelRect;
  bool m_padsShown = false;
  fs::SteeringWheelDrag m_drag{fs::VehicleControls::kWheelLockDegrees};
};

// Adds the controls for the pads shown in `ui` (this frame's scene UI) to
// `out`, whether or not a bus is in play (the layout check lays them out).
// `order` is the caller's room for the UI's drawing order.
void AddTouchControls(fs::Engine& engine, const fs::SceneUi& ui, std::vector<fs::UiElement>& out,
                      std::vector<std::size_t>& order);
inline void AddTouchControls(fs::Engine& engine, const fs::SceneUi& ui, std::vector<fs::UiElement>& out) {
  std::vector<std::size_t> order;
  AddTouchControls(engine, ui, out, order);
}

}  // namespace scenes
