/*
 * Feeds whole input scripts to ParseInputScript as text and checks the command list or the single
 * error message that comes back. A good script fills the caller's InputScript and a bad one
 * returns false with a message that starts with the line number. Nothing is played here, so only
 * the parsing rules are pinned.
 */
#include "app/input_script.h"

#include <gtest/gtest.h>

namespace fs::app {
namespace {

TEST(InputScript, ReadsEveryCommandInFrameOrder) {
  InputScript s;
  std::string error;
  ASSERT_TRUE(ParseInputScript("# two thumbs\n"
                               "20 finger down 1 0.9 0.8\n"
                               "10 pad attach\n"
                               "10 pad axis leftx -0.5   # half left\n"
                               "\n"
                               "30 key down Left Shift\n"
                               "30 pad button a down\n"
                               "40 pad accel 0 9.8 0\n"
                               "40 press PauseBtn\n"
                               "40 report\n",
                               s, error))
      << error;
  // Eight commands from ten lines: the comment line and the blank one add nothing. The finger line
  // is written first but has frame 20, so it lands at index 2, behind both frame 10 commands;
  // commands of one frame keep their order in the text.
  ASSERT_EQ(s.commands.size(), 8u);
  using K = InputCommand::Kind;
  EXPECT_EQ(s.commands[0].kind, K::PadAttach);
  EXPECT_EQ(s.commands[1].kind, K::PadAxis);
  EXPECT_EQ(s.commands[1].name, "leftx");
  EXPECT_FLOAT_EQ(s.commands[1].x, -0.5f);
  EXPECT_EQ(s.commands[2].kind, K::Finger);
  EXPECT_EQ(s.commands[2].frame, 20);
  EXPECT_EQ(s.commands[2].id, 1);
  EXPECT_FLOAT_EQ(s.commands[2].y, 0.8f);
  // A key name may hold a blank, so it is more than the next single word.
  EXPECT_EQ(s.commands[3].name, "Left Shift");
  EXPECT_EQ(s.commands[4].action, "down");
  EXPECT_EQ(s.commands[5].action, "accel");
  EXPECT_FLOAT_EQ(s.commands[5].y, 9.8f);
  EXPECT_EQ(s.commands[6].kind, K::Press);
  EXPECT_EQ(s.commands[6].name, "PauseBtn");
  EXPECT_EQ(s.commands[7].kind, K::Report);
}

TEST(InputScript, RefusesBadLinesNamingThem) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"finger down 1 0.5 0.5\n", "line 1: starts with no frame number"},
      {"0 report\n", "line 1: frames count from 1"},
      {"5 report\n6 finger press 1 0.5 0.5\n", "line 2: finger needs down|move|up ID X Y"},
      {"5 finger down 1 1.5 0.5\n", "line 1: a finger's X and Y are fractions of the window, 0 to 1"},
      {"5 key down\n", "line 1: key needs a key name"},
      {"5 pad axis leftx 2\n", "line 1: pad axis needs NAME VALUE, VALUE -1 to 1"},
      {"5 pad button a held\n", "line 1: pad button needs NAME down|up"},
      {"5 pad gyro 1 2\n", "line 1: pad gyro needs X Y Z"},
      {"5 pad spin\n", "line 1: unknown pad command spin"},
      {"5 jump\n", "line 1: unknown command jump"},
      {"5 report now\n", "line 1: unexpected now"},
      {"5 press\n", "line 1: press needs an object name"},
  };
  for (const auto& c : cases) {
    InputScript s;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, s, error)) << c.text;
    // The whole message is compared, so any rewording in the parser must be made here too.
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace fs::app
