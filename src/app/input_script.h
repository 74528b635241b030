#pragma once
// Input scripts: made-up touches, keys and pad actions for a window run
// (`farestage --input FILE`), so tests drive the real window through SDL's
// own event queue. One command a line, after the frame it follows:
//   FRAME finger down|move|up ID X Y     X, Y fractions (0..1) of the window
//   FRAME mouse move X Y
//   FRAME key down|up NAME               SDL's key name: Up, W, Space, Return, Escape
//   FRAME pad attach|detach              a virtual game controller, hot-plugged
//   FRAME pad axis NAME VALUE            leftx, lefty, rightx, righty (-1..1),
//                                        lefttrigger, righttrigger (0..1)
//   FRAME pad button NAME down|up        a, b, x, y, back, start, dpup, ...
//   FRAME pad accel|gyro X Y Z           a motion-sensor reading of the pad
//   FRAME press NAME                     press the button of the shown object NAME (as --press)
//   FRAME report                         print what the bus obeys, how fast it goes and
//                                        which button has the pad's focus
// `#` starts a comment. Frames count from 1 and need not be in order.

#include <cstdint>
#include <string>
#include <vector>

namespace fs::app {

struct InputCommand {
  enum class Kind { Finger, MouseMove, Key, PadAttach, PadDetach, PadAxis, PadButton, PadSensor, Press, Report };
  int frame = 0;
  Kind kind = Kind::Report;
  int line = 0;
  std::string action;  // finger: down, move, up; key and pad button: down, up; sensor: accel, gyro
  std::string name;    // key, axis, button or object
  std::int64_t id = 0;
  float x = 0, y = 0, z = 0;  // place, axis value (x) or sensor reading
};

struct InputScript {
  std::vector<InputCommand> commands;  // in frame order, lines of one frame in file order
};

// Reads the script's text; false with "line N: what is wrong" in `error`.
[[nodiscard]] bool ParseInputScript(const std::string& text, InputScript& out, std::string& error);

}  // namespace fs::app
