// The settings panel's "Keys and pad" entry and its screen.

#include "scenes/controls_settings.h"
#include "scenes/main_scene_parts.h"
#include "scenes/scene_binding.h"

namespace scenes::menu_scene {

namespace {
using C = ControlsSettings;
}  // namespace

void BuildControlsScreen(MenuBuild& b) {
  fs::Engine& e = b.engine;
  // On an object that is never hidden, like the menu's controllers.
  auto* c = e.CreateObject("ControlsSettings").AddComponent<ControlsSettings>();
  c->SettingP = b.menu->SettingP;
  fs::SceneObject settingsBox = b.menu->SettingP.Find("SettingBox");
  // On the row of the control schemes, right of its heading.
  MakeButton(e, settingsBox, "ControlsBtn", UiRect::Centre({225, 162}, {170, 44}), "Keys & pad",
             Handler(c, &C::OnOpenControls), colors::kButtonAlt, 20);

  fs::SceneObject panel = MakePanel(e, b.canvas, "ControlsP", UiRect::Full(), colors::kDim);
  // Where the settings box is: clear of the banner slots.
  fs::SceneObject box = MakePanel(e, panel, "ControlsBox", UiRect::Centre({0, -20}, {820, 570}), colors::kPopup);
  MakeText(e, box, "ControlsTitle", UiRect::At({0.5f, 1}, {0, -35}, {400, 44}), "Keys and pad", 34);
  GoesBack(MakeButton(e, box, "ControlsBackBtn", UiRect::At({1, 1}, {-70, -40}, {110, 56}), "Back",
                      Handler(c, &C::OnBackControls), colors::kBad, 22));

  // Left: one row a action, its keys and its pad inputs. The labels start
  // right of the banner slot that can take the box's top left corner.
  const float rowTop = 168, rowStep = 40;
  const InputSetup* setup = e.Service<InputSetup>();
  MakeText(e, box, "KeysHeading", UiRect::Centre({-145, 203}, {140, 30}), "Keyboard", 20);
  MakeText(e, box, "PadHeading", UiRect::Centre({5, 203}, {140, 30}), "Pad", 20);
  for (int a = 0; a < kInputActionCount; ++a) {
    const auto action = InputAction(a);
    const std::string name(InputSetup::ActionName(action));
    const float y = rowTop - rowStep * float(a);
    MakeText(e, box, name + "Label", UiRect::Centre({-275, y}, {120, 34}), std::string(InputSetup::ActionLabel(action)),
             19, colors::kText, fs::TextAlign::MiddleLeft);
    // Labelled as the player has it now; the screen keeps them up to date.
    const ActionBinding binding = setup ? setup->Binding(action) : InputSetup::DefaultBinding(action);
    c->KeyButtons[std::size_t(a)] =
        MakeButton(e, box, name + "KeyBtn", UiRect::Centre({-145, y}, {140, 34}), InputSetup::KeysLabel(binding),
                   Handler(c, &C::OnRebindKey, int32_t(a)), colors::kButtonAlt, 17);
    // Keys and pad start at the top of the table.
    if (a == 0) KeyRole(c->KeyButtons[std::size_t(a)], fs::KeyNavigation::First);
    c->PadButtons[std::size_t(a)] =
        MakeButton(e, box, name + "PadBtn", UiRect::Centre({5, y}, {140, 34}), InputSetup::PadLabel(binding),
                   Handler(c, &C::OnRebindPad, int32_t(a)), colors::kButtonAlt, 17);
  }

  // Right: the pad's response and the tilt.
  auto settingRow = [&](InputSetting s, const char* name, const char* label, float y) {
    MakeText(e, box, std::string(name) + "Label", UiRect::Centre({165, y}, {150, 34}), label, 19, colors::kText,
             fs::TextAlign::MiddleLeft);
    MakeButton(e, box, std::string(name) + "DownBtn", UiRect::Centre({268, y}, {40, 34}), "-",
               Handler(c, &C::OnSettingDown, int32_t(s)), colors::kButtonAlt, 22);
    c->SettingValues[std::size_t(s)] =
        MakeText(e, box, std::string(name) + "Value", UiRect::Centre({318, y}, {56, 34}), "", 19);
    MakeButton(e, box, std::string(name) + "UpBtn", UiRect::Centre({368, y}, {40, 34}), "+",
               Handler(c, &C::OnSettingUp, int32_t(s)), colors::kButtonAlt, 22);
  };
  MakeText(e, box, "PadSetupHeading", UiRect::Centre({240, 168}, {300, 30}), "Pad sticks and triggers", 20);
  settingRow(InputSetting::PadDeadZone, "PadDeadZone", "Dead zone", 128);
  settingRow(InputSetting::PadCurve, "PadCurve", "Response curve", 88);
  MakeText(e, box, "TiltHeading", UiRect::Centre({240, 43}, {300, 30}), "Tilt", 20);
  c->SensorText = MakeText(e, box, "SensorText", UiRect::Centre({240, 8}, {320, 30}), "", 16);
  MakeButton(e, box, "HoldLevelBtn", UiRect::Centre({240, -32}, {200, 38}), "Hold level",
             Handler(c, &C::OnHoldLevel), colors::kButton, 20);
  settingRow(InputSetting::TiltDeadZone, "TiltDeadZone", "Dead zone", -77);
  settingRow(InputSetting::TiltSensitivity, "TiltSensitivity", "Sensitivity", -117);
  settingRow(InputSetting::TiltSmoothing, "TiltSmoothing", "Smoothing", -157);

  MakeButton(e, box, "RestoreDefaultsBtn", UiRect::Centre({240, -235}, {240, 50}), "Restore defaults",
             Handler(c, &C::OnRestoreDefaults), colors::kBad, 20);
  panel.SetActive(false);
  c->ControlsP = panel;
}

}  // namespace scenes::menu_scene
