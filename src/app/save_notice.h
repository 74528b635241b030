#pragma once
// The window's notice about the saves: a small, non-blocking strip at the
// foot of the screen that shows a save failure ("progress could not be
// saved: disk full (...)") or its recovery for a few seconds of real time,
// once per message, over whatever screen is up. It never takes a click.
//
// Fed by the prefs store's failure reports (through GameServices), drawn by
// the window runner. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui_element.h"

namespace app {

class SaveNotice {
 public:
  static constexpr double kFailureSeconds = 8;
  static constexpr double kRecoverySeconds = 3;

  // A new message replaces the one on screen; it is timed from the next
  // Element() call, which knows the time.
  void Post(std::string_view message);

  // The strip to draw at this real time, or none.
  [[nodiscard]] std::optional<fs::UiElement> Element(double realSeconds, fs::Vec2 canvas);

 private:
  std::string m_message;
  bool m_failure = false;
  std::optional<double> m_since;
  bool m_pending = false;
};

}  // namespace app
