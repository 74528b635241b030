#pragma once
// A level scene for behaviour tests: the level controller with the objects
// its start, countdown, clock and checkpoints use, every level root of the
// three modes (L1..Ln, each with its own checkpoints), start poses, two
// buses (Bus1, Bus2), the panels, pop-ups and cutscene objects of the result
// and cutscene flows, and a sound manager, on a manual clock. Ads are removed
// and the internet is reachable, so the move-on signal comes at once and the
// internet check never freezes the game; EnableAds() brings a stand-in ad
// network whose interstitial stays on screen until CloseAd(). Set the prefs
// before Load().

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "audio_ui/sound_vx.h"
#include "level/check_point_handling.h"
#include "level/level_bus.h"
#include "level/player_handler_vx.h"
#include "platform/ads_sdk/ads_sdk.h"
#include "platform/engine/animator.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "platform/engine/render_components.h"
#include "platform/prefs/memory_prefs_store.h"
#include "state/prefs_keys.h"
#include "support/engine_fixture.h"

namespace level_test {

// Counts flushes, so tests can see that a save reached storage, and keeps
// every integer write in order.
class CountingPrefsStore : public fs::MemoryPrefsStore {
 public:
  void Save() override { ++saves; }
  void SetInt(std::string_view key, int32_t value) override {
    intWrites.emplace_back(std::string(key), value);
    fs::MemoryPrefsStore::SetInt(key, value);
  }
  // The values written under `key`, in order.
  std::vector<int32_t> WritesOf(std::string_view key) const {
    std::vector<int32_t> out;
    for (const auto& [k, v] : intWrites)
      if (k == key) out.push_back(v);
    return out;
  }
  int saves = 0;
  std::vector<std::pair<std::string, int32_t>> intWrites;
};

inline fs::AudioClipPtr Clip(const char* name) {
  return std::make_shared<fs::AudioClipAsset>(fs::AudioClipAsset{name, name, 0.5f});
}

// Keeps the engine's debug log (the analytics wrapper writes level events there).
struct LogRecorder : fs::EngineObserver {
  std::vector<std::string> lines;
  void OnLog(std::string_view message) override { lines.emplace_back(message); }
};

// When each object was shown or hidden, on both clocks: timelines are
// checked against these rather than by stepping to every moment.
struct ActiveTimeline : fs::EngineObserver {
  struct Change {
    bool active;
    double game;
    double real;
  };
  fs::Engine* engine = nullptr;
  std::vector<std::pair<std::string, Change>> changes;
  // Build index of every scene loaded, with the real time of the load.
  std::vector<std::pair<int, double>> sceneLoads;
  void OnSceneLoaded(int buildIndex, std::string_view) override {
    sceneLoads.emplace_back(buildIndex, engine->GetTime().RealTime());
  }
  void OnActiveChanged(fs::SceneObject object, bool active) override {
    changes.emplace_back(std::string(object.Name()),
                         Change{active, engine->GetTime().GameTime(), engine->GetTime().RealTime()});
  }
  // The game time at which `name` was first set to `active` after game time
  // `after`; -1 when it never was.
  double GameTimeOf(std::string_view name, bool active, double after = -1) const {
    for (const auto& [n, c] : changes)
      if (n == name && c.active == active && c.game > after) return c.game;
    return -1;
  }
  double RealTimeOf(std::string_view name, bool active, double after = -1) const {
    for (const auto& [n, c] : changes)
      if (n == name && c.active == active && c.real > after) return c.real;
    return -1;
  }
  int Count(std::string_view name, bool active) const {
    int count = 0;
    for (const auto& [n, c] : changes)
      if (n == name && c.active == active) ++count;
    return count;
  }
};

struct LevelScene {
  CountingPrefsStore prefs;
  LogRecorder log;
  ActiveTimeline timeline;
  std::unique_ptr<fs::ads::AdsSdk> sdk;
  fs::RecordingAudioOutput* audio = nullptr;
  fs::testing::EngineFixture f;
  PlayerHandler_VX* handler = nullptr;
  std::vector<fs::SceneObject> buses;
  // Extra set-up while the scene is built: after the controller and buses
  // exist, before anything awakes.
  std::function<void(fs::Engine&, LevelScene&)> extra;
  // Checkpoints per level root (all modes); 0 makes roots without any.
  int checkPointsPerLevel = 3;

  LevelScene(int mode, int level, int bus = 0, double frameSeconds = 1.0 / 60.0) : f(frameSeconds) {
    prefs.SetInt(prefs::kCurrentModeQZ, mode);
    prefs.SetInt(prefs::kSelectedLevel, level);
    prefs.SetInt(prefs::kSelectedVehicle, bus);
    prefs.SetString(prefs::kIsAdRemoved, prefs::kYes);
    fs::Engine& e = f.engine();
    e.SetPrefs(&prefs);
    e.AddObserver(&log);
    timeline.engine = &e;
    e.AddObserver(&timeline);
    e.GetApplication().forcedReachability = 1;
    auto out = std::make_unique<fs::RecordingAudioOutput>();
    audio = out.get();
    e.SetAudioOutput(std::move(out));
    e.RegisterScene(1, "MainScene", [](fs::Engine&) {});
    e.RegisterScene(2, "PlayScene", [this](fs::Engine& engine) { Build(engine); });
  }

  // Ads shown through a stand-in network that always fills; the viewer acts
  // only when told (CloseAd). Call before Load(): the first interstitial and
  // rewarded ad are loaded here.
  void EnableAds() {
    fs::ads::AdsSdkSettings settings;
    settings.network.loadLatencySeconds = 0.1;
    settings.network.initLatencySeconds = 0.1;
    settings.playback.autoPlay = false;
    sdk = std::make_unique<fs::ads::AdsSdk>(settings);
    fs::Engine& e = f.engine();
    e.SetService(sdk.get());
    e.AddPoller([this] { sdk->Update(f.engine().GetTime().RealTime()); });
    prefs.SetString(prefs::kIsAdRemoved, prefs::kNo);
    AdsManager* ads = AdsManager::Instance();
    ads->InterstitialAdId = "int-unit";
    ads->RewardedAdId = "rew-unit";
    ads->RewardedInterstitialAdId = "rewint-unit";
    fs::SceneObject notice = e.CreateObject("AdMayAppearPanel");
    e.MarkPersistent(notice);
    notice.SetActive(false);
    ads->AdMayAppearPanel = notice;
    ads->InitializeAdSdk(false);
    f.Simulate(0.5);
  }
  bool AdOnScreen() const { return sdk && sdk->ShownAd().has_value(); }
  // Closes the interstitial on screen; its closing reaches the game on the
  // next frame.
  bool CloseAd() { return sdk && sdk->CloseShownAd(); }

  // Loads the level scene and runs its first frame (Start).
  void Load() {
    f.engine().LoadSceneNow(2);
    f.Step(1);
  }

  // Builds "prefix<n>"; appending (rather than operator+ on a literal) keeps
  // GCC 12's false -Wrestrict alarm quiet in optimised builds.
  static std::string Numbered(std::string prefix, int n) {
    prefix += std::to_string(n);
    return prefix;
  }

  fs::Engine& engine() { return f.engine(); }
  fs::SceneObject Find(std::string_view name) { return engine().FindIncludingHidden(name); }
  fs::SceneObject Bus() { return buses.at(size_t(handler->SelectedVehicle)); }
  // Sounds played so far, by clip name.
  const std::vector<std::string>& Sounds() { return audio->History(); }

  static std::vector<fs::SceneObject> LevelRoots(fs::Engine& e, const std::string& group, int count,
                                                 int checkPoints, fs::SceneObject parent) {
    fs::SceneObject holder = e.CreateObject(group, parent);
    std::vector<fs::SceneObject> roots;
    for (int i = 1; i <= count; ++i) {
      fs::SceneObject root = e.CreateObject(Numbered("L", i), holder);
      root.SetActive(false);
      auto* handling = root.AddComponent<CheckPointHandling>();
      for (int c = 0; c < checkPoints; ++c) {
        fs::SceneObject cp = e.CreateObject(Numbered("CP", c), root);
        cp.SetTag("CP");
        cp.AddComponent<fs::Collider>()->isTrigger = true;
        handling->CheckPoints.push_back(cp);
      }
      roots.push_back(root);
    }
    return roots;
  }

  static std::vector<fs::SceneObject> Poses(fs::Engine& e, const std::string& field, int count) {
    std::vector<fs::SceneObject> poses;
    for (int i = 1; i <= count; ++i) {
      fs::SceneObject pose = e.CreateObject(Numbered(field, i));
      pose.SetPosition({float(i), 0.5f, float(10 * i)});
      pose.SetEulerAngles({0, float(10 * i), 0});
      poses.push_back(pose);
    }
    return poses;
  }

  void Build(fs::Engine& e) {
    fs::SceneObject soundObject = e.CreateObject("SOUND_VX");
    soundObject.AddComponent<fs::AudioSource>();
    auto* sound = soundObject.AddComponent<SOUND_VX>();
    sound->VX_failure = Clip("VX_failure");
    sound->VX_success = Clip("VX_success");
    sound->cpsound = Clip("cpsound");
    sound->VX_buttonClick = Clip("VX_buttonClick");
    sound->VX_Horn = Clip("VX_Horn");
    sound->VX_backgroundLoop = e.CreateObject("VX_backgroundLoop", soundObject).AddComponent<fs::AudioSource>();
    sound->VX_backgroundLoop1 = e.CreateObject("VX_backgroundLoop1", soundObject).AddComponent<fs::AudioSource>();
    sound->VX_backgroundLoop1->SetEnabled(false);

    fs::SceneObject object = e.CreateObject("PlayerHandler_VX");
    PlayerHandler_VX* h = object.AddComponent<PlayerHandler_VX>();
    handler = h;
    auto ui = [&](const char* name, bool shown = false) {
      fs::SceneObject o = e.CreateObject(name);
      o.SetActive(shown);
      return o;
    };
    h->GoS = ui("GoS", true);
    h->BUSCam = ui("BUSCam");
    e.CreateObject("Camera", h->BUSCam).AddComponent<fs::Camera>();
    h->CanvasCBTn = ui("CanvasCBTn", true);
    h->CanvasCBTn1 = ui("CanvasCBTn1", true);
    h->StartP = ui("StartP");
    for (int i = 0; i < 3; ++i) h->StartT.push_back(ui(Numbered("StartT", i).c_str()));
    h->WarnAlarmShip = ui("WarnAlarmShip");
    h->VXInstructionPanel = ui("VXInstructionPanel");
    h->VXLevelInstruction = e.CreateObject("VXLevelInstruction", h->VXInstructionPanel).AddComponent<fs::Text>();
    h->VX_Timetext = e.CreateObject("VX_Timetext").AddComponent<fs::Text>();
    h->ENV = ui("ENV");
    h->IMPENV = ui("IMPENV");
    h->Nextbtn = ui("Nextbtn", true);
    h->HealthBar = ui("HealthBar");
    h->HornBtn = ui("HornBtn");
    h->LoadingPannel = ui("LoadingPannel");
    h->failedP = ui("failedP");
    h->CompleteP = ui("CompleteP");
    h->T_InstructionTextSpeed = 0.1f;
    h->PausePanel_VX = ui("PausePanel_VX");
    h->CongratsPopUp = ui("CongratsPopUp");
    h->NoAdPopUp = ui("NoAdPopUp");
    h->Rewardbtn = ui("Rewardbtn", true);
    h->CompleteBg = ui("CompleteBg");
    h->SkipLevelbtn = ui("SkipLevelbtn", true);
    h->FailedBg = ui("FailedBg");
    h->Coins = e.CreateObject("Coins", h->CompleteP).AddComponent<fs::Text>();
    h->Cutscenebtn = ui("Cutscenebtn");
    h->driverbtn = ui("driverbtn");
    h->DIALOUGEBOX = ui("DIALOUGEBOX", true);
    h->CUTSCENECAMImpossible = ui("CUTSCENECAMImpossible");
    for (int i = 1; i <= prefs::kCityLevelCount; ++i)
      h->CUTSCENECAMLevels.push_back(ui(Numbered("CUTSCENECAMLevels", i).c_str()));
    for (int i = 1; i <= prefs::kParkingLevelCount; ++i)
      h->CUTSCENECAMParking.push_back(ui(Numbered("CUTSCENECAMParking", i).c_str()));
    for (int i = 1; i <= 2; ++i) {
      h->SCENEV.push_back(ui(Numbered("SCENEV", i).c_str()));
      h->SCENEVIMP.push_back(ui(Numbered("SCENEVIMP", i).c_str()));
      h->CSCENEV.push_back(ui(Numbered("CSCENEV", i).c_str()));
    }
    h->CutscenePosV = Poses(e, "CutscenePosV", 1);
    for (int i = 1; i <= 3; ++i) {
      fs::SceneObject driver = ui(Numbered("Drivers", i).c_str(), true);
      driver.AddComponent<fs::Animator>()->SetEnabled(false);
      h->Drivers.push_back(driver);
      h->CutsceneLvl1.push_back(ui(Numbered("CutsceneLvl1_", i).c_str()));
    }
    h->CollectCoins = 300;

    fs::SceneObject levels = e.CreateObject("Levels");
    h->LevelThings = LevelRoots(e, "LevelThings", prefs::kCityLevelCount, checkPointsPerLevel, levels);
    h->ParkingThings = LevelRoots(e, "ParkingThings", prefs::kParkingLevelCount, checkPointsPerLevel, levels);
    h->ImpossibleThings =
        LevelRoots(e, "ImpossibleThings", prefs::kImpossibleLevelCount, checkPointsPerLevel, levels);
    h->LevelPOS = Poses(e, "LevelPOS", prefs::kCityLevelCount);
    h->ParkingPOS = Poses(e, "ParkingPOS", prefs::kParkingLevelCount);
    h->ImpossiblePOS = Poses(e, "ImpossiblePOS", 1).front();
    for (int i = 1; i <= prefs::kParkingLevelCount; ++i) {
      h->DescriptionLevels.push_back(Numbered("City ", i));
      h->DescriptionParking.push_back(Numbered("Park ", i));
      h->ImPDescriptionLevels.push_back(Numbered("Track ", i));
      h->timeLevels.push_back(100.0f + float(i));
      h->timeLevelsP.push_back(200.0f + float(i));
      // Intro cutscenes of 8 s in the city, 6 s in the parking.
      h->CutSceneVX_T.push_back(8.0f);
      h->CutSceneVX_TP.push_back(6.0f);
    }
    for (int i = 1; i <= 2; ++i) {
      fs::SceneObject bus = e.CreateObject(Numbered("Bus", i));
      bus.SetTag("Player");
      bus.SetActive(false);
      bus.AddComponent<fs::PhysicsBody>()->SetKinematic(true);
      bus.AddComponent<fs::Collider>();
      buses.push_back(bus);
    }
    h->AllVehicle_VX = buses;
    if (extra) extra(e, *this);
  }
};

// One frame and a little: the tolerance for "this step ran at that moment".
inline constexpr double kFrameSlack = 2.5 / 60.0;

inline int CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

// Stands in for the bus behaviour: counts the saves the controller asks for.
struct RecordingBus : fs::Behaviour, LevelBus {
  std::string_view TypeName() const override { return "RecordingBus"; }
  fs::SceneObject CheckpointEffect() const override { return {}; }
  void SaveGameStatus() override { ++saves; }
  int saves = 0;
};

}  // namespace level_test
