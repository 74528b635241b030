#include "scenes/driving_controls.h"

#include <algorithm>
#include <optional>

#include "platform/ads_sdk/ads_sdk.h"
#include "platform/engine/engine.h"
#include "platform/ui/ad_placeholders.h"
#include "platform/ui/ui_input_router.h"
#include "platform/ui/ui_scale.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/bus_camera_rig.h"
#include "scenes/input_setup.h"

namespace scenes {

namespace {

// The keys and pad as the player set them up, in the vehicle package's
// terms: steering and pedals from the actions' values (the pad's dead zone
// and curve already applied), the brakes as held buttons.
fs::PadState PadOf(const InputSetup& setup) {
  fs::PadState p;
  p.connected = true;
  p.shaped = true;
  p.leftStickX = setup.Value(InputAction::SteerRight) - setup.Value(InputAction::SteerLeft);
  p.rightTrigger = setup.Value(InputAction::Accelerate);
  p.leftTrigger = setup.Value(InputAction::Reverse);
  p.buttonB = setup.Held(InputAction::Brake);
  p.buttonX = setup.Held(InputAction::Handbrake);
  return p;
}

// The level's own buttons that an action presses, as a click would: only
// where the button is shown and can be pressed.
void PressShown(fs::Engine& engine, const char* name) {
  if (auto* button = engine.Find(name).GetComponent<fs::Button>()) (void)button->Click();
}

bool Driving(fs::Engine& engine) {
  auto* vehicles = engine.Service<fs::VehicleRegistry>();
  return engine.Service<fs::VehicleControls>() && vehicles && vehicles->Current();
}

// Where a later element takes every click over the pad, the pad cannot be
// pressed and gets no control.
bool Covered(const std::vector<fs::UiElement>& elements, const std::vector<std::size_t>& order, std::size_t rank) {
  const fs::Rect& pad = elements[order[rank]].screenRect;
  for (std::size_t k = rank + 1; k < order.size(); ++k) {
    const fs::UiElement& e = elements[order[k]];
    if (!(e.blocksInput || e.kind == fs::UiElement::Kind::Button)) continue;
    const fs::Rect& r = e.screenRect;
    if (r.x <= pad.x && r.y <= pad.y && r.x + r.width >= pad.x + pad.width && r.y + r.height >= pad.y + pad.height)
      return true;
  }
  return false;
}

}  // namespace

void AddTouchControls(fs::Engine& engine, const fs::SceneUi& ui, std::vector<fs::UiElement>& out,
                      std::vector<std::size_t>& order) {
  fs::DrawOrder(ui.elements, order);
  // Above the scene's UI, below the advertisement placeholders.
  const int controlOrder = 1 << 19;
  const struct {
    uint64_t id;
    const char* pad;
  } controls[] = {{kIdAccelerate, "Accelerate"}, {kIdBrake, "Brake"},          {kIdLeft, "SteerLeft"},
                  {kIdRight, "SteerRight"},      {kIdWheel, "SteeringWheel"}};
  for (const auto& control : controls) {
    fs::SceneObject pad = engine.Find(control.pad);
    if (!pad.IsAlive()) continue;
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
      const fs::UiElement& e = ui.elements[order[rank]];
      if (!(e.object == pad.Id()) || e.kind == fs::UiElement::Kind::Text) continue;
      if (Covered(ui.elements, order, rank)) break;
      fs::UiElement area;
      area.kind = fs::UiElement::Kind::Button;
      area.id = control.id;
      // Named after its pad, so checks read it as the pad the player sees.
      area.object = pad.Id();
      area.screenRect = e.screenRect;
      area.color = {0, 0, 0, 0};
      area.order = controlOrder;
      // Pedals and steering buttons follow the finger on and off; the
      // wheel keeps the finger that took it however far the drag goes.
      area.holdWhileUnder = control.id != kIdWheel;
      out.push_back(area);
      break;
    }
  }
}

void DrivingControls::Input(fs::Engine& engine, const fs::UiFrameInput& frame) {
  auto* controls = engine.Service<fs::VehicleControls>();
  if (!controls) return;
  const bool driving = Driving(engine);
  const fs::InputState& in = frame.input;
  fs::TouchControlsState touch;
  touch.leftHeld = fs::IsHeld(frame.last, kIdLeft);
  touch.rightHeld = fs::IsHeld(frame.last, kIdRight);
  touch.accelerateHeld = fs::IsHeld(frame.last, kIdAccelerate);
  touch.brakeHeld = fs::IsHeld(frame.last, kIdBrake);
  InputSetup fallback;
  InputSetup& setup = engine.Service<InputSetup>() ? *engine.Service<InputSetup>() : fallback;
  setup.Poll(in);
  // The machine's own sensor first (a handheld), else the pad's.
  const fs::MotionReading& motion = in.deviceAccelerometer.valid ? in.deviceAccelerometer : in.gamepad.accelerometer;
  setup.SetTiltReading(motion.valid ? InputSetup::RollFromGravity(motion.gravity.x, motion.gravity.y, motion.gravity.z)
                                    : std::nullopt);
  const float realSeconds = engine.GetTime().UnscaledDeltaTime();
  if (setup.CapturingAny()) {
    // A rebinding takes the next press; nothing else sees it.
    (void)setup.Feed(engine.Prefs(), in);
    controls->Update({}, {}, touch, realSeconds);
    return;
  }
  if (driving) {
    if (setup.Pressed(InputAction::CycleCamera)) PressShown(engine, "CameraBtn");
    // Escape on the pause panel went back to the level already (Resume):
    // it must not pause it again at once.
    if (setup.Pressed(InputAction::Pause) && !frame.backTaken) PressShown(engine, "PauseBtn");
    if (setup.Pressed(InputAction::Horn)) PressShown(engine, "HornBtn");
  }
  if (auto* rig = engine.Find("BUSCam").GetComponent<BusCameraRig>()) rig->lookBack = driving && setup.Held(InputAction::LookBack);
  const float w = frame.windowPx.x;
  // Until the mouse has been used it sits at the window's corner, which
  // would read as a hard turn on a touch screen.
  const float x = w > 0 && in.mouseSeen ? in.mousePositionPx.x / w * 2 - 1 : 0;
  const float tilt = setup.TiltReading() ? setup.TiltSteer(realSeconds) : x;
  touch.tilt = controls->Scheme() == fs::ControlScheme::Tilt && driving ? tilt : 0;
  touch.tiltShaped = setup.TiltReading().has_value();
  const std::optional<fs::Vec2> wheelAt = fs::HeldAt(frame.last, kIdWheel);
  if (wheelAt && driving && controls->Scheme() == fs::ControlScheme::SteeringWheel && m_wheelRect.width > 0) {
    const fs::Rect r = fs::UiScale::ForWindow(int(frame.windowPx.x), int(frame.windowPx.y)).ToScreen(m_wheelRect);
    const fs::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    const float radius = std::min(r.width, r.height) / 2;
    if (!m_drag.Grabbed()) m_drag.Grab(centre, radius, *wheelAt, controls->SteeringWheelDegrees());
    touch.wheelHeld = true;
    touch.wheelDegrees = m_drag.Drag(centre, radius, *wheelAt);
  } else {
    m_drag.Release();
  }
  fs::KeyboardState none;
  controls->Update(none, PadOf(setup), touch, realSeconds);
}

void DrivingControls::AddElements(fs::Engine& engine, const fs::SceneUi& ui, std::vector<fs::UiElement>& out,
                                  fs::Vec2) {
  auto* ads = engine.Service<fs::ads::AdsSdk>();
  m_wheelRect = {};
  m_padsShown = false;
  if (!Driving(engine) || (ads && ads->ShownAd())) return;
  const std::size_t first = out.size();
  AddTouchControls(engine, ui, out, m_order);
  m_padsShown = out.size() > first;
  for (std::size_t i = first; i < out.size(); ++i)
    if (out[i].id == kIdWheel) m_wheelRect = out[i].screenRect;
}

bool DrivingControls::WantsMenuNavigation(fs::Engine& engine) const {
  auto* setup = engine.Service<InputSetup>();
  return !m_padsShown && !(setup && setup->CapturingAny());
}

}  // namespace scenes
