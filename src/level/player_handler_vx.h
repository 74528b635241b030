#pragma once
// PlayerHandler_VX: the controller of the level scene. One lives in the
// "PlayScene"; it is made with the scene and ends with it.
//
// Creation (Awake) resets the time scale, restores the player's sound
// setting and becomes the Instance. Before its first frame (Start) it reads the mode, level and bus
// from the prefs store, prepares the level for its mode and starts the
// instruction reveal (real time). The start countdown StartPanel (game time)
// puts the chosen bus on the level's start pose and hands it over; from then
// on Update counts the level's clock down and fails the level at time-up.
// The bus (Player_VX) ends the level otherwise, through the same end path
// (TryEndLevel, BusEndedLevel, ShowResult), starting the result sequences on
// itself.
// Around play it handles the story-line button and intro cutscenes, the
// driver choice of city level 1, pause, the reward offers of the result
// panels (their callbacks are called by the reward dispatch on Instance) and
// the buttons that leave the level.
//
// Stored level and bus numbers are untrusted: a number that names no level of
// its mode, a mode that is none of the three, or a bus index outside
// AllVehicle_VX sends the player back to the menu before anything is shown,
// and every lookup by level or bus stays inside its array regardless.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/sequence.h"
#include "platform/engine/ui_components.h"
#include "state/access_points.h"

class LevelBus;

class PlayerHandler_VX : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "PlayerHandler_VX"; }

  // The controller of the loaded level scene; set on creation, never cleared
  // (after the scene is gone it still names the old, inert controller).
  // nullptr before any level scene was loaded in this engine.
  static PlayerHandler_VX* Instance();
  // The level clock is enabled: set before the first frame (modes 1 and 2),
  // cleared when the level ends. Class-level and per engine: it outlives the
  // scene, and each engine (each test, each run) starts with it off.
  static inline shared::EngineFlag<struct VX_TimerFlag> VX_Timer;

  // ---- data model (scene settings unless noted)
  int CurrentMode_VX = 0;  // read from "CurrentModeQZ"
  int SelectedLevel = 0;   // read from "SelectedLevel"
  fs::SceneObject driverbtn;
  fs::SceneObject Nextbtn;
  fs::SceneObject Cutscenebtn;
  fs::SceneObject WarnAlarmShip;
  fs::SceneObject failedP;
  fs::SceneObject BUSCam;
  fs::SceneObject HealthBar;
  fs::SceneObject NoAdPopUp;
  fs::SceneObject CongratsPopUp;
  std::vector<fs::SceneObject> LevelThings;
  std::vector<fs::SceneObject> ParkingThings;
  std::vector<fs::SceneObject> ImpossibleThings;
  std::vector<fs::SceneObject> LevelPOS;
  std::vector<fs::SceneObject> ParkingPOS;
  std::vector<fs::SceneObject> CutscenePosV;
  std::vector<fs::SceneObject> AllVehicle_VX;
  std::vector<fs::SceneObject> SCENEV;
  std::vector<fs::SceneObject> SCENEVIMP;
  std::vector<fs::SceneObject> CSCENEV;
  int CollectCoins = 0;
  std::vector<fs::SceneObject> CheckPoints;  // run time: the running level's
  int TotalCheckPoints = 0;                  // run time
  int CurrentCheckPointCount = 0;            // run time: passed so far
  std::vector<std::string> DescriptionLevels;
  std::vector<std::string> ImPDescriptionLevels;
  std::vector<std::string> DescriptionParking;
  int TotalLevels = 0;     // declared only
  int NextLevelIndex = 0;  // declared only
  std::vector<fs::SceneObject> Drivers;
  std::vector<fs::SceneObject> CutsceneLvl1;
  std::vector<fs::SceneObject> CUTSCENECAMLevels;
  std::vector<fs::SceneObject> CUTSCENECAMParking;
  std::vector<fs::SceneObject> Levels;  // declared only
  std::vector<fs::SceneObject> StartT;  // countdown numerals: [2], [1], [0]
  fs::SceneObject VXInstructionPanel;
  fs::SceneObject CanvasCBTn;
  fs::SceneObject CanvasCBTn1;
  fs::SceneObject CUTSCENECAMImpossible;
  fs::SceneObject IMPENV;
  fs::SceneObject ENV;
  fs::SceneObject StartP;
  fs::SceneObject GoS;
  fs::SceneObject HornBtn;
  fs::Ref<fs::Text> VXLevelInstruction;
  std::string VXLevelInstStr;  // run time: this level's full instruction
  bool isEnded = false;        // run time: time-up has been handled
  bool VX_EngineStart = false; // run time: the bus is in play; gates the clock
  bool Levelcomplete = false;
  bool levelfailed = false;
  bool PauseAd = false;
  bool SkipLevel = false;
  int VXLevelinstLength = 0;   // run time: characters revealed
  std::string VXLevelStr;      // run time: the revealed prefix
  float VX_time = 0;           // run time: remaining game seconds
  fs::Ref<fs::Text> VX_Timetext;
  fs::Ref<fs::Text> Coins;
  fs::SceneObject PausePanel_VX;
  fs::SceneObject CompleteP;
  fs::SceneObject DIALOUGEBOX;
  fs::SceneObject Rewardbtn;
  fs::SceneObject SkipLevelbtn;
  fs::SceneObject CompleteBg;
  fs::SceneObject FailedBg;
  float T_InstructionTextSpeed = 0.05f;  // real seconds per revealed character
  std::vector<float> CutSceneVX_T;
  std::vector<float> CutSceneVX_TP;
  std::vector<float> timeLevels;
  std::vector<float> timeLevelsP;
  int SelectedVehicle = 0;  // read from "SelectedVehicle"
  fs::SceneObject ImpossiblePOS;
  fs::SceneObject CurrentLevel;  // run time: the running level's root
  fs::SceneObject LoadingPannel;
  bool isSkipPress = false;

  // ---- additions of ours: what the result panels tell the player (scene
  // settings unless noted; each may be left empty)
  // The line on the failed panel that says why the level failed.
  fs::Ref<fs::Text> FailReasonText;
  // The complete panel's figures: the coins this level paid, the time on the
  // level's clock beside its par and the player's best, and the time the
  // ghost of the best win drives.
  fs::Ref<fs::Text> CoinsEarnedText;
  fs::Ref<fs::Text> ResultTimesText;
  fs::Ref<fs::Text> TimeToBeatText;
  // The running level's par in seconds (0: none).
  float ParSeconds = 0;

  enum class LevelResult { Playing, Won, Failed };
  // Why a level failed, for the failed panel's line.
  enum class FailReason { Unknown, TimeUp, Cones, FellOff, LeftArea };

  // ---- engine hooks
  void Awake() override;
  void Start() override;
  void Update() override;

  // ---- level start and clock
  fs::Sequence VXShowInstruction();
  fs::Sequence StartPanel();
  void QZTimeDisplay(float timeToDisplay);

  // ---- checkpoints
  void SetCheckPoints();
  void UpdateCheckPoints();

  // ---- the end of a level (player_handler_vx_results.cpp): one path for
  // every rule that ends one. TryEndLevel records the result (below);
  // ShowResult starts its result sequence on the behaviour whose rule ended
  // the level, which owns it (the bus its own, the controller those of the
  // clock and the driver scene). Real time throughout. Each level shows one
  // result: the first start of either sequence runs; any later start (a
  // second fail zone in the same frame, a failure after the win, a second
  // LoadingC of the same end) ends at once.
  // A failure freezes the level where it stands (see HoldAfterFailure).
  void ShowResult(fs::Behaviour& owner, LevelResult result);
  fs::Sequence Loading();
  fs::Sequence LoadingC();
  // The bus has reached its goal (result Won): it is out of play and the
  // level's clock stops for good.
  // Also keeps the player's best time on the level's clock (a key of ours
  // beside the Parts' level keys: prefs::LevelBestTimeKey).
  void BusEndedLevel(LevelResult result);

  // ---- pause and horn (player_handler_vx_pause.cpp)
  void OnClickPause_VX();
  fs::Sequence VXLoadAd();
  void OnClickResume_VX();
  void OnHorn();

  // ---- reward offers on the result panels and their pop-ups
  // (player_handler_vx_rewards.cpp); pop-up waits are in real time.
  void ShowRewardedAdForCash();
  void OnskipRewardVideo();
  void CoinsDouble();
  void ShowRewardedAdForLevelS();
  void OnskipLevelRewardVideo();
  // Records the level as won and moves on to the next one. On the last level
  // of a mode there is no next one: the level is recorded, "SelectedLevel"
  // stays, and the pop-up returns to the menu instead of the level scene.
  void SkiplevelAd();
  void OnVX_CongratsPopUp();
  fs::Sequence HideCongrats();
  void OnVX_NoAdPopUp();
  fs::Sequence NoAdPopUphide();

  // ---- navigation between levels (player_handler_vx_navigation.cpp)
  void OnclickVX_Next();
  void OnclickVX_Restart();
  void OnclickVX_Home();
  fs::Sequence LoadNextLevel();

  // ---- intro cutscenes, their skip and the driver choice of city level 1
  // (player_handler_vx_cutscenes.cpp); every wait is in game time except the
  // skip's short real-time pause.
  void OnclickStoryLine();
  fs::Sequence Cutscene_VX();
  fs::Sequence CutsceneParking();
  fs::Sequence CutsceneImpossible();
  void AdCutscene();
  void OnCutSceneClick();
  fs::Sequence OnCutScene();
  void ClickDriver1();
  void ClickDriver2();
  void ClickDriver3();
  fs::Sequence DRIVEREND();

  // Records that the level has ended with `result`. True only for the first
  // ending: a level that is won or failed is never ended again, so a later
  // zone, cone or time-up must not start a second result.
  // A failure says why (`reason`), which the failed panel then shows.
  [[nodiscard]] bool TryEndLevel(LevelResult result, FailReason reason = FailReason::Unknown);
  LevelResult Result() const;
  FailReason WhyFailed() const { return m_failReason; }

  // False when the stored mode, level or bus could not be played and the
  // controller sent the player back to the menu.
  bool LevelUsable() const { return m_levelUsable; }

  // The bus in play: AllVehicle_VX[SelectedVehicle], a dead handle when the
  // index names no bus.
  fs::SceneObject Bus() const;

 private:
  void RecordBestTime();
  // A failed level stands still behind its panels from the moment it
  // fails: game time stops, the clock stops for good and the bus is held
  // where it is (made kinematic, engine off), so a pop-up that later sets
  // the time scale back to 1 cannot roll it, drop it or run the clock out.
  void HoldAfterFailure();
  // The figures of the complete panel and the reason of the failed one.
  void FillCompletePanel();
  void FillFailedPanel();
  // The in-level buttons and the status canvas go when a result panel comes.
  void HideDrivingHud();
  // How long the level's clock has run, on a level whose clock counts.
  std::optional<float> ClockUsedSeconds() const;
  void TellResult(bool won);
  bool StoredLevelIsPlayable() const;
  // The one guard of a level's end. Record: the level ends now with
  // `result`, unless it has ended already. Show: a result sequence for
  // `result` may run, because the level has ended (or ends now) that way
  // and none has run yet.
  enum class EndStep : uint8_t { Record, Show };
  bool AdvanceEnding(LevelResult result, EndStep step);
  // The loading screen the result sequences and LoadNextLevel share: an
  // interstitial (when asked for) and its move-on wait, then the loading
  // panel, and 5 s of the loading banner. Leaves the panel shown.
  fs::Sequence LoadingScreen(bool showInterstitial);
  bool IsLastLevelOfMode() const;
  void ClickDriver(int driver);
  void PutBusOnPose(fs::SceneObject marker);
  void SimulateBus();
  void HandOverBus();
  LevelBus* BusInPlay() const;
  // The listener volume the player chose in the menu's sound setting.
  void RestorePlayerVolume();

  // Where the level is in its end: playing, ended with a result, or that
  // result's sequence running.
  enum class Ending : uint8_t { Playing, Won, Failed, WonShown, FailedShown };
  Ending m_ending = Ending::Playing;
  // Next or restart has started the loading screen; a second press while the
  // panel is still on screen must not advance the level again.
  bool m_leavingLevel = false;
  // The skip-level reward went to the menu because there is no next level.
  bool m_skipToMenu = false;
  bool m_levelUsable = true;
  FailReason m_failReason = FailReason::Unknown;
  // The coin balance when the level started, and the time on the level's
  // clock of a win by the bus (none for the driver scene or a level without
  // a clock); the complete panel shows both.
  int32_t m_coinsAtStart = 0;
  std::optional<float> m_wonSeconds;
  // The player's best time before this win, in seconds (none: no best yet).
  std::optional<float> m_previousBest;
  // The time the ghost of the best win drives, as it stood when the level
  // started (none: no ghost, or the player turned it off).
  std::optional<float> m_ghostSeconds;
  void ReadRaceFigures();
};

// A level time as the level panels show it: "45.3 s", or "1:05.3" from a
// minute on.
std::string ResultTimeText(float seconds);
// The failed panel's line for `reason` in `mode` (empty for Unknown).
std::string FailReasonLine(PlayerHandler_VX::FailReason reason, int mode);

// The time display's text: minutes and seconds, each at least two digits,
// minutes not wrapped ("02:05" for 125.7; "100:00" for 6000; negative as 0).
std::string FormatLevelClock(float seconds);
