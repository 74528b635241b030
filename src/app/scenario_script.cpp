/*
 * Turns script text into a list of typed commands, stopping at the first bad line with an error
 * that carries the file name and line number. Loading reads the bytes under a size cap and hands
 * them to the parser, which cuts out each line, splits it into words and has one function build
 * the command from them. The checks in that function throw a private error type that the line loop
 * catches, so callers see bad syntax as a result value. Whether the called handlers exist is a
 * separate pass over the parsed list, made against the handler registry.
 */
#include "app/scenario_script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "state/handler_registry.h"

namespace fs::app {

namespace {

// The text is a view into the line being parsed, so a word is valid only as long as that line; the
// offset lets RestOfLine get back the original spacing between words.
struct Word {
  std::string_view text;
  size_t offset = 0;  // in the line
};

// Splits a line into blank-separated words; a word starting with '#' ends it.
std::vector<Word> SplitWords(std::string_view line) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A '#' counts only at the start of a word: 'a#b' stays one word, while 'a #b' yields just
    // 'a'.
    if (i >= line.size() || line[i] == '#') break;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back({line.substr(start, i - start), start});
  }
  return words;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The text from word `from` to the end of the words (comment excluded).
std::string RestOfLine(std::string_view line, const std::vector<Word>& words, size_t from) {
  if (from >= words.size()) return {};
  const Word& last = words.back();
  // Cuts from the original line instead of joining the words, so tabs and runs of blanks inside a
  // value survive.
  std::string_view rest =
      line.substr(words[from].offset, last.offset + last.text.size() - words[from].offset);
  // Only a value that is exactly two quotes means empty; quotes anywhere else stay part of the
  // text.
  if (rest == "\"\"") return {};
  return std::string(rest);
}

std::optional<int32_t> ParseInt(std::string_view s) {
  int32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character it cannot use, so the end check is what refuses '12x'.
  // A number out of range, such as 2147483648, fails through ec.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> ParseSeconds(std::string_view s) {
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads 'inf' and 'nan'. An infinite real-time wait would never reach its
  // deadline, so values that are not finite are refused along with negative ones.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v < 0) return std::nullopt;
  return v;
}

// Thrown only inside this file and caught by ParseScenario: keeps each
// command's parser a straight line of checks.
struct LineError {
  std::string message;
};

// The message is built before the call even when the check passes, so it must not read a word that
// may be missing. Callers check the word count first.
void Expect(bool ok, std::string message) {
  if (!ok) throw LineError{std::move(message)};
}

// The counts include the verb itself: 'quit' alone is 1 to 1, and 'call' with its optional integer
// is 2 to 3.
void ArgCount(const std::vector<Word>& w, size_t min, size_t max, std::string_view usage) {
  Expect(w.size() >= min && w.size() <= max, "expected '" + std::string(usage) + "'");
}

// Needs at least one word, as it reads the verb at once; ParseScenario skips empty lines before
// calling. The line number and text are left for the caller to fill in.
ScenarioCommand ParseCommand(std::string_view line, const std::vector<Word>& w) {
  ScenarioCommand c;
  std::string_view verb = w[0].text;
  auto word = [&](size_t i) { return std::string(w[i].text); };

  if (verb == "call") {
    ArgCount(w, 2, 3, "call <Class>.<Method> [<int>]");
    std::string_view target = w[1].text;
    size_t dot = target.find('.');
    // Wants exactly one dot with text on both sides: 'A.B' passes with the dot at 1, while '.B',
    // 'A.' and 'A.B.C' are refused.
    Expect(dot != std::string_view::npos && dot > 0 && dot + 1 < target.size() &&
               target.find('.', dot + 1) == std::string_view::npos,
           "expected <Class>.<Method>, got '" + word(1) + "'");
    c.kind = CommandKind::Call;
    c.className = std::string(target.substr(0, dot));
    c.method = std::string(target.substr(dot + 1));
    if (w.size() == 3) {
      c.argument = ParseInt(w[2].text);
      Expect(c.argument.has_value(), "argument '" + word(2) + "' is not a 32-bit integer");
    }
  } else if (verb == "click") {
    ArgCount(w, 2, 2, "click <ObjectName>");
    c.kind = CommandKind::Click;
    c.name = word(1);
  } else if (verb == "wait") {
    ArgCount(w, 2, 3, "wait <seconds> [game|real]");
    auto s = ParseSeconds(w[1].text);
    Expect(s.has_value(), "wait needs a number of seconds of 0 or more, got '" + word(1) + "'");
    c.kind = CommandKind::Wait;
    c.seconds = *s;
    if (w.size() == 3) {
      Expect(w[2].text == "game" || w[2].text == "real", "expected 'game' or 'real', got '" + word(2) + "'");
      c.clock = w[2].text == "game" ? WaitClock::Game : WaitClock::Real;
    }
  } else if (verb == "until") {
    ArgCount(w, 3, 4, "until <kind> <name> [<timeout seconds>]");
    bool known = false;
    for (std::string_view k : TraceKinds()) known = known || k == w[1].text;
    Expect(known, "unknown event kind '" + word(1) + "'");
    c.kind = CommandKind::Until;
    c.eventKind = word(1);
    c.name = word(2);
    c.seconds = kDefaultUntilTimeoutSeconds;
    if (w.size() == 4) {
      auto s = ParseSeconds(w[3].text);
      Expect(s.has_value(), "timeout needs a number of seconds of 0 or more, got '" + word(3) + "'");
      c.seconds = *s;
    }
  } else if (verb == "autopilot" && w.size() == 2 && w[1].text == "careless") {
    // The careless driver: the autopilot's route at full throttle.
    c.kind = CommandKind::Autopilot;
    // This branch has to come before the shared one below, whose on|off check would refuse the
    // word 'careless'.
    c.on = true;
    c.careless = true;
  } else if (verb == "autopilot" || verb == "net") {
    bool autopilot = verb == "autopilot";
    std::string_view yes = autopilot ? "on" : "online";
    std::string_view no = autopilot ? "off" : "offline";
    ArgCount(w, 2, 2, std::string(verb) + " " + std::string(yes) + "|" + std::string(no) + (autopilot ? "|careless" : ""));
    Expect(w[1].text == yes || w[1].text == no,
           "expected '" + std::string(yes) + "' or '" + std::string(no) + "', got '" + word(1) + "'");
    c.kind = autopilot ? CommandKind::Autopilot : CommandKind::Net;
    c.on = w[1].text == yes;
  } else if (verb == "ads") {
    ArgCount(w, 2, 2, "ads fill|nofill|fail-show");
    auto mode = ads::ParseNetworkMode(w[1].text);
    Expect(mode.has_value(), "expected 'fill', 'nofill' or 'fail-show', got '" + word(1) + "'");
    c.kind = CommandKind::Ads;
    c.networkMode = *mode;
  } else if (verb == "ad") {
    ArgCount(w, 2, 2, "ad close|earn");
    Expect(w[1].text == "close" || w[1].text == "earn", "expected 'close' or 'earn', got '" + word(1) + "'");
    c.kind = CommandKind::Ad;
    c.adAction = w[1].text == "close" ? AdAction::Close : AdAction::Earn;
  } else if (verb == "prefs") {
    Expect(w.size() >= 2 && (w[1].text == "int" || w[1].text == "text"),
           "expected 'prefs int <key> <value>' or 'prefs text <key> <value>'");
    if (w[1].text == "int") {
      ArgCount(w, 4, 4, "prefs int <key> <value>");
      c.kind = CommandKind::PrefsInt;
      c.argument = ParseInt(w[3].text);
      Expect(c.argument.has_value(), "value '" + word(3) + "' is not a 32-bit integer");
    } else {
      Expect(w.size() >= 4, "expected 'prefs text <key> <value>' (\"\" for the empty text)");
      c.kind = CommandKind::PrefsText;
      // There is no upper word count because the value runs from word 3 to the end of the line.
      // SplitWords stops at a word starting with '#', so a value cannot contain one.
      c.value = RestOfLine(line, w, 3);
    }
    c.name = word(2);
  } else if (verb == "expect") {
    Expect(w.size() >= 2, "expected 'expect prefs|shown|hidden ...'");
    if (w[1].text == "prefs") {
      Expect(w.size() >= 4, "expected 'expect prefs <key> <value>' (\"\" for the empty text)");
      c.kind = CommandKind::ExpectPrefs;
      c.name = word(2);
      c.value = RestOfLine(line, w, 3);
    } else if (w[1].text == "shown" || w[1].text == "hidden") {
      ArgCount(w, 3, 3, "expect " + word(1) + " <ObjectName>");
      c.kind = w[1].text == "shown" ? CommandKind::ExpectShown : CommandKind::ExpectHidden;
      c.name = word(2);
    } else {
      throw LineError{"expected 'prefs', 'shown' or 'hidden' after expect, got '" + word(1) + "'"};
    }
  } else if (verb == "quit") {
    ArgCount(w, 1, 1, "quit");
    c.kind = CommandKind::Quit;
  } else {
    throw LineError{"unknown command '" + std::string(verb) + "'"};
  }
  return c;
}

}  // namespace

const std::vector<std::string_view>& TraceKinds() {
  // A kind missing from this list cannot be waited for, since the parser refuses it in an until
  // line. The views point at string literals and the vector is static, so both stay valid for
  // callers.
  static const std::vector<std::string_view> kinds{"analytics", "prefs", "scene", "show",    "hide",
                                                   "timescale", "sound", "url",   "ad",      "log",
                                                   "fail",      "summary"};
  return kinds;
}

ScenarioParseResult ParseScenario(std::string_view text, std::string fileName) {
  Scenario scenario;
  scenario.fileName = std::move(fileName);
  int lineNumber = 0;
  size_t pos = 0;
  // Editors on other systems start UTF-8 files with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) pos = 3;
  // The comparison includes the end, so a text ending in a newline gives one last empty line,
  // which is skipped. For 'quit' without a newline, end is 4 and pos becomes 5, past the size of
  // 4, which ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // With CRLF line ends the '\r' would otherwise stick to the last word, and 'quit' would become
    // an unknown command.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos)
      return {std::nullopt, scenario.fileName + ":" + std::to_string(lineNumber) + ": the line holds a NUL byte"};
    std::vector<Word> words = SplitWords(line);
    if (words.empty()) continue;
    try {
      ScenarioCommand c = ParseCommand(line, words);
      c.line = lineNumber;
      const Word& last = words.back();
      c.text = std::string(TrimRight(line.substr(words[0].offset, last.offset + last.text.size() - words[0].offset)));
      scenario.commands.push_back(std::move(c));
    } catch (const LineError& e) {
      // The commands parsed so far are dropped with the local scenario: a script is accepted whole
      // or not at all.
      return {std::nullopt, scenario.fileName + ":" + std::to_string(lineNumber) + ": " + e.message};
    }
  }
  return {std::move(scenario), {}};
}

ScenarioParseResult LoadScenarioFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, path + ": cannot open the script"};
  std::string text;
  char buffer[8192];
  // The last read usually comes up short and counts as failed, so gcount is tested too, or the
  // final partial block would be lost. A file of 10000 bytes arrives as 8192 and then 1808.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, size_t(in.gcount()));
    // Tested after each block, so at most 8192 bytes beyond the cap are held before the script is
    // refused. A script of exactly the cap's size still passes.
    if (text.size() > kMaxScenarioBytes)
      return {std::nullopt, path + ": the script is larger than " + std::to_string(kMaxScenarioBytes) + " bytes"};
  }
  // Reaching the end of the file also ends the loop; only bad() tells a real read error from that.
  if (in.bad()) return {std::nullopt, path + ": cannot read the script"};
  return ParseScenario(text, path);
}

// Looks only at the registry and not at live objects, so a script that passes can still fail in
// ScriptInterpreter::Call when no live behaviour has the class.
std::string CheckHandlers(const Scenario& scenario) {
  for (const ScenarioCommand& c : scenario.commands) {
    if (c.kind != CommandKind::Call) continue;
    std::string where = scenario.fileName + ":" + std::to_string(c.line) + ": ";
    const shared::HandlerEntry* entry = shared::FindHandler(c.className, c.method);
    if (!entry) return where + "no handler " + c.className + "." + c.method + " is known";
    if (entry->takesInt && !c.argument) return where + c.className + "." + c.method + " needs an integer argument";
    if (!entry->takesInt && c.argument) return where + c.className + "." + c.method + " takes no argument";
  }
  return {};
}

}  // namespace fs::app
