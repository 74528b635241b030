/*
 * Reads a text of frame-stamped commands into a list ordered by frame. Each line is stripped of
 * its comment, its frame number and command word are read, and the command's own branch takes and
 * checks the arguments; what is left over is an error. Parsing stops at the first bad line with
 * its number in the message, and the sort comes last, once every line has been accepted.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace fs::app {

namespace {

bool Fraction(float v) { return std::isfinite(v) && v >= 0 && v <= 1; }

}  // namespace

// Commands are appended, and those before a bad line stay in out, so pass an empty script and use
// it only when the result is true.
bool ParseInputScript(const std::string& text, InputScript& out, std::string& error) {
  std::istringstream lines(text);
  std::string raw;
  int lineNo = 0;
  using K = InputCommand::Kind;
  while (std::getline(lines, raw)) {
    ++lineNo;
    // The cut is made at the first '#', so names cannot contain one.
    if (std::size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream in(raw);
    InputCommand c;
    c.line = lineNo;
    std::string what;
    // A failed read means either a blank line or text that is no int, including a number too large
    // for one. Since in is now in a failed state, a fresh stream looks for any word to tell the
    // two apart.
    if (!(in >> c.frame)) {
      std::string rest;
      if (std::istringstream(raw) >> rest) {
        error = "line " + std::to_string(lineNo) + ": starts with no frame number";
        return false;
      }
      continue;  // blank or comment
    }
    auto fail = [&](const std::string& message) {
      error = "line " + std::to_string(lineNo) + ": " + message;
      return false;
    };
    if (c.frame < 1) return fail("frames count from 1");
    if (!(in >> what)) return fail("a frame with no command");
    if (what == "finger") {
      c.kind = K::Finger;
      if (!(in >> c.action >> c.id >> c.x >> c.y) || (c.action != "down" && c.action != "move" && c.action != "up"))
        return fail("finger needs down|move|up ID X Y");
      if (!Fraction(c.x) || !Fraction(c.y)) return fail("a finger's X and Y are fractions of the window, 0 to 1");
    } else if (what == "mouse") {
      c.kind = K::MouseMove;
      if (!(in >> c.action >> c.x >> c.y) || c.action != "move") return fail("mouse needs move X Y");
      if (!Fraction(c.x) || !Fraction(c.y)) return fail("the mouse's X and Y are fractions of the window, 0 to 1");
    } else if (what == "key") {
      c.kind = K::Key;
      if (!(in >> c.action) || (c.action != "down" && c.action != "up")) return fail("key needs down|up NAME");
      // The rest of the line is the name, so key names may hold spaces, as in Left Shift; other
      // names are single words.
      std::getline(in >> std::ws, c.name);
      while (!c.name.empty() && std::isspace(static_cast<unsigned char>(c.name.back()))) c.name.pop_back();
      if (c.name.empty()) return fail("key needs a key name");
    } else if (what == "press") {
      c.kind = K::Press;
      if (!(in >> c.name)) return fail("press needs an object name");
    } else if (what == "report") {
      c.kind = K::Report;
    } else if (what == "pad") {
      std::string sub;
      if (!(in >> sub)) return fail("pad needs attach, detach, axis, button, accel or gyro");
      if (sub == "attach") {
        c.kind = K::PadAttach;
      } else if (sub == "detach") {
        c.kind = K::PadDetach;
      } else if (sub == "axis") {
        c.kind = K::PadAxis;
        if (!(in >> c.name >> c.x) || !std::isfinite(c.x) || c.x < -1 || c.x > 1)
          return fail("pad axis needs NAME VALUE, VALUE -1 to 1");
      } else if (sub == "button") {
        c.kind = K::PadButton;
        if (!(in >> c.name >> c.action) || (c.action != "down" && c.action != "up"))
          return fail("pad button needs NAME down|up");
      } else if (sub == "accel" || sub == "gyro") {
        c.kind = K::PadSensor;
        c.action = sub;
        if (!(in >> c.x >> c.y >> c.z) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
          return fail("pad " + sub + " needs X Y Z");
      } else {
        return fail("unknown pad command " + sub);
      }
    } else {
      return fail("unknown command " + what);
    }
    std::string extra;
    if (in >> extra) return fail("unexpected " + extra);
    out.commands.push_back(std::move(c));
  }
  // Stable, so that a down and an up given for the same frame keep their file order.
  std::stable_sort(out.commands.begin(), out.commands.end(),
                   [](const InputCommand& a, const InputCommand& b) { return a.frame < b.frame; });
  return true;
}

}  // namespace fs::app
