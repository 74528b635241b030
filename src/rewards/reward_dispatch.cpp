#include "rewards/reward_dispatch.h"

#include <string>

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "level/player_handler_vx.h"
#include "menus/main_script_vxus.h"

namespace rewards {
namespace {

// The menu controller, when its scene is still the one loaded.
MainScript_VXus* LiveMenu() {
  MainScript_VXus* menu = MainScript_VXus::Instance();
  return menu && menu->IsAlive() ? menu : nullptr;
}

// The level controller, likewise: a reward that outlives its level grants
// nothing.
PlayerHandler_VX* LiveLevel() {
  PlayerHandler_VX* level = PlayerHandler_VX::Instance();
  return level && level->IsAlive() ? level : nullptr;
}

bool IsLevelKind(const std::string& kind) {
  return kind == kRewardSkipLevel || kind == kRewardCoinsDouble || kind == kRewardCutsceneCut;
}

}  // namespace

void RewardedVideoAdResult(std::string_view rewardedAdFor, bool result) {
  // Copied: a callback may write RewardedAdFor again before the event goes out.
  const std::string kind(rewardedAdFor);
  if (result) {
    if (kind == kRewardCoins) {
      if (MainScript_VXus* menu = LiveMenu()) menu->AddCoins();
    } else if (kind == kRewardUnlockBus) {
      if (MainScript_VXus* menu = LiveMenu()) menu->OnVX_UNlockClicked();
    } else if (kind == kRewardSkipLevel) {
      if (PlayerHandler_VX* level = LiveLevel()) level->SkiplevelAd();
    } else if (kind == kRewardCoinsDouble) {
      if (PlayerHandler_VX* level = LiveLevel()) level->CoinsDouble();
    } else if (kind == kRewardCutsceneCut) {
      if (PlayerHandler_VX* level = LiveLevel()) level->OnCutSceneClick();
    }
    AnalyticsManager::Instance()->RewardedAdWatchedFor(kind);
    return;
  }
  if (kind == kRewardCoins || kind == kRewardUnlockBus) {
    if (MainScript_VXus* menu = LiveMenu()) menu->OnVX_NoAdPopUp();
  } else if (IsLevelKind(kind)) {
    if (PlayerHandler_VX* level = LiveLevel()) level->OnVX_NoAdPopUp();
  }
}

void InstallRewardDispatch() {
  AdsManager* ads = AdsManager::Instance();
  // Reads the kind when the outcome arrives, not when the hook is set: the
  // requester writes it just before asking for the advertisement.
  ads->rewardResultHook = [](bool result) {
    RewardedVideoAdResult(AdsManager::Instance()->RewardedAdFor, result);
  };
}

}  // namespace rewards
