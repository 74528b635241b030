#pragma once
// ControlsSettings: the menu's "Keys and pad" screen, reached from the
// settings panel. Every action has a keyboard and a pad button: pressing one
// waits for the next key (or pad button, stick or trigger) and binds it
// ("Press a key..."; Escape or the pad's Back gives up). Beside them the
// pad's dead zone and response curve, and the tilt: whether a motion sensor
// reports (without one the mouse stands in), "Hold level", dead zone,
// sensitivity and smoothing. "Restore defaults" puts everything back.
// Works with the pad alone: the window's focus moves over these buttons.
// What it changes is the engine's InputSetup, written to the saves at once.

#include <array>
#include <string_view>

#include "platform/engine/engine.h"
#include "scenes/input_setup.h"

class ControlsSettings : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "ControlsSettings"; }

  fs::SceneObject SettingP;
  fs::SceneObject ControlsP;
  std::array<fs::SceneObject, scenes::kInputActionCount> KeyButtons;
  std::array<fs::SceneObject, scenes::kInputActionCount> PadButtons;
  std::array<fs::SceneObject, scenes::kInputSettingCount> SettingValues;
  fs::SceneObject SensorText;

  void OnOpenControls();
  void OnBackControls();
  void OnRebindKey(int32_t action);
  void OnRebindPad(int32_t action);
  void OnSettingUp(int32_t setting);
  void OnSettingDown(int32_t setting);
  void OnHoldLevel();
  void OnRestoreDefaults();

  void Start() override { Refresh(); }
  void Update() override { Refresh(); }

 private:
  scenes::InputSetup* Setup();
  void Refresh();
  static void SetLabel(fs::SceneObject object, std::string_view text);
};
