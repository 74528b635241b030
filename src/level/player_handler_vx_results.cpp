// PlayerHandler_VX: the end of a level, one path for every rule that ends
// one (the clock, the bus's zones, cones and goals, the driver scene):
// TryEndLevel records the result, ShowResult starts its result sequence on
// the behaviour whose rule ended the level, and Loading or LoadingC shows
// the loading screen and then the result panel. One guard, AdvanceEnding,
// keeps the rule: a level ends once, with one result, shown once.
//
// Both result sequences and LoadNextLevel show the same loading screen
// (LoadingScreen). Real time throughout, so they run while the time scale is
// 0; the callers decide the time scale.

#include "ads/ads_manager.h"
#include "analytics/analytics_manager.h"
#include "level/player_handler_vx.h"
#include "level/vehicle_link.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "platform/prefs/prefs_store.h"
#include "state/level_log.h"
#include "state/prefs_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kLoadingBannerSlot = 1;
constexpr float kLoadingPanelSeconds = 0.5f;
constexpr float kLoadingBannerSeconds = 5.0f;

}  // namespace

bool PlayerHandler_VX::AdvanceEnding(LevelResult result, EndStep step) {
  if (result == LevelResult::Playing) return false;
  const bool won = result == LevelResult::Won;
  if (step == EndStep::Record) {
    if (m_ending != Ending::Playing) return false;
    m_ending = won ? Ending::Won : Ending::Failed;
    TellResult(won);
    return true;
  }
  // A result sequence started directly (a script, a rule that skipped
  // TryEndLevel) ends the level itself; one for the other result, or a
  // second one, shows nothing.
  if (m_ending == Ending::Playing) {
    m_ending = won ? Ending::Won : Ending::Failed;
    TellResult(won);
  }
  if (m_ending != (won ? Ending::Won : Ending::Failed)) return false;
  m_ending = won ? Ending::WonShown : Ending::FailedShown;
  return true;
}

bool PlayerHandler_VX::TryEndLevel(LevelResult result, FailReason reason) {
  if (!AdvanceEnding(result, EndStep::Record)) return false;
  if (result == LevelResult::Failed) m_failReason = reason;
  return true;
}

PlayerHandler_VX::LevelResult PlayerHandler_VX::Result() const {
  switch (m_ending) {
    case Ending::Won:
    case Ending::WonShown:
      return LevelResult::Won;
    case Ending::Failed:
    case Ending::FailedShown:
      return LevelResult::Failed;
    case Ending::Playing:
      break;
  }
  return LevelResult::Playing;
}

void PlayerHandler_VX::BusEndedLevel(LevelResult result) {
  if (result != LevelResult::Won) return;
  // The bus is at its goal: it is out of play and the clock stops for good,
  // so a pop-up that sets the time scale back to 1 does not restart it.
  VX_EngineStart = false;
  VX_Timer = false;
  levelfailed = false;
  RecordBestTime();
}

std::optional<float> PlayerHandler_VX::ClockUsedSeconds() const {
  const bool city = CurrentMode_VX == prefs::kModeCity;
  if (!city && CurrentMode_VX != prefs::kModeParking) return std::nullopt;
  const std::vector<float>& limits = city ? timeLevels : timeLevelsP;
  const size_t slot = static_cast<size_t>(SelectedLevel - 1);
  if (SelectedLevel < 1 || slot >= limits.size()) return std::nullopt;
  const float used = limits[slot] - std::max(0.0f, VX_time);
  if (!(used > 0.0f) || used > limits[slot]) return std::nullopt;
  return used;
}

void PlayerHandler_VX::TellResult(bool won) {
  if (fs::LevelLog* log = GetEngine().Service<fs::LevelLog>()) log->OnLevelResult(won, ClockUsedSeconds());
}

void PlayerHandler_VX::RecordBestTime() {
  // The time the level's own clock ran, kept when it beats the best so far.
  const bool city = CurrentMode_VX == prefs::kModeCity;
  if (!city && CurrentMode_VX != prefs::kModeParking) return;
  const std::vector<fs::SceneObject>& roots = city ? LevelThings : ParkingThings;
  const size_t slot = static_cast<size_t>(SelectedLevel - 1);
  if (SelectedLevel < 1 || slot >= roots.size() || !roots[slot].IsAlive()) return;
  const std::optional<float> used = ClockUsedSeconds();
  if (!used) return;
  m_wonSeconds = used;
  fs::PrefsStore& store = GetEngine().Prefs();
  const std::string key = prefs::LevelBestTimeKey(roots[slot].Name(), CurrentMode_VX);
  const int32_t millis = static_cast<int32_t>(std::lround(*used * 1000.0f));
  const int32_t best = store.GetInt(key);
  if (best > 0) m_previousBest = float(best) / 1000.0f;
  if (best <= 0 || millis < best) store.SetInt(key, millis);
}

std::string ResultTimeText(float seconds) {
  if (!(seconds >= 0.0f) || seconds > 1e7f) seconds = 0.0f;
  const long tenths = std::lround(double(seconds) * 10.0);
  char text[48];
  if (tenths < 600)
    std::snprintf(text, sizeof text, "%ld.%ld s", tenths / 10, tenths % 10);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return text;
}

std::string FailReasonLine(PlayerHandler_VX::FailReason reason, int mode) {
  using Why = PlayerHandler_VX::FailReason;
  switch (reason) {
    case Why::TimeUp:
      return "Time ran out.";
    case Why::Cones:
      return "Five cones hit.";
    case Why::FellOff:
      return mode == prefs::kModeImpossible ? "The bus fell off the track." : "The bus fell off the road.";
    case Why::LeftArea:
      if (mode == prefs::kModeParking) return "The bus left the car park.";
      if (mode == prefs::kModeCity) return "The bus left the route.";
      return "The bus left the track.";
    case Why::Unknown:
      break;
  }
  return {};
}

void PlayerHandler_VX::HoldAfterFailure() {
  GetEngine().SetTimeScale(0);
  VX_EngineStart = false;
  VX_Timer = false;
  WarnAlarmShip.SetActive(false);
  fs::SceneObject bus = Bus();
  if (auto* body = bus.GetComponent<fs::PhysicsBody>()) {
    body->SetVelocity({});
    body->SetAngularVelocity({});
    body->SetKinematic(true);
  }
  if (fs::Vehicle* vehicle = LinkedVehicle(bus)) vehicle->StopEngine();
}

void PlayerHandler_VX::HideDrivingHud() {
  // Nothing on them works once the level has ended, and the panel now says
  // what they told (the time, the cones).
  CanvasCBTn.SetActive(false);
  CanvasCBTn1.SetActive(false);
}

void PlayerHandler_VX::FillFailedPanel() {
  fs::Text* text = FailReasonText.Get();
  if (!text) return;
  text->text = FailReasonLine(m_failReason, CurrentMode_VX);
  text->Object().SetActive(!text->text.empty());
}

void PlayerHandler_VX::FillCompletePanel() {
  fs::PrefsStore& store = GetEngine().Prefs();
  if (fs::Text* text = CoinsEarnedText.Get()) {
    const int64_t earned = int64_t(store.GetInt(prefs::kCoins)) - int64_t(m_coinsAtStart);
    text->text = earned > 0 ? "+" + std::to_string(earned) + " coins" : "";
    text->Object().SetActive(earned > 0);
  }
  if (fs::Text* text = ResultTimesText.Get()) {
    std::string line;
    if (m_wonSeconds) {
      line = "Time " + ResultTimeText(*m_wonSeconds);
      if (ParSeconds > 0) line += "   Par " + ResultTimeText(ParSeconds);
      if (!m_previousBest)
        line += "   First best!";
      else if (*m_wonSeconds < *m_previousBest - 0.0005f)
        line += "   New best! (was " + ResultTimeText(*m_previousBest) + ")";
      else
        line += "   Best " + ResultTimeText(*m_previousBest);
    }
    text->text = line;
    text->Object().SetActive(!line.empty());
  }
  if (fs::Text* text = TimeToBeatText.Get()) {
    // The ghost's time when this level started: the run this one raced.
    std::string line;
    if (m_wonSeconds && m_ghostSeconds)
      line = "Time to beat " + ResultTimeText(*m_ghostSeconds) +
             (*m_wonSeconds < *m_ghostSeconds - 0.0005f ? ": beaten!" : "");
    text->text = line;
    text->Object().SetActive(!line.empty());
  }
}

void PlayerHandler_VX::ShowResult(fs::Behaviour& owner, LevelResult result) {
  if (result == LevelResult::Won) {
    owner.StartSequence(LoadingC());
  } else if (result == LevelResult::Failed) {
    // A failed level is felt in the hands, as a cone hit is.
    owner.GetEngine().GetApplication().Vibrate();
    owner.StartSequence(Loading());
  }
}

fs::Sequence PlayerHandler_VX::LoadingScreen(bool showInterstitial) {
  if (showInterstitial) {
    AdsManager::Instance()->ShowInterstitial();
    co_await fs::WaitUntil(AdsManager::MoveOn);
  }
  LoadingPannel.SetActive(true);
  co_await fs::WaitReal(kLoadingPanelSeconds);
  AdsManager::Instance()->ShowBanner(kLoadingBannerSlot);
  co_await fs::WaitReal(kLoadingBannerSeconds);
  AdsManager::Instance()->HideBanner(kLoadingBannerSlot);
}

fs::Sequence PlayerHandler_VX::Loading() {
  if (!AdvanceEnding(LevelResult::Failed, EndStep::Show)) {
    GetEngine().Log("PlayerHandler_VX: the level already has its result; no failed panel");
    co_return;
  }
  HoldAfterFailure();
  FillFailedPanel();
  co_await LoadingScreen(/*showInterstitial=*/true);
  LoadingPannel.SetActive(false);
  Levelcomplete = false;
  levelfailed = true;
  HideDrivingHud();
  failedP.SetActive(true);
  AnalyticsManager::Instance()->FailLevel(CurrentMode_VX, SelectedLevel);
}

fs::Sequence PlayerHandler_VX::LoadingC() {
  if (!AdvanceEnding(LevelResult::Won, EndStep::Show)) {
    GetEngine().Log("PlayerHandler_VX: the level already has its result; no complete panel");
    co_return;
  }
  levelfailed = false;
  co_await LoadingScreen(/*showInterstitial=*/true);
  LoadingPannel.SetActive(false);
  FillCompletePanel();
  HideDrivingHud();
  CompleteP.SetActive(true);
  AnalyticsManager::Instance()->CompleteLevel(CurrentMode_VX, SelectedLevel);
}
