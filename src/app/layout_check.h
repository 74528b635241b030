#pragma once
// `farestage --layout-check [--size WxH]`: visits every screen and pop-up
// the game can reach (menus, garage, level selection, the level's phases,
// results, pop-ups and the persistent managers' notices), each driven
// headless the way a player gets there, and audits the UI the window would
// draw at that window size with every banner slot shown in its place.
// Prints one line per state ("menu.settings: ok", or each fault named) and
// a closing count.

#include <cstdio>
#include <string>
#include <vector>

namespace fs::app {

struct LayoutCheckResult {
  int states = 0;
  // "<state>: <fault>" for every fault found.
  std::vector<std::string> faults;
  // A state that could not be reached (its script failed): a fault too.
  std::vector<std::string> unreachable;
  [[nodiscard]] bool Ok() const { return faults.empty() && unreachable.empty(); }
};

// Runs every state at a window of widthPx x heightPx; writes the lines to
// `out` when given. `only` limits it to the states whose name starts with it.
[[nodiscard]] LayoutCheckResult RunLayoutCheck(int widthPx, int heightPx, std::FILE* out = nullptr,
                                               const std::string& only = {});

// The names of the states the check visits, in order.
[[nodiscard]] std::vector<std::string> LayoutCheckStates();

}  // namespace fs::app
