#pragma once
// The reward dispatch: maps the outcome of a rewarded advertisement, by the
// reward kind its requester wrote into the ad manager's RewardedAdFor, to
// the callback of the controller that asked for it.
//
//   earned  "Coins"    -> MainScript_VXus::AddCoins
//           "unlockVX" -> MainScript_VXus::OnVX_UNlockClicked
//           then, for every kind (also "None" or one not listed), the event
//           "rewarded_for_" + kind
//   failed  "Coins", "unlockVX" -> MainScript_VXus::OnVX_NoAdPopUp
//           no event
// Kinds compare exactly. A controller that is gone (its scene was left) gets
// no call: a reward for a screen no longer shown grants nothing.
// Main thread only: the ad manager calls it from its reward callback or, for
// a request it cannot serve, from inside ShowRewardedVideoAd.

#include <string_view>

namespace menus {

inline constexpr std::string_view kRewardCoins = "Coins";
inline constexpr std::string_view kRewardUnlockBus = "unlockVX";
inline constexpr std::string_view kRewardSkipLevel = "SkipLevel";
inline constexpr std::string_view kRewardCoinsDouble = "CoinsDouble";
inline constexpr std::string_view kRewardCutsceneCut = "CutsceneCut";

void RewardedVideoAdResult(std::string_view rewardedAdFor, bool result);

// Plugs RewardedVideoAdResult into the live ad manager (made on demand).
// Idempotent; the privacy gate and the menu call it when they start, so the
// manager placed in the first scene and a bare one made later both get it.
void InstallRewardDispatch();

}  // namespace menus
