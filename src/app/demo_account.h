#pragma once
// The readable account of a demo run: one line per notable trace event
// (scene loaded, level started and ended, panels shown, coins, advertisements
// shown, failures, the result), for a person watching a terminal rather than
// a program reading JSON.

#include <optional>
#include <string>

#include "app/trace_writer.h"

namespace fs::app {

// The line for an event, or nothing for an event not worth telling.
[[nodiscard]] std::optional<std::string> DescribeEvent(const TraceEvent& event);

// True for objects the account calls panels: names ending in "P", or in "P"
// followed by a "_VX"-style suffix ("CompleteP", "MainP_VX", "ModeSelP_VX").
[[nodiscard]] bool IsPanelName(std::string_view name);

}  // namespace fs::app
