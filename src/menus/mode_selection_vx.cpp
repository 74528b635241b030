/*
 * Drives the path from choosing a mode, through its level list, to the vehicle panel. A mode press
 * stores the mode, copies that mode's buttons into Levels, sets their lock, badge, time and glow
 * from the stored keys, then starts a sequence that opens the matching panel after an ad and a
 * loading screen. A level press indexes into the same Levels copy, so it depends on a mode having
 * been chosen first. The back handlers share one helper that returns to the mode panel.
 */
#include "menus/mode_selection_vx.h"

#include <cmath>
#include <cstdio>

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "audio_ui/sound_vx.h"
#include "platform/engine/ui_components.h"
#include "platform/prefs/prefs_store.h"
#include "state/prefs_keys.h"

namespace {

void ClickSound() { SOUND_VX::Instance()->PlayButtonClickSound_VX(); }

bool IsMode(int32_t mode) { return mode >= 1 && mode <= prefs::kModeCount; }

}  // namespace

void ModeSelection_VX::OnModeSelectionQZ(int32_t ModeNo) {
  ClickSound();
  // Only the three mode buttons call this; any other number would store a
  // mode the level scene cannot play and compose keys for no mode.
  if (!IsMode(ModeNo)) return;
  // Stored before the sequence starts, because ShowLeveleSelectionPannel reads the mode back from
  // the store once its waits are over. CurrentModeQZ must likewise be set before SetLevelsStatus,
  // which picks the array and composes the keys from it.
  GetEngine().Prefs().SetInt(prefs::kCurrentModeQZ, ModeNo);
  ModeSelectionP_VX.SetActive(false);
  CurrentModeQZ = ModeNo;
  SetLevelsStatus();
  StartSequence(ShowLeveleSelectionPannel());
}

// Rounds to whole tenths before choosing the format, so 59.96 becomes 600 tenths and reads
// "1:00.0" rather than "60.0 s". For 65.3 the 653 tenths split into 1 minute, 5 seconds and 3
// tenths: "1:05.3".
std::string LevelTimeText(float seconds) {
  // Written as a negated comparison so that NaN, which fails every ordering test, also becomes 0
  // along with negative times.
  if (!(seconds >= 0.0f)) seconds = 0.0f;
  const int tenths = static_cast<int>(std::lround(seconds * 10.0f));
  char text[32];
  if (tenths < 600) std::snprintf(text, sizeof text, "%d.%d s", tenths / 10, tenths % 10);
  else std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return text;
}

void ModeSelection_VX::SetDummyLevelArray() {
  const std::vector<fs::SceneObject>* source = nullptr;
  switch (CurrentModeQZ) {
    case prefs::kModeImpossible: source = &AllImpossibleLvls; break;
    case prefs::kModeParking: source = &AllParkingLvls; break;
    case prefs::kModeCity: source = &AllLEVELsP_VX; break;
    // An unknown mode leaves Levels and TotalLevels as the previous mode set them.
    default: return;
  }
  TotalLevels = static_cast<int32_t>(source->size());
  Levels = *source;
}

int32_t ModeSelection_VX::UnlockValue(const fs::SceneObject& level) {
  return GetEngine().Prefs().GetInt(prefs::LevelUnlockKey(level.Name(), CurrentModeQZ));
}

void ModeSelection_VX::SetLevelsStatus() {
  if (!IsMode(CurrentModeQZ)) return;
  SetDummyLevelArray();
  // Guards the Levels[0] access below; a mode without buttons writes no key.
  if (Levels.empty()) return;
  fs::PrefsStore& store = GetEngine().Prefs();
  // The first level of a mode is unlocked every time the mode is opened.
  store.SetInt(prefs::LevelUnlockKey(Levels[0].Name(), CurrentModeQZ), prefs::kFlagSet);
  for (fs::SceneObject& level : Levels) {
    fs::Button* button = level.GetComponent<fs::Button>();
    if (UnlockValue(level) == prefs::kFlagSet) {
      if (button) button->interactable = true;
      level.Find("Lock").SetActive(false);
      // A badge is only ever shown here, never hidden.
      if (store.GetInt(prefs::LevelCompletedKey(level.Name(), CurrentModeQZ)) == prefs::kFlagSet)
        level.Find("Completed").SetActive(true);
      // The player's best time beside the level's par (the panel shows par).
      if (auto* best = level.Find("BestTime").GetComponent<fs::Text>()) {
        // Times are stored as whole milliseconds: 42400 shows as "best 42.4 s", while 0 or less
        // counts as no time yet.
        const int32_t millis = store.GetInt(prefs::LevelBestTimeKey(level.Name(), CurrentModeQZ));
        best->text = millis > 0 ? "best " + LevelTimeText(float(millis) / 1000.0f) : "best -";
      }
      // The time the ghost of the best win drives: the time to beat.
      if (fs::SceneObject beat = level.Find("GhostTime"); beat.IsAlive()) {
        const int32_t millis = store.GetInt(prefs::LevelGhostTimeKey(level.Name(), CurrentModeQZ));
        // Hidden both when no ghost time is stored and when ghosts are switched off; the old text
        // may then stay on the hidden object.
        const bool shown = millis > 0 && store.GetInt(prefs::kGhostOff) != 1;
        if (auto* text = beat.GetComponent<fs::Text>(); text && shown)
          text->text = "beat " + LevelTimeText(float(millis) / 1000.0f);
        beat.SetActive(shown);
      }
    } else {
      if (button) button->interactable = false;
      level.Find("Lock").SetActive(true);
    }
  }
  // Runs after the loop because it reads the same unlock keys, including the one just written for
  // the first level.
  GetMaxLevelUnlockedIndex();
}

// The index counts from 0. With unlock values 1, 1, 0, 1 the walk stops at the third level, so the
// index is 1 and the second level glows; the unlocked fourth does not count.
void ModeSelection_VX::GetMaxLevelUnlockedIndex() {
  if (Levels.empty()) return;
  // Walk the unbroken run of unlocked levels from level 1, clearing their
  // highlights; the highlights after the first locked level stay as they are.
  size_t last = 0;
  for (size_t p = 0; p < Levels.size(); ++p) {
    if (UnlockValue(Levels[p]) == 0) break;
    Levels[p].Find("Glow").SetActive(false);
    last = p;
  }
  MaxLevelUnlockedIndex = static_cast<int32_t>(last);
  Levels[last].Find("Glow").SetActive(true);
}

fs::Sequence ModeSelection_VX::ShowLeveleSelectionPannel() {
  AdsManager::Instance()->ShowInterstitial();
  // Suspends until the ad manager gives the signal, so the loading panel does not appear before
  // then.
  co_await fs::WaitUntil([] { return AdsManager::Instance()->MoveOnAfterAd(); });
  LoadingP.SetActive(true);
  AdsManager::Instance()->ShowBanner(1);
  co_await fs::WaitReal(5.0f);
  AdsManager::Instance()->HideBanner(1);
  LoadingP.SetActive(false);
  switch (GetEngine().Prefs().GetInt(prefs::kCurrentModeQZ)) {
    case prefs::kModeCity: LEVELsP_VX.SetActive(true); break;
    case prefs::kModeParking: ParkingP.SetActive(true); break;
    case prefs::kModeImpossible: IMpossibleP.SetActive(true); break;
    default: break;
  }
  AnalyticsManager::Instance()->ButtonClicked("modeselection");
}

void ModeSelection_VX::OnLevelButtonClick(int32_t level) {
  ClickSound();
  // Level numbers start at 1 while Levels starts at 0. Testing for less than 1 first keeps a
  // negative number from turning into a huge size_t in the cast.
  if (level < 1 || static_cast<size_t>(level) > Levels.size()) return;
  GetEngine().Prefs().SetInt(prefs::kSelectedLevel, level);
  // Moves the glow from wherever it was, usually the next level to play, to the pressed level
  // alone.
  for (fs::SceneObject& button : Levels) button.Find("Glow").SetActive(false);
  Levels[level - 1].Find("Glow").SetActive(true);
  StartSequence(Loading_VX());
}

fs::Sequence ModeSelection_VX::Loading_VX() {
  // Hides all three level panels, so the sequence need not know which mode's panel was open.
  LEVELsP_VX.SetActive(false);
  ParkingP.SetActive(false);
  IMpossibleP.SetActive(false);
  co_await fs::WaitReal(0.5f);
  LoadingP.SetActive(true);
  AdsManager::Instance()->ShowBanner(1);
  co_await fs::WaitReal(5.0f);
  AdsManager::Instance()->HideBanner(1);
  LoadingP.SetActive(false);
  VehicleSelectionPanel.SetActive(true);
  AnalyticsManager::Instance()->ButtonClicked("levelselection");
}

void ModeSelection_VX::BackToModes(fs::SceneObject panel, std::string_view text) {
  ClickSound();
  panel.SetActive(false);
  ModeSelectionP_VX.SetActive(true);
  AnalyticsManager::Instance()->ButtonClicked(text);
}

void ModeSelection_VX::onCLICKLvlBack() { BackToModes(LEVELsP_VX, "citypannelLvlback"); }
void ModeSelection_VX::onCLICKParkBack() { BackToModes(ParkingP, "parkingpannelLvlback"); }
void ModeSelection_VX::onCLICKImPLvlBack() { BackToModes(IMpossibleP, "impossibleLvlpannelback"); }
