/*
 * Runs the controls page of the settings: its button handlers pass each change to the shared
 * InputSetup service, then call Refresh, which rebuilds the page's texts from that service. No
 * binding or setting is stored here, so the labels can't drift from what the service holds.
 * Without the service the page still opens and closes, but the other buttons do nothing.
 */
#include "scenes/controls_settings.h"

#include <cmath>
#include <string>

#include "audio_ui/sound_vx.h"
#include "platform/engine/ui_components.h"
#include "scenes/ui_kit.h"

using scenes::InputAction;
using scenes::InputSetting;
using scenes::InputSetup;

namespace {

void ClickSound() {
  if (SOUND_VX* sound = SOUND_VX::Instance()) sound->PlayButtonClickSound_VX();
}

// The pad curve is held in whole tenths, so 15 reads "1.5" and 20 reads "2.0"; the other settings
// are whole percentages.
std::string SettingText(InputSetting s, int v) {
  if (s == InputSetting::PadCurve) return std::to_string(v / 10) + "." + std::to_string(v % 10);
  return std::to_string(v) + "%";
}

}  // namespace

InputSetup* ControlsSettings::Setup() { return GetEngine().Service<InputSetup>(); }

void ControlsSettings::SetLabel(fs::SceneObject object, std::string_view text) {
  fs::Text* label = scenes::LabelOf(object);
  // Written only on a change, so a steady screen makes no strings.
  if (label && label->text != text) label->text = std::string(text);
}

void ControlsSettings::OnOpenControls() {
  ClickSound();
  SettingP.SetActive(false);
  // Shown before Refresh, which returns early while the page is inactive and would leave old
  // labels up.
  ControlsP.SetActive(true);
  Refresh();
}

void ControlsSettings::OnBackControls() {
  ClickSound();
  // Ends a capture still waiting, so that a key pressed after leaving the page isn't taken as a
  // binding.
  if (InputSetup* setup = Setup()) setup->CancelCapture();
  ControlsP.SetActive(false);
  SettingP.SetActive(true);
}

void ControlsSettings::OnRebindKey(int32_t action) {
  InputSetup* setup = Setup();
  // The button hands over a plain number, so it is checked before the cast; a bad one changes
  // nothing and makes no click.
  if (!setup || action < 0 || action >= scenes::kInputActionCount) return;
  ClickSound();
  setup->BeginCapture(InputAction(action), InputSetup::Device::Keyboard);
  // The capture is only begun here; this refresh puts up the prompt, which stays until a later one
  // finds the capture over.
  Refresh();
}

void ControlsSettings::OnRebindPad(int32_t action) {
  InputSetup* setup = Setup();
  if (!setup || action < 0 || action >= scenes::kInputActionCount) return;
  ClickSound();
  setup->BeginCapture(InputAction(action), InputSetup::Device::Pad);
  Refresh();
}

void ControlsSettings::OnSettingUp(int32_t setting) {
  InputSetup* setup = Setup();
  if (!setup || setting < 0 || setting >= scenes::kInputSettingCount) return;
  ClickSound();
  // Only a direction is passed on; Refresh reads back whatever value the service settled on.
  setup->StepSetting(GetEngine().Prefs(), InputSetting(setting), +1);
  Refresh();
}

void ControlsSettings::OnSettingDown(int32_t setting) {
  InputSetup* setup = Setup();
  if (!setup || setting < 0 || setting >= scenes::kInputSettingCount) return;
  ClickSound();
  setup->StepSetting(GetEngine().Prefs(), InputSetting(setting), -1);
  Refresh();
}

void ControlsSettings::OnHoldLevel() {
  InputSetup* setup = Setup();
  if (!setup) return;
  ClickSound();
  (void)setup->HoldLevel(GetEngine().Prefs());
  Refresh();
}

void ControlsSettings::OnRestoreDefaults() {
  InputSetup* setup = Setup();
  if (!setup) return;
  ClickSound();
  setup->RestoreDefaults(GetEngine().Prefs());
  Refresh();
}

void ControlsSettings::Refresh() {
  InputSetup* setup = Setup();
  if (!setup || !ControlsP.ActiveSelf()) return;
  for (int a = 0; a < scenes::kInputActionCount; ++a) {
    const auto action = InputAction(a);
    const scenes::ActionBinding& b = setup->Binding(action);
    // The action's number is also the index into both button lists, so their order must match
    // InputAction.
    SetLabel(KeyButtons[std::size_t(a)], setup->Capturing(action, InputSetup::Device::Keyboard)
                                             ? std::string("Press a key")
                                             : InputSetup::KeysLabel(b));
    SetLabel(PadButtons[std::size_t(a)], setup->Capturing(action, InputSetup::Device::Pad)
                                             ? std::string("Press on pad")
                                             : InputSetup::PadLabel(b));
  }
  for (int s = 0; s < scenes::kInputSettingCount; ++s) {
    if (auto* text = SettingValues[std::size_t(s)].GetComponent<fs::Text>()) {
      const std::string v = SettingText(InputSetting(s), setup->Setting(InputSetting(s)));
      if (text->text != v) text->text = v;
    }
  }
  if (auto* text = SensorText.GetComponent<fs::Text>()) {
    std::string v = "No motion sensor: the mouse tilts";
    if (std::optional<float> roll = setup->TiltReading()) {
      // Degrees from the held level, to the nearest whole one: a roll of 12.6 with the level at 10
      // shows 3. Rounding also spares the text a rewrite for changes too small to show.
      const int now = int(std::lround(*roll - setup->TiltLevelDegrees()));
      v = "Motion sensor: " + std::to_string(now) + "\u00B0 from level";
    }
    if (text->text != v) text->text = v;
  }
}
