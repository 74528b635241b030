// The level's horn button follows the sound setting of the last menu visit.

#include <gtest/gtest.h>

#include "level/level_scene.h"
#include "level/player_handler_vx.h"
#include "menus/main_script_vxus.h"
#include "state/prefs_keys.h"

namespace {

using level_test::LevelScene;

// The setting reaches the level through the menu controller: the menu reads it at its start, and
// the level reads the result. The menu scene must therefore be loaded and stepped before s.Load().
TEST(Horn, FollowsTheMenuSoundSettingAndPlaysAfterTheClick) {
  struct Case {
    int soundSetting;
    bool shown;
  };
  for (Case c : {Case{prefs::kSoundOn, true}, Case{prefs::kSoundOff, false}}) {
    LevelScene s(1, 3);
    s.prefs.SetInt(prefs::kSoundOnOrOff, c.soundSetting);
    s.engine().RegisterScene(1, "MainScene", [](fs::Engine& e) {
      e.CreateObject("MainScript_VXus").AddComponent<MainScript_VXus>();
    });
    s.engine().LoadSceneNow(1);
    s.f.Step(1);
    ASSERT_NE(MainScript_VXus::Instance(), nullptr);
    s.Load();
    EXPECT_EQ(s.handler->HornBtn.ActiveSelf(), c.shown) << c.soundSetting;
    // Called directly, so the horn sounds even in the case where its button is hidden.
    s.handler->OnHorn();
    // Checked first because size() is unsigned: with fewer than two sounds, the index size() - 2
    // would wrap around.
    ASSERT_GE(s.Sounds().size(), 2u);
    EXPECT_EQ(s.Sounds()[s.Sounds().size() - 2], "VX_buttonClick");
    EXPECT_EQ(s.Sounds().back(), "VX_Horn");
  }
}

}  // namespace
