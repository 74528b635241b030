/*
 * Fills the registry entry for the level controller by chaining Add calls, each pairing a method's
 * name with its member function pointer.
 */
#include "level/level_handlers.h"

#include "level/player_handler_vx.h"
#include "state/handler_registry.h"

namespace level {

void RegisterLevelHandlers() {
  using H = PlayerHandler_VX;
  // The compiler checks the pointers but not the strings. After renaming a method, its string here
  // decides which name scripts must use, so change both together with the scripts.
  shared::Handlers<H>("PlayerHandler_VX")
      .Add("OnclickStoryLine", &H::OnclickStoryLine)
      .Add("AdCutscene", &H::AdCutscene)
      .Add("OnCutSceneClick", &H::OnCutSceneClick)
      .Add("ClickDriver1", &H::ClickDriver1)
      .Add("ClickDriver2", &H::ClickDriver2)
      .Add("ClickDriver3", &H::ClickDriver3)
      .Add("OnClickPause_VX", &H::OnClickPause_VX)
      .Add("OnClickResume_VX", &H::OnClickResume_VX)
      .Add("ShowRewardedAdForCash", &H::ShowRewardedAdForCash)
      .Add("OnskipRewardVideo", &H::OnskipRewardVideo)
      .Add("ShowRewardedAdForLevelS", &H::ShowRewardedAdForLevelS)
      .Add("OnskipLevelRewardVideo", &H::OnskipLevelRewardVideo)
      .Add("OnclickVX_Next", &H::OnclickVX_Next)
      .Add("OnclickVX_Restart", &H::OnclickVX_Restart)
      .Add("OnclickVX_Home", &H::OnclickVX_Home)
      .Add("OnHorn", &H::OnHorn)
      .Add("SetCheckPoints", &H::SetCheckPoints);
}

}  // namespace level
