#pragma once
// Everything the game needs around its engine, made once per run and shared
// by the window and the headless front ends: the prefs store, the stand-in
// advertising and analytics SDKs, HTTP, the URL opener, the cross-promotion
// settings, tweens, physics,
// the vehicle registry and controls, the autopilot switch and the game's
// data. Make it before the engine and end it after: the engine's objects
// call these services while they end.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/autopilot.h"
#include "crosspromo/cross_promo_settings.h"
#include "platform/ads_sdk/ads_sdk.h"
#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/net/http_service.h"
#include "platform/net/url_opener.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/save_lock.h"
#include "platform/tween/engine_tweens.h"
#include "platform/vehicle/vehicle_controls.h"
#include "scenes/input_setup.h"
#include "platform/vehicle/vehicle_registry.h"
#include "app/replay_launcher.h"
#include "replay/ghost.h"
#include "replay/replay_recorder.h"
#include "replay/replay_store.h"
#include "state/autopilot_switch.h"

namespace scenes {
struct GameData;
}

namespace fs::app {

struct ServiceOptions {
  bool headless = true;
  // None: a fresh store in memory (headless runs repeat exactly).
  std::optional<std::string> prefsPath;
  uint64_t seed = 1;
  // Where the game data lives; empty: wherever scenes::LocateGameData() finds it.
  std::string assetsDir;
  // Runs on fixture scenes (tests) need none of the game's data files.
  bool loadGameData = true;
  // Headless runs fetch nothing unless asked to: with this they use the real
  // HTTP client, as the window always does.
  bool realHttp = false;
  // Level attempts are recorded (not while a replay plays). They are kept
  // in replaysDir, or else in replays/ beside the saves' file; a run with
  // its saves in memory keeps none unless given a folder.
  bool record = true;
  std::optional<std::string> replaysDir;
};

// Applies the stored "QualitySetting" to the screen as the menu does: the
// engine's quality level is the value + 1, and a value out of range applies
// nothing.
void ApplyStoredQuality(Engine& engine);
// The same for the stored driving controls (the scheme of the settings).
void ApplyStoredControls(Engine& engine);

class GameServices {
 public:
  explicit GameServices(const ServiceOptions& options);
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  // The data failed to load: the one message naming file, level and field.
  [[nodiscard]] const std::string& DataError() const { return m_dataError; }
  // Why the game cannot start, in one line: another running game holds the
  // saves, or the data failed to load. Empty when it can.
  [[nodiscard]] const std::string& StartError() const { return m_lockError.empty() ? m_dataError : m_lockError; }
  [[nodiscard]] const scenes::GameData* Data() const { return m_data.get(); }
  // Messages from opening the store and the events file, for the log.
  [[nodiscard]] const std::vector<std::string>& StartMessages() const { return m_startMessages; }
  // Save failures and recoveries, as the store reports them (once per run of
  // failures). Without a listener they join the start messages. The
  // listener must be removed (an empty function) before what it calls ends.
  void SetSaveProblemListener(std::function<void(std::string_view)> listener) {
    m_saveProblemListener = std::move(listener);
  }

  // Sets every service on the engine. Call once, before the first scene loads.
  void Install(Engine& engine);
  // Registers the game's three scenes; false (nothing registered) when the
  // data did not load.
  bool RegisterScenes(Engine& engine);

  PrefsStore& Prefs() { return *m_prefs; }
  ads::AdsSdk& Ads() { return m_ads; }
  analytics::AnalyticsSdk& Analytics() { return *m_analytics; }
  AutopilotSwitch& Autopilot() { return m_autopilot; }
  VehicleControls& Controls() { return m_controls; }
  replay::Recorder& Recorder() { return m_recorder; }
  // Where the attempts are kept; none when they are not.
  const std::optional<replay::ReplayStore>& Replays() const { return m_replays; }

 private:
  void OnSaveProblem(std::string_view message);

  ServiceOptions m_options;
  std::vector<std::string> m_startMessages;
  std::function<void(std::string_view)> m_saveProblemListener;
  std::string m_dataError;
  std::string m_lockError;
  std::unique_ptr<SaveLock> m_saveLock;
  std::shared_ptr<const scenes::GameData> m_data;
  // The catalogue addresses of the game's data, for the cross-promotion.
  CrossPromoSettings m_crossPromo;
  std::unique_ptr<PrefsStore> m_prefs;
  Engine* m_engine = nullptr;
  std::unique_ptr<analytics::AnalyticsSdk> m_analytics;
  ads::AdsSdk m_ads;
  AutopilotSwitch m_autopilot;
  std::unique_ptr<HttpService> m_http;
  std::unique_ptr<UrlOpener> m_urls;
  EngineTweens m_tweens;
  PhysicsSystem m_physics;
  fs::Autopilot m_driver;
  VehicleRegistry m_vehicles;
  VehicleControls m_controls;
  // The keys, pad and tilt as the player set them up (read from the saves).
  scenes::InputSetup m_inputSetup;
  std::optional<replay::ReplayStore> m_replays;
  // Last: it unhooks itself from the engine and the controls as it ends.
  replay::Recorder m_recorder;
  // Reads the recorder; only where the attempts are kept.
  std::unique_ptr<replay::Ghost> m_ghost;
  // The result panels' "Watch replay" (in the window only).
  std::unique_ptr<ReplayLauncher> m_launcher;
};

// Loads build scene `buildIndex` after the first scene, which must already
// be loaded, as the --start-scene developer option asks. The first scene's
// consent gate still stands in front: it asks for consent when the saves
// hold none and initialises the advertising SDK before the scene loads.
// Fixture scenes without a gate load the scene directly.
void StartAtScene(Engine& engine, int buildIndex);

}  // namespace fs::app
