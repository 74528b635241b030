// PlayerHandler_VX: pausing behind an interstitial, resuming, and the horn.
// The pause freezes game time (time scale 0) the moment it is pressed, so
// the clock, the bus, the start countdown and the intro cutscenes stand
// still under the interstitial and the pause panel, while the real-time
// sequences (instruction reveal, pop-ups, the ad's wait) go on.

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "audio_ui/sound_vx.h"
#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "state/level_log.h"
#include "state/prefs_keys.h"

namespace {

constexpr int kPauseBannerSlot = 1;

}  // namespace

void PlayerHandler_VX::OnClickPause_VX() {
  // A level that has ended stands still behind its result already; a
  // resume from here would set it going again.
  if (Result() != LevelResult::Playing) return;
  fs::NoteLevelCommand(GetEngine(), fs::LevelCommand::Pause);
  SOUND_VX::Instance()->PlayButtonClickSound_VX();
  StartSequence(VXLoadAd());
  GetEngine().Audio().SetListenerVolume(0);
  AnalyticsManager::Instance()->ButtonClicked("pausebtn");
}

fs::Sequence PlayerHandler_VX::VXLoadAd() {
  CanvasCBTn.SetActive(false);
  // Before the interstitial, not after it: a level left running under the
  // ad could be lost (a held throttle, a rolling bus) while the player
  // cannot see it.
  GetEngine().SetTimeScale(0);
  AdsManager::Instance()->ShowInterstitial();
  co_await fs::WaitUntil(AdsManager::MoveOn);
  // The interstitial of this level has been asked for: the loading screen
  // between levels asks for none.
  PauseAd = true;
  PausePanel_VX.SetActive(true);
  AdsManager::Instance()->ShowBanner(kPauseBannerSlot);
  GetEngine().SetTimeScale(0);
}

void PlayerHandler_VX::OnClickResume_VX() {
  fs::NoteLevelCommand(GetEngine(), fs::LevelCommand::Resume);
  SOUND_VX::Instance()->PlayButtonClickSound_VX();
  AdsManager::Instance()->HideBanner(kPauseBannerSlot);
  GetEngine().SetTimeScale(1);
  CanvasCBTn.SetActive(true);
  PausePanel_VX.SetActive(false);
  RestorePlayerVolume();
  AnalyticsManager::Instance()->ButtonClicked("resumebtn");
}

void PlayerHandler_VX::RestorePlayerVolume() {
  // Full volume here would let a level be heard by a player who switched the
  // sound off in the menu. Only a stored "off" mutes: any other value is what
  // the menu treats as no choice, which leaves the sound on.
  const bool off = GetEngine().Prefs().GetInt(prefs::kSoundOnOrOff) == prefs::kSoundOff;
  GetEngine().Audio().SetListenerVolume(off ? 0.0f : 1.0f);
}

void PlayerHandler_VX::OnHorn() {
  fs::NoteLevelCommand(GetEngine(), fs::LevelCommand::Horn);
  SOUND_VX* sound = SOUND_VX::Instance();
  sound->PlayButtonClickSound_VX();
  sound->PlayHorn_VX();
}
