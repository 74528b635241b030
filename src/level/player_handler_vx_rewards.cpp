// PlayerHandler_VX: the reward offers of the result panels (double coins on
// the complete panel, skip level on the failed panel), their reward
// callbacks, which the reward dispatch calls on Instance, and the two
// pop-ups. The pop-ups wait in real time, since a result panel sits at time
// scale 0, and set the time scale back to 1 when they close.

#include <string>

#include "ads/ads_manager.h"
#include "audio_ui/sound_vx.h"
#include "level/level_bus.h"
#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "state/prefs_keys.h"

namespace {

constexpr int32_t kDoubleCoinsReward = 500;
constexpr float kSkipPopUpSeconds = 2.0f;
constexpr float kCongratsPopUpSeconds = 3.0f;
constexpr float kNoAdPopUpSeconds = 3.0f;
constexpr int kMenuScene = 1;
constexpr const char* kLevelSceneName = "PlayScene";

void RequestRewarded(const char* kind) {
  AdsManager* ads = AdsManager::Instance();
  ads->RewardedAdFor = kind;
  ads->ShowRewardedVideoAd();
}

}  // namespace

bool PlayerHandler_VX::IsLastLevelOfMode() const {
  return SelectedLevel >= prefs::LevelCountForMode(CurrentMode_VX);
}

// ---- double coins

void PlayerHandler_VX::ShowRewardedAdForCash() {
  RequestRewarded("CoinsDouble");
  SOUND_VX::Instance()->PlayButtonClickSound_VX();
}

void PlayerHandler_VX::OnskipRewardVideo() {
  SOUND_VX::Instance()->PlayButtonClickSound_VX();
  Rewardbtn.SetActive(false);
  CompleteBg.SetActive(true);
}

void PlayerHandler_VX::CoinsDouble() {
  // A reward that arrives after the level scene has gone grants nothing.
  if (!IsAlive()) return;
  const int32_t total = prefs::AddCoins(GetEngine().Prefs(), kDoubleCoinsReward);
  if (fs::Text* text = Coins.Get()) text->text = std::to_string(total);
  // The panel's figures count the reward among the coins this level paid.
  FillCompletePanel();
  Rewardbtn.SetActive(false);
  CompleteBg.SetActive(true);
  OnVX_CongratsPopUp();
}

// ---- skip level

void PlayerHandler_VX::ShowRewardedAdForLevelS() {
  SOUND_VX::Instance()->PlayButtonClickSound_VX();
  RequestRewarded("SkipLevel");
}

void PlayerHandler_VX::OnskipLevelRewardVideo() {
  SOUND_VX::Instance()->PlayButtonClickSound_VX();
  SkipLevelbtn.SetActive(false);
  FailedBg.SetActive(true);
}

void PlayerHandler_VX::SkiplevelAd() {
  // One skip per level: a second reward must not step over a further level.
  // A reward that arrives after the level scene has gone grants nothing.
  if (SkipLevel || !IsAlive()) return;
  if (LevelBus* bus = Bus().GetComponent<LevelBus>())
    bus->SaveGameStatus();
  else
    GetEngine().Log("PlayerHandler_VX: no bus to record the skipped level");
  // The skip wins a failed level; nothing may end it again afterwards, and
  // a result panel already on screen stays the only one.
  m_ending = m_ending == Ending::FailedShown || m_ending == Ending::WonShown ? Ending::WonShown : Ending::Won;
  fs::PrefsStore& store = GetEngine().Prefs();
  m_skipToMenu = IsLastLevelOfMode();
  if (!m_skipToMenu) prefs::AdvanceSelectedLevel(store);
  VX_Timer = false;
  SkipLevel = true;
  OnVX_CongratsPopUp();
}

// ---- pop-ups

void PlayerHandler_VX::OnVX_CongratsPopUp() {
  CongratsPopUp.SetActive(true);
  StartSequence(HideCongrats());
}

fs::Sequence PlayerHandler_VX::HideCongrats() {
  if (SkipLevel) {
    co_await fs::WaitReal(kSkipPopUpSeconds);
    CongratsPopUp.SetActive(false);
    GetEngine().SetTimeScale(1);
    // Straight into the next level, with no interstitial or loading panel.
    // The last level of a mode has no next one: back to the menu.
    if (m_skipToMenu)
      GetEngine().LoadScene(kMenuScene);
    else
      GetEngine().LoadScene(kLevelSceneName);
    co_return;
  }
  co_await fs::WaitReal(kCongratsPopUpSeconds);
  CongratsPopUp.SetActive(false);
  GetEngine().SetTimeScale(1);
}

void PlayerHandler_VX::OnVX_NoAdPopUp() {
  NoAdPopUp.SetActive(true);
  StartSequence(NoAdPopUphide());
}

fs::Sequence PlayerHandler_VX::NoAdPopUphide() {
  co_await fs::WaitReal(kNoAdPopUpSeconds);
  NoAdPopUp.SetActive(false);
  GetEngine().SetTimeScale(1);
}
