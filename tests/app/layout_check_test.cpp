// Every screen and pop-up the game reaches, at the window shapes players
// use, with every banner slot shown: no advertisement over a button or a
// text, no text or button of the game over another, nothing cut or off
// screen.

#include "app/layout_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WindowShape {
  int width, height;
};

class LayoutCheck : public ::testing::TestWithParam<WindowShape> {};

TEST_P(LayoutCheck, EveryStateIsReachedAndClean) {
  const WindowShape shape = GetParam();
  fs::app::LayoutCheckResult result = fs::app::RunLayoutCheck(shape.width, shape.height);
  EXPECT_EQ(result.states, static_cast<int>(fs::app::LayoutCheckStates().size()));
  std::string report;
  for (const std::string& line : result.unreachable) report += "not reached: " + line + "\n";
  for (const std::string& line : result.faults) report += line + "\n";
  EXPECT_TRUE(result.Ok()) << report;
}

// 16:9, 4:3, 21:9 and a small netbook screen.
INSTANTIATE_TEST_SUITE_P(Shapes, LayoutCheck,
                         ::testing::Values(WindowShape{1280, 720}, WindowShape{1024, 768}, WindowShape{2560, 1080},
                                           WindowShape{1024, 600}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The check sees a fault: its own state list reaches the menus and all
// three level modes (a check that visited nothing would pass as clean).
TEST(LayoutCheckStates, CoverTheMenusTheGarageAndEveryMode) {
  std::string all;
  for (const std::string& s : fs::app::LayoutCheckStates()) all += s + " ";
  for (const char* must : {"consent ", "menu.settings ", "garage.after-coins ", "levels.impossible ", "city3.pause ",
                           "parking1.failed ", "impossible1.complete ", "city1.driver-choice "})
    EXPECT_NE(all.find(must), std::string::npos) << must;
}

}  // namespace
