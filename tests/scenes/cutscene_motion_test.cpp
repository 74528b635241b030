// The level's non-driven scenes move: the impossible track's intro flies its
// camera over the track with the dialogue up, and city level 1's driver
// scene walks the driver to the bus and drives it down the street under a
// caption. Both on game time, in the scene the game builds from its data.

#include <string>

#include <gtest/gtest.h>

#include "level/player_handler_vx.h"
#include "platform/engine/ui_components.h"
#include "scenes/cutscene_motion.h"
#include "support/play_world.h"

namespace {

using fs::testing::PlayWorld;

std::string TextIn(fs::SceneObject object) {
  fs::Text* text = object.GetComponentInChildren<fs::Text>(/*includeInactive=*/true);
  return text ? text->text : std::string("<no text>");
}

TEST(CutsceneMotion, PointsAlongAPathFollowItsLegsAndStayAtItsEnds) {
  const std::vector<fs::Vec3> path = {{0, 0, 0}, {0, 0, 10}, {5, 0, 10}};
  EXPECT_FLOAT_EQ(scenes::PathLength(path), 15.0f);
  const struct {
    float metres;
    fs::Vec3 at;
  } cases[] = {{-3, {0, 0, 0}}, {4, {0, 0, 4}}, {12, {2, 0, 10}}, {40, {5, 0, 10}}};
  for (const auto& c : cases) {
    const fs::Vec3 p = scenes::PointAlong(path, c.metres);
    EXPECT_NEAR(fs::Distance(p, c.at), 0.0f, 1e-5f) << c.metres;
  }
  EXPECT_NEAR(fs::Distance(scenes::PointAlong({}, 3), {}), 0.0f, 1e-6f);
}

TEST(CutsceneMotion, TheImpossibleIntroFliesOverTheTrackWithItsDialogueAndNoClock) {
  PlayWorld w(3, 1);
  PlayerHandler_VX& h = *w.Handler();
  // The mode runs no clock: its box is not up at any point.
  EXPECT_FALSE(w.Find("Timer").ActiveSelf());
  h.OnclickStoryLine();
  w.f.Step(1);
  fs::SceneObject camera = h.CUTSCENECAMImpossible;
  ASSERT_TRUE(camera.ActiveInHierarchy());
  ASSERT_TRUE(h.DIALOUGEBOX.ActiveInHierarchy());
  const std::string first = TextIn(h.DIALOUGEBOX);
  EXPECT_EQ(first, "Hold tight: this track hangs in the sky!");
  const fs::Vec3 start = camera.Position();

  w.f.Simulate(10.0);
  const fs::Vec3 later = camera.Position();
  EXPECT_GT(fs::Distance(start, later), 20.0f);
  EXPECT_NE(TextIn(h.DIALOUGEBOX), first);
  // A pause holds the fly-over as it holds the cutscene's wait.
  w.f.engine().SetTimeScale(0);
  w.f.Simulate(5.0);
  EXPECT_EQ(camera.Position(), later);
  w.f.engine().SetTimeScale(1);

  // Ending: the dialogue goes with the camera, the countdown comes.
  w.f.Simulate(23.5);
  EXPECT_FALSE(camera.ActiveSelf());
  EXPECT_FALSE(h.DIALOUGEBOX.ActiveSelf());
  EXPECT_TRUE(h.StartP.ActiveSelf());
}

TEST(CutsceneMotion, TheDriverSceneWalksTheDriverToTheBusAndDrivesItUnderACaption) {
  PlayWorld w(1, 1);
  PlayerHandler_VX& h = *w.Handler();
  h.OnclickStoryLine();
  w.f.Simulate(h.CutSceneVX_T[0] + 0.5);
  ASSERT_TRUE(h.driverbtn.ActiveSelf());
  h.ClickDriver2();
  w.f.Step(1);
  fs::SceneObject caption = w.Find("DriverSceneCaption");
  ASSERT_TRUE(caption.ActiveInHierarchy());
  EXPECT_EQ(TextIn(caption), "Driver 2 walks to the bus.");
  fs::SceneObject driver = h.Drivers[1];
  fs::SceneObject bus = h.CSCENEV[size_t(h.SelectedVehicle)];
  fs::SceneObject camera = h.CutsceneLvl1[1].Find("Camera");
  const fs::Vec3 driverFrom = driver.Position(), busFrom = bus.Position(), cameraFrom = camera.Position();
  const float toTheBus = fs::Distance(driverFrom, busFrom);

  w.f.Simulate(4.0);
  EXPECT_LT(fs::Distance(driver.Position(), bus.Position()), toTheBus - 3.0f);
  EXPECT_GT(fs::Distance(camera.Position(), cameraFrom), 1.0f);
  w.f.Simulate(4.0);
  EXPECT_FALSE(driver.ActiveSelf());  // aboard
  w.f.Simulate(12.0);
  EXPECT_EQ(TextIn(caption), "Driver 2 drives the passengers to the end of the line.");
  EXPECT_GT(fs::Distance(bus.Position(), busFrom), 30.0f);

  // The scene lasts its 35 s; then the caption goes with it.
  w.f.Simulate(35.0 - 20.0 + 0.2);
  EXPECT_FALSE(h.CutsceneLvl1[1].ActiveSelf());
  EXPECT_FALSE(caption.ActiveSelf());
  EXPECT_EQ(h.Result(), PlayerHandler_VX::LevelResult::Won);
}

}  // namespace
