// The mode panel and the three level panels of the menu scene.

#include <string>
#include <vector>

#include "audio_ui/ui_slide_in_vx.h"
#include "platform/ui/ui_icons.h"
#include "scenes/main_scene_parts.h"
#include "scenes/scene_binding.h"
#include "scenes/watch_replay_button.h"

namespace scenes::menu_scene {
namespace {

using Modes = ModeSelection_VX;

constexpr int kColumns = 9;
constexpr fs::Vec2 kCell{128, 118};
constexpr fs::Vec2 kButtonSize{108, 96};

// A level button: its number, and the three badges the level status sets.
// Every level starts locked until a mode press computes its state.
fs::SceneObject LevelButton(MenuBuild& b, fs::SceneObject grid, const scenes::Level& level, int position,
                            int count, Mode mode, ReplayWatchStatus& watch) {
  // As few rows as kColumns allow, filled evenly (ten levels: two rows of
  // five, not nine and a lone tenth).
  const int rows = (count + kColumns - 1) / kColumns;
  const int columns = (count + rows - 1) / rows;
  const int row = position / columns;
  const int column = position % columns;
  const int inRow = row + 1 < rows ? columns : count - row * columns;
  const fs::Vec2 at{(float(column) - float(inRow - 1) / 2) * kCell.x, (float(rows - 1) / 2 - float(row)) * kCell.y};
  fs::SceneObject button =
      MakeButton(b.engine, grid, level.name, UiRect::Centre(at, kButtonSize), std::to_string(level.number),
                 Handler(b.modes, &Modes::OnLevelButtonClick, int32_t(level.number)), colors::kButton, 34);
  // The number in the upper half; the level's par and the player's best
  // time (filled in by the level status) below it.
  Place(button.Find(level.name + "Text"), UiRect::At({0.5f, 1}, {0, -26}, {kButtonSize.x, 48}));
  const std::string par = level.parSeconds ? "par " + LevelTimeText(*level.parSeconds) : "no clock";
  // Three lines of 15 fit between the number and the foot of the button.
  MakeText(b.engine, button, "ParTime", UiRect::At({0.5f, 0}, {0, 41}, {kButtonSize.x - 4, 15}), par, 13,
           colors::kDarkText);
  if (level.timeLimitSeconds) {
    MakeText(b.engine, button, "BestTime", UiRect::At({0.5f, 0}, {0, 26}, {kButtonSize.x - 4, 15}), "best -", 13,
             colors::kDarkText);
    // The ghost's time, shown by the level status once there is a ghost.
    MakeText(b.engine, button, "GhostTime", UiRect::At({0.5f, 0}, {0, 11}, {kButtonSize.x - 4, 15}), "", 13,
             colors::kDarkText)
        .SetActive(false);
  }
  // Watches the level's best win: in the corner opposite the completed
  // badge, shown only once there is a win to watch (the level is then
  // unlocked, so the lock never covers it).
  fs::SceneObject watchBest =
      MakeButton(b.engine, button, level.name + "WatchBest", UiRect::At({0, 1}, {17, -17}, {30, 30}),
                 std::string(fs::icons::kRight), {}, colors::kWatchBest, 14);
  if (fs::Text* icon = LabelOf(watchBest)) icon->color = colors::kText;
  KeyRole(watchBest, fs::KeyNavigation::NeverFirst);
  watchBest.SetActive(false);
  watch.Add(watchBest, static_cast<int>(mode), level.number, fs::ReplayKind::BestWin);
  // Locked: the number still reads through a veil, and a dark band with a
  // padlock takes the place of the times.
  fs::SceneObject lock = MakeImage(b.engine, button, "Lock", UiRect::Full(), {0.1f, 0.1f, 0.15f, 0.55f});
  fs::SceneObject band =
      MakeImage(b.engine, lock, "LockBand", UiRect::At({0.5f, 0}, {0, 25}, {kButtonSize.x, 50}), {0.1f, 0.1f, 0.14f, 1});
  MakeText(b.engine, band, "LockIcon", UiRect::Full(), std::string(fs::icons::kLock), 26, colors::kCoinFace);
  fs::SceneObject done = MakeImage(b.engine, button, "Completed", UiRect::At({1, 1}, {-16, -16}, {28, 28}), colors::kGood);
  done.SetActive(false);
  fs::SceneObject glow = MakeImage(b.engine, button, "Glow", UiRect::At({0.5f, 0}, {0, 6}, {80, 8}), {1, 1, 1, 1});
  glow.SetActive(false);
  return button;
}

fs::SceneObject LevelPanel(MenuBuild& b, const std::string& name, const std::string& title, Mode mode,
                           std::vector<fs::SceneObject>& buttons, void (Modes::*back)(),
                           const std::string& backName) {
  fs::Engine& e = b.engine;
  fs::SceneObject panel = MakePanel(e, b.canvas, name, UiRect::Full(), colors::kPanel);
  // Below the top banner and the coin bar; the grid clears the banner in
  // the top left corner and leaves the bottom right to the back button.
  MakeText(e, panel, name + "Title", UiRect::At({0.5f, 1}, {0, -115}, {900, 70}), title, 48);
  fs::SceneObject grid = e.CreateObject(name + "Grid", panel);
  Place(grid, UiRect::Centre({0, -68}, {1180, 360}));
  grid.AddComponent<UI_SlideIn_VX>()->slideType = SlideType::FromRight;
  // What became of a best win asked for: playing in its own window, or why
  // it could not be opened. Under the grid, clear of the bottom left banner
  // and the back button.
  fs::SceneObject line = MakeText(e, panel, name + "WatchStatus", UiRect::At({0.5f, 0}, {0, 60}, {640, 32}), "", 20);
  auto* watch = line.AddComponent<ReplayWatchStatus>();
  watch->hideUnavailable = true;
  watch->hintWhenAny = std::string(fs::icons::kRight) + " on a level you have won: watch your best win";
  const LevelSet* set = b.data.ForMode(static_cast<int>(mode));
  const int count = set ? static_cast<int>(set->levels.size()) : 0;
  for (int i = 0; i < count; ++i)
    buttons.push_back(LevelButton(b, grid, set->levels[size_t(i)], i, count, mode, *watch));
  GoesBack(MakeButton(e, panel, backName, kBackRect, "Back", Handler(b.modes, back), colors::kBad, 24));
  panel.SetActive(false);
  return panel;
}

}  // namespace

void BuildModePanel(MenuBuild& b) {
  fs::Engine& e = b.engine;
  fs::SceneObject panel = MakePanel(e, b.canvas, "ModeSelP_VX", UiRect::Full(), colors::kPanel);
  MakeText(e, panel, "ModeTitle", UiRect::At({0.5f, 1}, {0, -110}, {900, 70}), "Choose a mode", 52);
  struct ModeButton {
    const char* name;
    const char* label;
    int32_t mode;
    fs::Color color;
  };
  const ModeButton buttons[] = {
      {"CityModeBtn", "City", 1, colors::kButton},
      {"ParkingModeBtn", "Parking", 2, colors::kButtonAlt},
      {"ImpossibleModeBtn", "Impossible", 3, colors::kBad},
  };
  for (int i = 0; i < 3; ++i) {
    const ModeButton& mb = buttons[i];
    MakeButton(e, panel, mb.name, UiRect::Centre({float(i - 1) * 360, -50}, {320, 280}), mb.label,
               Handler(b.modes, &Modes::OnModeSelectionQZ, mb.mode), mb.color, 40);
  }
  GoesBack(MakeButton(e, panel, "ModeBackBtn", kBackRect, "Back", Handler(b.menu, &MainScript_VXus::ClickBackM),
                      colors::kBad, 24));
  panel.SetActive(false);
  b.menu->ModeSelP_VX = panel;
  b.modes->ModeSelectionP_VX = panel;
}

void BuildLevelPanels(MenuBuild& b) {
  ModeSelection_VX* m = b.modes;
  fs::SceneObject city = LevelPanel(b, "LEVELsP_VX", "City", Mode::City, m->AllLEVELsP_VX, &Modes::onCLICKLvlBack,
                                    "CityBackBtn");
  fs::SceneObject parking = LevelPanel(b, "ParkingP", "Parking", Mode::Parking, m->AllParkingLvls,
                                       &Modes::onCLICKParkBack, "ParkingBackBtn");
  fs::SceneObject impossible = LevelPanel(b, "IMpossibleP", "Impossible track", Mode::Impossible,
                                          m->AllImpossibleLvls, &Modes::onCLICKImPLvlBack, "ImpossibleBackBtn");
  m->LEVELsP_VX = city;
  m->ParkingP = parking;
  m->IMpossibleP = impossible;
  b.menu->LEVELsP_VX = city;
  b.menu->ParkingP = parking;
  b.menu->IMpossibleP = impossible;
}

}  // namespace scenes::menu_scene
