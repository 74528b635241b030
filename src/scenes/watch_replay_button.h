#pragma once
// The game's ways to watch a replay: "Watch replay" on the level's result
// panels (the attempt just made) and a small play button on each level of
// the menu's level panels (the level's best win), all through the
// ReplayWatch service.
//
// The viewer opens as a window of its own, which may come up behind the
// game's, so each screen that opens it carries one status line
// (ReplayWatchStatus) that says a replay is playing in its own window, or
// why it could not be opened, and keeps the screen's watch buttons greyed
// while a viewer runs (there is one at a time).

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "scenes/ui_kit.h"
#include "state/replay_watch.h"

namespace scenes {

// On the screen's status line (a text). Asks the service each frame whether
// the viewer is open; the buttons' state and the line change only when that
// does. A button is usable when its replay exists and no viewer runs; where
// `hideUnavailable` is set (the level tiles) a button without a replay is
// not shown at all.
class ReplayWatchStatus : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "ReplayWatchStatus"; }

  // The line while nothing plays (may be empty) and `hintWhenAny` instead
  // when at least one of the screen's buttons has a replay.
  std::string idleText;
  std::string hintWhenAny;
  bool hideUnavailable = false;

  // mode 0: the level being played (the level scene's controller knows it).
  void Add(fs::SceneObject button, int mode, int level, fs::ReplayKind kind);
  void Watch(size_t entry);

  void OnEnable() override;
  void Update() override;

  // The line's texts.
  static constexpr std::string_view kPlaying = "Replay playing in its own window";
  static constexpr std::string_view kCouldNot = "Could not play the replay: ";

 private:
  struct Entry {
    fs::SceneObject button;
    int mode = 0, level = 0;
    fs::ReplayKind kind = fs::ReplayKind::LastAttempt;
    bool available = false;
  };
  void Refresh();

  std::vector<Entry> m_entries;
  // What the line and buttons show now: refreshed when these change.
  bool m_open = false;
  bool m_problemShown = false;
  // Only a press on this screen makes a failure this screen's to tell.
  bool m_asked = false;
};

// "Watch replay" and its status line on a strip of `panel` (a result panel),
// named "WatchReplayBar", "WatchReplayBtn" and "WatchReplayStatus".
fs::SceneObject AddWatchReplayBar(fs::Engine& engine, fs::SceneObject panel, const UiRect& rect);

}  // namespace scenes
