/*
 * Drags a pointer round an on-screen wheel and checks the angle it ends at. Grab fixes the
 * starting angle and pointer, then each Drag adds the turn since the last point and returns the
 * total, kept within the lock given to the constructor.
 */
#include "platform/vehicle/steering_wheel_drag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fs {
namespace {

constexpr Vec2 kCentre{200, 200};
constexpr float kRadius = 100;

// A point on a circle round the wheel's centre, `degrees` clockwise from
// twelve o'clock on screen (y grows downwards).
Vec2 At(float degrees, float distance = 80) {
  const float r = degrees * kPi / 180.0f;
  return {kCentre.x + distance * std::sin(r), kCentre.y - distance * std::cos(r)};
}

TEST(SteeringWheelDrag, TurnsAsFarAsThePointerGoesRoundTheCentre) {
  // Turn past the lock is dropped, not saved up: from 400, a quarter turn stops at 450, and going
  // back from 180 to 135 gives 405 at once. In the last row the points 5 from the centre add
  // nothing and At(200) only sets a new start, so the result is 30 + 10 = 40.
  const struct {
    const char* what;
    float startWheel;
    std::vector<Vec2> path;  // grabbed at the first point
    float wheel;
  } cases[] = {
      {"a quarter turn clockwise steers right", 0, {At(0), At(45), At(90)}, 90},
      {"anticlockwise steers left", 0, {At(90), At(0), At(-60)}, -150},
      {"round past six o'clock keeps counting", 0, {At(0), At(90), At(170), At(250), At(330)}, 330},
      {"how far from the centre does not matter", 0, {At(0, 30), At(45, 95), At(90, 300)}, 90},
      {"a grab where the pointer is moves nothing", 0, {At(123)}, 0},
      {"grabbed while springing back, it goes on from there", 120, {At(0), At(30)}, 150},
      {"it stops at the lock", 400, {At(0), At(90), At(180)}, 450},
      {"and turns back at once from the lock", 400, {At(0), At(90), At(180), At(135)}, 405},
      {"through the centre it skips, not spins", 0, {At(0), At(30), At(0, 5), At(200, 5), At(200), At(210)}, 40},
  };
  for (const auto& c : cases) {
    SteeringWheelDrag drag(450);
    drag.Grab(kCentre, kRadius, c.path.front(), c.startWheel);
    float wheel = drag.Degrees();
    // Starts at 1 because Grab has already used the first point.
    for (std::size_t i = 1; i < c.path.size(); ++i) wheel = drag.Drag(kCentre, kRadius, c.path[i]);
    EXPECT_NEAR(wheel, c.wheel, 0.01f) << c.what;
  }
}

TEST(SteeringWheelDrag, ReleasedItMovesNoMoreAndBadNumbersDoNoHarm) {
  SteeringWheelDrag drag(450);
  drag.Grab(kCentre, kRadius, At(0), 0);
  drag.Drag(kCentre, kRadius, At(60));
  drag.Release();
  EXPECT_FALSE(drag.Grabbed());
  EXPECT_NEAR(drag.Drag(kCentre, kRadius, At(120)), 60, 0.01f);
  // A grab with no valid numbers starts the wheel at 0 and leaves no pointer position to measure
  // from.
  drag.Grab(kCentre, kRadius, {NAN, NAN}, NAN);
  EXPECT_EQ(drag.Degrees(), 0);
  EXPECT_EQ(drag.Drag(kCentre, kRadius, At(40)), 0) << "a first good point only sets where the pointer is";
  EXPECT_NEAR(drag.Drag(kCentre, kRadius, At(70)), 30, 0.01f);
}

}  // namespace
}  // namespace fs
