#pragma once
// Makes the button handlers of the level scene's controller callable by name
// from scenario scripts ("call PlayerHandler_VX.OnClickPause_VX"). Only what
// the scene binds to buttons is listed, plus OnCutSceneClick, which a scene
// may bind to its skip button; the other reward callbacks are reached
// through the reward dispatch alone. Call once before running a script;
// calling again replaces the same entries.

namespace level {

void RegisterLevelHandlers();

}  // namespace level
