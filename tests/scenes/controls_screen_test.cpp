// The menu's "Keys and pad" screen as the game builds it: what it shows of
// the player's setup, a rebinding waiting for its key, the tilt's sensor
// state, and "Restore defaults", all kept in the saves.

#include <gtest/gtest.h>

#include <string>

#include "menu_scenes_fixture.h"
#include "scenes/input_setup.h"
#include "scenes/ui_kit.h"
#include "state/prefs_keys.h"

namespace {

using scenes::InputAction;
using scenes::InputSetup;
using scenetest::MenuScenes;

// Walks to the screen as a player would, through the settings, so each test starts with ControlsP
// showing. The order matters: the saves are filled before setup.Load reads them, and the setup is
// registered with the engine before the scene is loaded.
struct ControlsScreen : ::testing::Test, MenuScenes {
  InputSetup setup;
  ControlsScreen() {
    prefs.SetString(prefs::kIsPrivacyAccepted, prefs::kYes);
    // J differs from the default H, so seeing it on the button proves that the label follows the
    // saves.
    prefs.SetString("InputKeys.Horn", "J");
    setup.Load(prefs);
    engine().SetService(&setup);
    engine().LoadSceneNow(scenes::kFirstSceneIndex);
    WaitForAnalytics();
    EXPECT_TRUE(RunUntil([this] { return IsShown("MainP_VX"); }, 20)) << "the main panel did not show";
    EXPECT_TRUE(Click("SettingsBtn"));
    EXPECT_TRUE(Click("ControlsBtn"));
    EXPECT_TRUE(IsShown("ControlsP"));
    EXPECT_FALSE(IsShown("SettingP"));
    f.Step();
  }
  std::string Label(std::string_view name) {
    auto* text = scenes::LabelOf(Any(name));
    // A missing label gives a readable placeholder, so the comparison fails with the button's name
    // instead of dereferencing null.
    return text ? text->text : "<no label " + std::string(name) + ">";
  }
};

TEST_F(ControlsScreen, ShowsTheSetupWaitsForAKeyAndRestoresTheDefaults) {
  EXPECT_EQ(Label("AccelerateKeyBtn"), "Up / W");
  EXPECT_EQ(Label("HornKeyBtn"), "J") << "what the saves hold";
  EXPECT_EQ(Label("AcceleratePadBtn"), "RT / A");
  EXPECT_EQ(Label("PadDeadZoneValue"), "15%");

  ASSERT_TRUE(Click("BrakeKeyBtn"));
  f.Step();
  EXPECT_EQ(Label("BrakeKeyBtn"), "Press a key");
  EXPECT_TRUE(setup.Capturing(InputAction::Brake, InputSetup::Device::Keyboard));
  // One press adds 5 points, 15 to 20, and the saves hold the whole percentage. The brake is still
  // waiting for its key here, so the rest of the screen has to keep working during a rebinding.
  ASSERT_TRUE(Click("PadDeadZoneUpBtn"));
  f.Step();
  EXPECT_EQ(Label("PadDeadZoneValue"), "20%");
  EXPECT_EQ(prefs.GetInt("InputPadDeadZone"), 20);

  ASSERT_TRUE(Click("RestoreDefaultsBtn"));
  f.Step();
  EXPECT_FALSE(setup.CapturingAny()) << "restoring the defaults gives up a rebinding";
  EXPECT_EQ(Label("BrakeKeyBtn"), "Space");
  EXPECT_EQ(Label("HornKeyBtn"), "H");
  EXPECT_EQ(Label("PadDeadZoneValue"), "15%");
  // The saved J must be overwritten as well, or it would return at the next load.
  EXPECT_EQ(prefs.GetString("InputKeys.Horn"), "H");

  // Back leaves a waiting rebinding too and returns to the settings.
  ASSERT_TRUE(Click("PauseKeyBtn"));
  ASSERT_TRUE(Click("ControlsBackBtn"));
  EXPECT_FALSE(setup.CapturingAny());
  EXPECT_TRUE(IsShown("SettingP"));
}

TEST_F(ControlsScreen, TheTiltSaysWhetherASensorReportsAndHoldsLevel) {
  EXPECT_EQ(Label("SensorText"), "No motion sensor: the mouse tilts");
  EXPECT_TRUE(Click("HoldLevelBtn"));
  EXPECT_FALSE(prefs.HasKey("InputTiltLevel")) << "nothing to hold level without a reading";
  // The label shows whole degrees, so 12.4 reads as 12. Holding level makes the current reading
  // the new zero: 12.4 - 12.4 = 0.
  setup.SetTiltReading(12.4f);
  f.Step();
  EXPECT_EQ(Label("SensorText"), "Motion sensor: 12\u00B0 from level");
  ASSERT_TRUE(Click("HoldLevelBtn"));
  f.Step();
  EXPECT_EQ(Label("SensorText"), "Motion sensor: 0\u00B0 from level");
  // The level is saved as an integer in hundredths of a degree, 12.4 * 100 = 1240, which keeps the
  // fraction the label drops.
  EXPECT_EQ(prefs.GetInt("InputTiltLevel"), 1240);
}

}  // namespace
