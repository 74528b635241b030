#pragma once
// A level scene for behaviour tests: the level controller with the objects
// its start, countdown, clock and checkpoints use, every level root of the
// three modes (L1..Ln, each with its own checkpoints), start poses, two
// buses (Bus1, Bus2) and a sound manager, on a manual clock. Ads are removed
// and the internet is reachable, so the move-on signal comes at once and the
// internet check never freezes the game. Set the prefs before Load().

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio_ui/sound_vx.h"
#include "level/check_point_handling.h"
#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "platform/engine/render_components.h"
#include "platform/prefs/memory_prefs_store.h"
#include "state/prefs_keys.h"
#include "support/engine_fixture.h"

namespace level_test {

// Counts flushes, so tests can see that a save reached storage.
class CountingPrefsStore : public fs::MemoryPrefsStore {
 public:
  void Save() override { ++saves; }
  int saves = 0;
};

inline fs::AudioClipPtr Clip(const char* name) {
  return std::make_shared<fs::AudioClipAsset>(fs::AudioClipAsset{name, name, 0.5f});
}

// Keeps the engine's debug log (the analytics wrapper writes level events there).
struct LogRecorder : fs::EngineObserver {
  std::vector<std::string> lines;
  void OnLog(std::string_view message) override { lines.emplace_back(message); }
};

struct LevelScene {
  CountingPrefsStore prefs;
  LogRecorder log;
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
    e.GetApplication().forcedReachability = 1;
    auto out = std::make_unique<fs::RecordingAudioOutput>();
    audio = out.get();
    e.SetAudioOutput(std::move(out));
    e.RegisterScene(1, "MainScene", [](fs::Engine&) {});
    e.RegisterScene(2, "PlayScene", [this](fs::Engine& engine) { Build(engine); });
    PlayerHandler_VX::VX_Timer = false;
  }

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

}  // namespace level_test
