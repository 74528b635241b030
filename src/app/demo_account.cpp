/*
 * Turns a trace event into one timestamped line of text, or into nothing. DescribeEvent asks
 * Describe for the wording and takes an empty string to mean the event is not told. Describe picks
 * the wording by the event's kind, then its name, and parses level events out of analytics names.
 */
#include "app/demo_account.h"

#include <cctype>
#include <cstdio>

namespace fs::app {

namespace {

// "startmode01level03" -> mode 1, level 3, when name starts with prefix.
struct LevelEvent {
  int mode = 0;
  int level = 0;
};

// Consumes the leading digits of s. It stops after six so the int cannot overflow; a seventh digit
// stays in s and makes ParseLevelEvent reject the name.
std::optional<int> Digits(std::string_view& s) {
  int value = 0;
  size_t n = 0;
  while (n < s.size() && std::isdigit(static_cast<unsigned char>(s[n])) && n < 6) value = value * 10 + (s[n++] - '0');
  if (n == 0) return std::nullopt;
  s.remove_prefix(n);
  return value;
}

std::optional<LevelEvent> ParseLevelEvent(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  auto mode = Digits(name);
  if (!mode || !name.starts_with("level")) return std::nullopt;
  name.remove_prefix(5);
  auto level = Digits(name);
  // Leftover text means another event, so "startmode01level03x" gives nothing.
  if (!level || !name.empty()) return std::nullopt;
  return LevelEvent{*mode, *level};
}

std::string Describe(const TraceEvent& e) {
  const std::string* text = std::get_if<std::string>(&e.value);
  if (e.kind == "scene") return "scene " + e.name + " loaded";
  if (e.kind == "analytics") {
    static constexpr std::pair<std::string_view, std::string_view> kLevelEvents[] = {
        {"startmode", "started"}, {"completemode", "complete"}, {"failmode", "failed"}};
    for (auto [prefix, what] : kLevelEvents)
      if (auto level = ParseLevelEvent(e.name, prefix))
        return "level " + std::to_string(level->level) + " of mode " + std::to_string(level->mode) + " " +
               std::string(what);
    if (e.name.starts_with("rewarded_for_")) return "reward earned: " + e.name.substr(13);
    return {};
  }
  if (e.kind == "show" && IsPanelName(e.name)) return "panel shown: " + e.name;
  // A Coins event whose value is not a string goes untold.
  if (e.kind == "prefs" && e.name == "Coins" && text) return "coins: " + *text;
  // Banners are left out; cutting the five characters of ".show" turns "video.show" into "video".
  if (e.kind == "ad" && e.name.ends_with(".show") && !e.name.starts_with("banner"))
    return "advertisement shown: " + e.name.substr(0, e.name.size() - 5);
  if (e.kind == "url") return "web page opened: " + e.name;
  if (e.kind == "fail") return "FAILED: " + (text ? *text : e.name);
  if (e.kind == "summary") {
    if (e.name == "end") return "result: the scenario ran to its end";
    if (e.name == "quit") return "result: the game quit";
    return "result: the run failed";
  }
  return {};
}

}  // namespace

bool IsPanelName(std::string_view name) {
  // The first underscore ends the stem: "MainP_VX" gives "MainP", which passes, while a lone "P"
  // is too short.
  size_t underscore = name.find('_');
  std::string_view stem = underscore == std::string_view::npos ? name : name.substr(0, underscore);
  return stem.size() > 1 && stem.back() == 'P';
}

std::optional<std::string> DescribeEvent(const TraceEvent& event) {
  std::string what = Describe(event);
  if (what.empty()) return std::nullopt;
  char stamp[32];
  // Padding to seven characters keeps lines aligned: 12.34 prints as "[   12.3s] ".
  std::snprintf(stamp, sizeof stamp, "[%7.1fs] ", event.t);
  return stamp + what;
}

}  // namespace fs::app
