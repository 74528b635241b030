#pragma once
// Makes the button handlers of the menu scene and the consent gate callable
// by name from scenario scripts ("call ModeSelection_VX.OnModeSelectionQZ 2").
// Only what the scenes bind to buttons is listed; the reward callbacks are
// reached through the reward dispatch alone. Call once before running a
// script; calling again replaces the same entries.

namespace menus {

void RegisterMenuHandlers();

}  // namespace menus
