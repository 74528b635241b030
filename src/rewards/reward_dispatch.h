#pragma once
// The reward dispatch: maps the outcome of a rewarded advertisement, by the
// reward kind its requester wrote into the ad manager's RewardedAdFor, to
// the callback of the controller that asked for it.
//
//   earned  "Coins"       -> MainScript_VXus::AddCoins
//           "unlockVX"    -> MainScript_VXus::OnVX_UNlockClicked
//           "SkipLevel"   -> PlayerHandler_VX::SkiplevelAd
//           "CoinsDouble" -> PlayerHandler_VX::CoinsDouble
//           "CutsceneCut" -> PlayerHandler_VX::OnCutSceneClick
//           then, for every kind (also "None" or one not listed), the event
//           "rewarded_for_" + kind
//   failed  "Coins", "unlockVX" -> MainScript_VXus::OnVX_NoAdPopUp
//           the three level kinds -> PlayerHandler_VX::OnVX_NoAdPopUp
//           no event
// Kinds compare exactly. A controller that is gone (its scene was left) gets
// no call: a reward for a screen no longer shown grants nothing.
// Main thread only: the ad manager calls it from its reward callback or, for
// a request it cannot serve, from inside ShowRewardedVideoAd.
//
// It sits above both the menu and the level, the two screens it calls into;
// neither of them knows it. The scenes that hold a requester plug it into
// the ad manager with a RewardDispatch behaviour.

#include <string_view>

#include "platform/engine/component.h"

namespace rewards {

inline constexpr std::string_view kRewardCoins = "Coins";
inline constexpr std::string_view kRewardUnlockBus = "unlockVX";
inline constexpr std::string_view kRewardSkipLevel = "SkipLevel";
inline constexpr std::string_view kRewardCoinsDouble = "CoinsDouble";
inline constexpr std::string_view kRewardCutsceneCut = "CutsceneCut";

void RewardedVideoAdResult(std::string_view rewardedAdFor, bool result);

// Plugs RewardedVideoAdResult into the live ad manager (made on demand).
// Idempotent.
void InstallRewardDispatch();

// Plugs the dispatch in when its object is created (Awake), so the ad
// manager a scene places must be created before it: the first scene adds it
// after its ad manager, the menu right after its controller (whose own
// creation is then the moment a bare ad manager is made when none lives).
class RewardDispatch final : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "RewardDispatch"; }
  void Awake() override { InstallRewardDispatch(); }
};

}  // namespace rewards
