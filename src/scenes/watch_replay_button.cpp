/*
 * Ties a screen's watch buttons and status line to the ReplayWatch service. Add binds a button's
 * press to Watch, which asks the service for the viewer and then calls Refresh. Update polls the
 * service and calls Refresh when what is shown has gone out of date; Refresh recomputes buttons
 * and line together. AddWatchReplayBar builds a strip with one button and its line.
 */
#include "scenes/watch_replay_button.h"

#include "level/player_handler_vx.h"
#include "platform/engine/ui_components.h"
#include "scenes/scene_binding.h"

namespace scenes {

namespace {

// The level being played: the level scene's controller knows it.
bool CurrentLevel(int& mode, int& level) {
  const PlayerHandler_VX* handler = PlayerHandler_VX::Instance();
  // Instance stays set after its scene is gone, so IsAlive decides; on false, mode and level keep
  // their values.
  if (!handler || !handler->IsAlive()) return false;
  mode = handler->CurrentMode_VX;
  level = handler->SelectedLevel;
  return true;
}

constexpr fs::Color kStatusText{0.8f, 0.84f, 0.9f, 1};
constexpr fs::Color kPlayingText{0.55f, 0.9f, 0.6f, 1};
constexpr fs::Color kProblemText{1.0f, 0.5f, 0.45f, 1};

}  // namespace

void ReplayWatchStatus::Add(fs::SceneObject button, int mode, int level, fs::ReplayKind kind) {
  m_entries.push_back({button, mode, level, kind, false});
  const size_t index = m_entries.size() - 1;
  // The index stays right when a later Add moves the vector's elements, where a pointer to the
  // entry would dangle.
  Bind(button, [weak = WeakOf(this), index] {
    if (ReplayWatchStatus* status = Live(weak)) status->Watch(index);
  });
}

void ReplayWatchStatus::Watch(size_t entry) {
  fs::ReplayWatch* watch = GetEngine().Service<fs::ReplayWatch>();
  if (!watch || entry >= m_entries.size()) return;
  Entry& e = m_entries[entry];
  int mode = e.mode, level = e.level;
  if (mode == 0 && !CurrentLevel(mode, level)) return;
  // Set before Refresh, which reads Problem() only when this is true, so a failed start shows at
  // once though Watch's result is ignored.
  m_asked = true;
  watch->Watch(mode, level, e.kind);
  Refresh();
}

void ReplayWatchStatus::OnEnable() {
  // A failure told on an earlier showing of this screen is old news.
  m_asked = false;
  Refresh();
}

void ReplayWatchStatus::Update() {
  const fs::ReplayWatch* watch = GetEngine().Service<fs::ReplayWatch>();
  if (!watch) return;
  const bool problem = m_asked && !watch->Problem().empty();
  if (watch->ViewerOpen() != m_open || problem != m_problemShown) Refresh();
}

void ReplayWatchStatus::Refresh() {
  const fs::ReplayWatch* watch = GetEngine().Service<fs::ReplayWatch>();
  m_open = watch && watch->ViewerOpen();
  m_problemShown = watch && m_asked && !watch->Problem().empty();
  bool any = false;
  for (Entry& e : m_entries) {
    int mode = e.mode, level = e.level;
    // The level is resolved into local copies, so an entry with mode 0 keeps it and follows
    // whichever level is being played at the next Refresh.
    e.available = watch && (mode != 0 || CurrentLevel(mode, level)) && watch->HasReplay(mode, level, e.kind);
    any = any || e.available;
    if (hideUnavailable) e.button.SetActive(e.available);
    if (auto* button = e.button.GetComponent<fs::Button>()) button->interactable = e.available && !m_open;
  }
  fs::Text* line = Object().GetComponent<fs::Text>();
  if (!line) return;
  if (m_open) {
    line->text = kPlaying;
    line->color = kPlayingText;
  } else if (m_problemShown) {
    line->text = std::string(kCouldNot) + watch->Problem();
    line->color = kProblemText;
  } else {
    line->text = any && !hintWhenAny.empty() ? hintWhenAny : idleText;
    line->color = kStatusText;
  }
}

fs::SceneObject AddWatchReplayBar(fs::Engine& engine, fs::SceneObject panel, const UiRect& rect) {
  fs::SceneObject bar = MakePanel(engine, panel, "WatchReplayBar", rect, colors::kPanel);
  const float buttonWidth = 220;
  // rect needs a real size, not a stretched one's 0. A 600 x 72 strip gives inset 12: the button
  // spans 12 to 232 and the line, 600 - 220 - 36 = 344 wide, spans 244 to 588.
  const float inset = (rect.size.y - 48) / 2;  // round the button, each way
  fs::SceneObject button =
      MakeButton(engine, bar, "WatchReplayBtn", UiRect::At({0, 0.5f}, {inset + buttonWidth / 2, 0}, {buttonWidth, 48}),
                 "Watch replay", {}, colors::kButtonAlt, 24);
  // Keys and pad start on the panel's offer, never here.
  KeyRole(button, fs::KeyNavigation::NeverFirst);
  const float lineWidth = rect.size.x - buttonWidth - 3 * inset;
  fs::SceneObject line = MakeText(engine, bar, "WatchReplayStatus",
                                  UiRect::At({1, 0.5f}, {-inset - lineWidth / 2, 0}, {lineWidth, 40}), "", 20,
                                  kStatusText, fs::TextAlign::MiddleLeft);
  // The component sits on the text's own object because Refresh looks for the Text there.
  auto* status = line.AddComponent<ReplayWatchStatus>();
  status->idleText = "Opens in a window of its own";
  status->Add(button, 0, 0, fs::ReplayKind::LastAttempt);
  return bar;
}

}  // namespace scenes
