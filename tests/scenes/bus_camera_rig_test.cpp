// The bus camera's views: where each puts the camera, the chase view's look
// into a turn, and the view button's cycle kept in the saves.

#include "scenes/bus_camera_rig.h"

#include <gtest/gtest.h>

#include "state/prefs_keys.h"
#include "support/play_world.h"

namespace {

// In the bus's frame: x right, y up, z ahead.
fs::Vec3 Local(fs::Vec3 world, fs::Vec3 bus, float yawDegrees) {
  return fs::Quat::Euler({0, -yawDegrees, 0}).Rotate(world - bus);
}

TEST(BusCameraRig, ChaseSitsHighAndWellBehindAndLooksIntoTheTurn) {
  const fs::Vec3 bus{10, 0, 20};
  for (float yaw : {0.0f, 90.0f, -135.0f}) {
    SCOPED_TRACE(yaw);
    CameraPlacement straight = BusCameraRig::Place(CameraView::Chase, bus, yaw, yaw, 0);
    fs::Vec3 eye = Local(straight.eye, bus, yaw), target = Local(straight.target, bus, yaw);
    // Over the roof (3.2 m) by a good margin, far enough back to see the
    // street around the bus, and looking at the road ahead of it.
    EXPECT_GT(eye.y, 6.5f);
    EXPECT_LT(eye.z, -15.0f);
    EXPECT_NEAR(eye.x, 0, 1e-3f);
    EXPECT_GT(target.z, 8.0f);
    EXPECT_NEAR(target.x, 0, 1e-3f);
    // Turning right (yaw growing), the view swings right, and back for left.
    CameraPlacement right = BusCameraRig::Place(CameraView::Chase, bus, yaw, yaw, 30);
    CameraPlacement left = BusCameraRig::Place(CameraView::Chase, bus, yaw, yaw, -30);
    EXPECT_GT(Local(right.target, bus, yaw).x, 3.0f);
    EXPECT_LT(Local(left.target, bus, yaw).x, -3.0f);
  }
}

TEST(BusCameraRig, HighLooksDownFromFarAboveAndTheCabFromBeforeTheWindscreen) {
  const fs::Vec3 bus{0, 0, 0};
  CameraPlacement high = BusCameraRig::Place(CameraView::High, bus, 0, 0, 0);
  EXPECT_GT(high.eye.y, 20.0f);
  EXPECT_LT(high.eye.z, 0.0f);
  CameraPlacement cab = BusCameraRig::Place(CameraView::Cab, bus, 0, 0, 0);
  // The windscreen is the front 5.5 m from the bus's centre, below 2.75 m.
  EXPECT_GT(cab.eye.z, 5.5f);
  EXPECT_GT(cab.eye.y, 2.0f);
  EXPECT_GT(cab.target.z, cab.eye.z + 10);
}

TEST(BusCameraRig, TheViewButtonCyclesTheViewsAndTheNextLevelKeepsIt) {
  fs::testing::PlayWorld w(1, 3);
  auto* rig = w.Find("BUSCam").GetComponent<BusCameraRig>();
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->View(), CameraView::Chase);
  const CameraView cycle[] = {CameraView::High, CameraView::Cab, CameraView::Chase};
  for (CameraView expected : cycle) {
    rig->OnCameraView();
    EXPECT_EQ(rig->View(), expected);
    EXPECT_EQ(w.prefs.GetInt(prefs::kCameraView), static_cast<int32_t>(expected));
  }
  // The next level scene starts in the view last chosen; a stored value
  // out of range keeps the chase view.
  rig->OnCameraView();
  auto reload = [&] {
    w.f.engine().LoadSceneNow(scenes::kPlaySceneIndex);
    w.f.Step(1);
    return w.Find("BUSCam").GetComponent<BusCameraRig>();
  };
  auto* next = reload();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->View(), CameraView::High);
  w.prefs.SetInt(prefs::kCameraView, 7);
  auto* odd = reload();
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->View(), CameraView::Chase);
}

}  // namespace
