#include "app/game_services.h"

#include <cmath>
#include <filesystem>

#include "autopilot/level_route_source.h"
#include "menus/privacy_check.h"
#include "platform/engine/engine.h"
#include "platform/net/http_client.h"
#include "platform/net/null_http_service.h"
#include "platform/net/reachability.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/prefs/prefs_path.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "scenes/bus_model.h"
#include "scenes/data_loader.h"
#include "scenes/data_location.h"
#include "scenes/scene_catalog.h"
#include "state/prefs_keys.h"

namespace fs::app {

namespace {

ads::AdsSdkSettings AdsSettings(uint64_t seed) {
  ads::AdsSdkSettings s;
  s.network.seed = static_cast<uint32_t>(seed);
  return s;
}

}  // namespace

void ApplyStoredQuality(Engine& engine) {
  const int32_t stored = engine.Prefs().GetInt(prefs::kQualitySetting);
  if (stored >= 0 && stored <= 2) engine.GetScreen().SetQualityLevel(stored + 1);
}

void ApplyStoredControls(Engine& engine) {
  // Out of range changes nothing, as the settings' own handler does.
  if (auto* controls = engine.Service<VehicleControls>()) controls->SetScheme(engine.Prefs().GetInt(prefs::kControl));
}

GameServices::GameServices(const ServiceOptions& options)
    : m_options(options),
      m_ads(AdsSettings(options.seed)),
      m_tweens(static_cast<uint32_t>(options.seed)),
      m_recorder(replay::RecorderSettings{options.seed, {}}) {
  auto note = [this](std::string_view m) { m_startMessages.emplace_back(m); };

  if (options.loadGameData) {
    scenes::DataLocation where = options.assetsDir.empty() ? scenes::LocateGameData()
                                                           : scenes::DataLocation{options.assetsDir, {}};
    if (where.Ok()) {
      scenes::DataResult data = scenes::LoadGameData(where.dir);
      if (data.Ok())
        m_data = data.data;
      else
        m_dataError = data.error;
    } else {
      m_dataError = where.error;
    }
  }
  if (m_data) {
    m_crossPromo.testCatalogueUrl = m_data->settings.catalogueTestLink;
    m_crossPromo.productionCatalogueUrl = m_data->settings.catalogueProductionLink;
  }

  // Headless runs without --prefs start fresh each time so they repeat; the
  // window game keeps the player's saves.
  std::optional<std::string> prefsPath = options.prefsPath;
  if (!prefsPath && !options.headless) prefsPath = DefaultPrefsPath();
  if (prefsPath) {
    // Made here (as the store would) so the lock file has its place.
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(*prefsPath).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    SaveLock::Result lock = SaveLock::Acquire(*prefsPath);
    m_saveLock = std::move(lock.lock);
    m_lockError = std::move(lock.message);
  }
  if (prefsPath && !m_lockError.empty()) {
    // The other game's saves are not touched; this one does not start.
    m_prefs = std::make_unique<MemoryPrefsStore>();
  } else if (prefsPath) {
    m_prefs = OpenPrefsStore(*prefsPath, note);
    if (auto* sqlite = dynamic_cast<SqlitePrefsStore*>(m_prefs.get()))
      sqlite->SetErrorListener([this](std::string_view m) { OnSaveProblem(m); });
  } else {
    m_prefs = std::make_unique<MemoryPrefsStore>();
  }

  if (options.replaysDir)
    m_replays.emplace(*options.replaysDir);
  else if (prefsPath && m_lockError.empty())
    m_replays.emplace(replay::ReplaysDirFor(*prefsPath));

  analytics::AnalyticsSettings a;
  if (prefsPath && m_lockError.empty())
    a.eventsFile = std::filesystem::path(*prefsPath).parent_path() / "analytics.jsonl";
  a.realClock = [this] { return m_engine ? m_engine->GetTime().RealTime() : 0.0; };
  // Headless runs take the check's completion from the frame loop, on the
  // simulated clock, so that it lands on the same frame in every run however
  // busy the machine is; the window keeps the SDK's own thread.
  if (options.headless) a.completionDelivery = analytics::CompletionDelivery::OnUpdate;
  m_analytics = std::make_unique<analytics::AnalyticsSdk>(a);
  if (!m_analytics->FileStatus().ok) note("analytics events file: " + m_analytics->FileStatus().error);

  // Headless runs never open pages (opened addresses are only recorded, and
  // traced) and touch the network only when asked: otherwise requests fail
  // as if offline.
  if (options.headless && !options.realHttp)
    m_http = std::make_unique<NullHttpService>();
  else
    m_http = std::make_unique<HttpClient>();
  // The openers take the same store schemes as the catalogue's filter.
  if (options.headless) {
    m_urls = std::make_unique<RecordingUrlOpener>(StoreLinkSchemes());
  } else {
    XdgUrlOpenerSettings urls;
    urls.extraSchemes = StoreLinkSchemes();
    m_urls = std::make_unique<XdgUrlOpener>(urls);
  }
}

GameServices::~GameServices() {
  // The store's last flush reports nowhere: the engine has already ended.
  if (auto* sqlite = dynamic_cast<SqlitePrefsStore*>(m_prefs.get())) sqlite->SetErrorListener(nullptr);
}

void GameServices::OnSaveProblem(std::string_view message) {
  if (m_saveProblemListener)
    m_saveProblemListener(message);
  else
    m_startMessages.emplace_back(message);
}

void GameServices::Install(Engine& engine) {
  m_engine = &engine;
  engine.SetPrefs(m_prefs.get());
  engine.SetService(&m_ads);
  engine.SetService(m_analytics.get());
  engine.SetService(&m_autopilot);
  engine.SetService(m_http.get());
  // Without the game's data (fixture scenes) the manager keeps its defaults.
  if (m_data) engine.SetService(&m_crossPromo);
  engine.SetService(&m_vehicles);
  engine.SetService(&m_controls);
  m_inputSetup.Load(engine.Prefs());
  engine.SetService(&m_inputSetup);
  m_tweens.Attach(engine);
  m_physics.Install(engine);
  // After physics: it steers from the pose of the step just taken.
  m_driver.Install(engine);
  if (m_options.record) {
    m_recorder.Install(engine, m_controls);
    if (m_replays)
      m_recorder.SetOnFinished([this](const replay::Replay& r) {
        for (const std::string& m : m_replays->Keep(r)) OnSaveProblem("replay not kept: " + m);
        // The level panel shows the time the ghost drives, the time to beat.
        if (r.outcome != replay::Outcome::Won || !r.clockSeconds) return;
        if (std::optional<replay::Replay> best = m_replays->Best(r.mode, r.level); best && best->clockSeconds) {
          const std::string key = prefs::LevelGhostTimeKey("L" + std::to_string(r.level), r.mode);
          const int32_t millis = int32_t(std::lround(double(*best->clockSeconds) * 1000.0));
          if (m_prefs->GetInt(key) != millis) m_prefs->SetInt(key, millis);
        }
      });
  }
  if (m_options.record && m_replays && m_data) {
    const replay::ReplayStore store = *m_replays;
    std::shared_ptr<const scenes::GameData> data = m_data;
    m_ghost = std::make_unique<replay::Ghost>(
        m_recorder, [store](int mode, int level) { return store.Best(mode, level); },
        [data](Engine& e, SceneObject root, int bus) {
          const std::vector<scenes::BusSettings>& buses = data->settings.buses;
          if (bus >= 0 && size_t(bus) < buses.size()) scenes::BuildBusModel(e, root, buses[size_t(bus)], bus);
        });
    m_ghost->Install(engine);
    engine.SetService<replay::Ghost>(m_ghost.get());
  }
  if (m_options.record && m_replays && !m_options.headless) {
    m_launcher = std::make_unique<ReplayLauncher>(*m_replays);
    engine.SetService<ReplayWatch>(m_launcher.get());
  }
  if (m_data) m_driver.SetRouteSource(LevelRouteFromPrefs(*m_data));

  Application& app = engine.GetApplication();
  UrlOpener* urls = m_urls.get();
  app.urlOpener = [urls](std::string_view url) { return urls->Open(url); };
  if (m_options.headless)
    app.forcedReachability = 1;
  else
    app.reachabilityProbe = [] { return HasNonLoopbackInterfaceUp(); };
  if (m_data) app.identifier = m_data->settings.applicationIdentifier;

  HttpService* http = m_http.get();
  engine.AddPoller([this, &engine, http] {
    m_ads.Update(engine.GetTime().RealTime());
    m_analytics->Update(engine.GetTime().RealTime());
    http->Poll();
    // A viewer that has closed is noticed (and reaped) in the frame it did.
    if (m_launcher) m_launcher->Poll();
  });
}

void StartAtScene(Engine& engine, int buildIndex) {
  if (PrivacyCheck* gate = engine.FindObjectOfType<PrivacyCheck>(/*includeHidden=*/true))
    gate->StartAtScene(buildIndex);
  else
    engine.LoadScene(buildIndex);
}

bool GameServices::RegisterScenes(Engine& engine) {
  if (!m_data) return false;
  scenes::RegisterAll(engine, m_data);
  return true;
}

}  // namespace fs::app
