#include "scenes/touch_pads_view.h"

#include <cmath>

#include "platform/engine/ui_components.h"
#include "platform/vehicle/vehicle_controls.h"

void TouchPadsView::Update() {
  auto* controls = GetEngine().Service<fs::VehicleControls>();
  const fs::ControlScheme scheme = controls ? controls->Scheme() : fs::ControlScheme::Buttons;
  const bool buttons = scheme == fs::ControlScheme::Buttons;
  const bool wheel = scheme == fs::ControlScheme::SteeringWheel;
  if (SteerLeft.ActiveSelf() != buttons) SteerLeft.SetActive(buttons);
  if (SteerRight.ActiveSelf() != buttons) SteerRight.SetActive(buttons);
  if (SteeringWheel.ActiveSelf() != wheel) SteeringWheel.SetActive(wheel);
  if (!wheel || !controls) return;
  // The package's wheel turns up to its lock both ways; the knob shows the
  // turn within one revolution, as a real wheel's mark would.
  const float radians = controls->SteeringWheelDegrees() * fs::kPi / 180.0f;
  if (auto* rt = WheelKnob.GetComponent<fs::RectTransform>())
    rt->anchoredPosition = {knobRadius * std::sin(radians), knobRadius * std::cos(radians)};
  const int degrees = int(std::lround(controls->SteeringWheelDegrees()));
  auto* text = WheelText.GetComponent<fs::Text>();
  // Rewritten only when the shown number changes.
  if (text && (degrees != m_shownDegrees || text->text.empty())) {
    m_shownDegrees = degrees;
    text->text = WheelLabel(degrees);
  }
}

std::string WheelLabel(int degrees) {
  if (degrees == 0) return "Drag";
  return std::to_string(std::abs(degrees)) + "\u00B0 " + (degrees > 0 ? "R" : "L");
}
