// PlayerHandler_VX: the next-level, restart and home buttons, and the
// loading screen between levels. The loading screen waits in real time (a
// result panel sits at time scale 0) and leaves the time scale alone; the
// next level's controller sets it to 1 when it is created.

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "audio_ui/sound_vx.h"
#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "state/prefs_keys.h"

namespace {

constexpr int kMenuScene = 1;
constexpr int kLevelScene = 2;


void ButtonSounds() {
  SOUND_VX* sound = SOUND_VX::Instance();
  sound->StopSuccess();
  sound->PlayButtonClickSound_VX();
}

}  // namespace

void PlayerHandler_VX::OnclickVX_Next() {
  // The panel stays clickable behind the interstitial; a second press must
  // not advance the level a second time.
  if (m_leavingLevel) return;
  m_leavingLevel = true;
  ButtonSounds();
  fs::PrefsStore& store = GetEngine().Prefs();
  prefs::AdvanceSelectedLevel(store);
  StartSequence(LoadNextLevel());
  AnalyticsManager::Instance()->ButtonClicked("nextbutton");
}

void PlayerHandler_VX::OnclickVX_Restart() {
  if (m_leavingLevel) return;
  m_leavingLevel = true;
  ButtonSounds();
  isSkipPress = false;
  AnalyticsManager::Instance()->ButtonClicked("restartbutton");
  // "SelectedLevel" is unchanged, so the same level loads again.
  StartSequence(LoadNextLevel());
}

void PlayerHandler_VX::OnclickVX_Home() {
  ButtonSounds();
  AnalyticsManager::Instance()->ButtonClicked("homebtn");
  GetEngine().LoadScene(kMenuScene);
}

fs::Sequence PlayerHandler_VX::LoadNextLevel() {
  // The pause of this level has already shown its interstitial.
  co_await LoadingScreen(/*showInterstitial=*/!PauseAd);
  GetEngine().LoadScene(kLevelScene);
}
