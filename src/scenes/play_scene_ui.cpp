// The in-level user interface: instruction panel and story-line button,
// countdown, the two canvases of in-level buttons, cutscene skip and driver
// choice, pause, failed and complete panels with their offers, pop-ups and
// the loading panel. Every button is bound to the controller's handler (the
// indicator buttons to the bus in play).

#include "audio_ui/ui_slide_in_vx.h"
#include "level/player_handler_vx.h"
#include "platform/ui/ui_icons.h"
#include "scenes/bus_camera_rig.h"
#include "scenes/cutscene_motion.h"
#include "scenes/fade_out_after_shown.h"
#include "scenes/indicator_lamps.h"
#include "scenes/level_hud_cover.h"
#include "scenes/play_scene_parts.h"
#include "scenes/scene_binding.h"
#include "scenes/touch_pads_view.h"
#include "scenes/ui_kit.h"
#include "scenes/stacked_lines.h"
#include "scenes/watch_replay_button.h"
#include "state/prefs_keys.h"
#include "world/player_vx.h"

namespace scenes::play {

namespace {

using H = PlayerHandler_VX;

// The result panels' boxes (the offer, then the body that replaces it) lie
// in one place under the title and the lines above them; the pop-ups that
// answer an offer cover that place whole.
constexpr fs::Vec2 kOfferCentre{0, -105};
constexpr fs::Vec2 kOfferSize{640, 260};
const UiRect kOfferRect = UiRect::Centre(kOfferCentre, kOfferSize);
// The result panels' boxes stand in one column as wide as the offer box,
// this far apart: the figures above it, Watch replay closing it below.
constexpr float kColumnGap = 8;
const UiRect kWatchBarRect =
    UiRect::Centre({0, kOfferCentre.y - kOfferSize.y / 2 - kColumnGap - 34}, {kOfferSize.x, 68});

fs::SceneObject Hidden(fs::SceneObject object) {
  object.SetActive(false);
  return object;
}

fs::Text* TextOf(fs::SceneObject object) { return object.GetComponent<fs::Text>(); }

// The indicator buttons drive the bus that is in play when pressed.
void CallBus(fs::Ref<H> handler, void (Player_VX::*method)()) {
  if (H* h = handler.Get())
    if (auto* bus = h->Bus().GetComponent<Player_VX>()) (bus->*method)();
}

void BuildInstruction(PlayBuild& b, fs::SceneObject canvas) {
  fs::Engine& e = b.engine;
  H& h = *b.handler;
  // Low enough to clear the banner slot in the top left corner.
  h.VXInstructionPanel =
      Hidden(MakePanel(e, canvas, "VXInstructionPanel", UiRect::Centre({0, -60}, {800, 340})));
  h.VXLevelInstruction = TextOf(MakeText(e, h.VXInstructionPanel, "VXLevelInstruction",
                                         UiRect::Centre({0, 45}, {740, 190}), "", 28, colors::kText,
                                         fs::TextAlign::UpperLeft));
  fs::SceneObject story = MakeButton(e, h.VXInstructionPanel, "StoryLineBtn", UiRect::Centre({0, -115}, {260, 70}),
                                     "Let's go");
  Bind(story, Handler(b.handler, &H::OnclickStoryLine));
  // The level's checkpoint list is taken once, when play is about to start.
  Bind(story, Handler(b.handler, &H::SetCheckPoints));
}

void BuildCountdown(PlayBuild& b, fs::SceneObject canvas) {
  fs::Engine& e = b.engine;
  H& h = *b.handler;
  h.StartP = Hidden(MakePanel(e, canvas, "StartP", UiRect::Full(), colors::kDim, false));
  for (int i = 0; i < 3; ++i)  // StartT[2] reads 3 and is shown first
    h.StartT.push_back(Hidden(MakeText(e, h.StartP, Numbered("StartT", i + 1), UiRect::Centre({0, 0}, {300, 200}),
                                       std::to_string(i + 1), 150)));
  h.GoS = MakeText(e, canvas, "GoS", UiRect::Centre({0, 120}, {400, 160}), "GO!", 120, colors::kGood);
  // The cue of the countdown's end, gone before play has properly begun.
  h.GoS.AddComponent<FadeOutAfterShown>();
}

// The first canvas: driving controls, pause and indicators.
void BuildDrivingCanvas(PlayBuild& b, fs::SceneObject canvas) {
  fs::Engine& e = b.engine;
  H& h = *b.handler;
  h.CanvasCBTn = MakeCanvas(e, "CanvasCBTn");
  h.CanvasCBTn.SetParent(canvas, false);
  fs::SceneObject pause = MakeButton(e, h.CanvasCBTn, "PauseBtn", UiRect::At({1, 1}, {-70, -60}, {100, 80}),
                                     std::string(fs::icons::kPause), {}, colors::kButton, 40);
  Bind(pause, Handler(b.handler, &H::OnClickPause_VX));
  KeyRole(pause, fs::KeyNavigation::Skip);
  // Beside the pause button: the bus camera's next view (C in the window).
  if (auto* rig = h.BUSCam.GetComponent<BusCameraRig>()) {
    fs::SceneObject view = MakeButton(e, h.CanvasCBTn, "CameraBtn", UiRect::At({1, 1}, {-190, -60}, {110, 80}), "View",
                                      {}, colors::kButtonAlt, 24);
    Bind(view, Handler(rig, &BusCameraRig::OnCameraView));
    KeyRole(view, fs::KeyNavigation::Skip);
  }
  b.controls = MakePanel(e, h.CanvasCBTn, "Cntrolbtn", UiRect::Full(), {0, 0, 0, 0}, false);
  // The pedals and steering are held, not clicked: the window reads them as
  // the vehicle package's touch controls, drawn over these pads.
  const struct {
    const char* name;
    const char* label;
    UiRect rect;
    fs::Color color;
    float labelSize;
  // The steering pads stand above the banner slot of the bottom left corner:
  // big, under the thumb, each with an arrow turning the way it steers.
  } pads[] = {
      {"SteerLeft", fs::icons::kSteerLeft.data(), UiRect::At({0, 0}, {100, 165}, {165, 165}), colors::kButtonAlt, 68},
      {"SteerRight", fs::icons::kSteerRight.data(), UiRect::At({0, 0}, {275, 165}, {165, 165}), colors::kButtonAlt, 68},
      {"Brake", "Brake", UiRect::At({1, 0}, {-300, 100}, {150, 130}), colors::kBad, 40},
      {"Accelerate", "Go", UiRect::At({1, 0}, {-120, 120}, {150, 170}), colors::kGood, 40}};
  for (const auto& pad : pads) {
    fs::SceneObject image = MakeImage(e, b.controls, pad.name, pad.rect, pad.color);
    MakeText(e, image, std::string(pad.name) + "Text", UiRect::Full(), pad.label, pad.labelSize);
  }
  // The wheel of the wheel scheme, where the steering pads are; its knob
  // shows how far it is turned.
  fs::SceneObject wheel =
      MakeImage(e, b.controls, "SteeringWheel", UiRect::At({0, 0}, {180, 210}, {220, 220}), {0.1f, 0.1f, 0.12f, 0.6f});
  wheel.GetComponent<fs::Image>()->fillMethod = fs::FillMethod::Radial;
  fs::SceneObject knob = MakeImage(e, wheel, "WheelKnob", UiRect::Centre({0, 70}, {44, 44}), colors::kButton);
  fs::SceneObject wheelText = MakeText(e, wheel, "SteeringWheelText", UiRect::Centre({0, -10}, {200, 40}), "Drag", 24);
  auto* view = b.controls.AddComponent<TouchPadsView>();
  view->SteerLeft = b.controls.Find("SteerLeft");
  view->SteerRight = b.controls.Find("SteerRight");
  view->SteeringWheel = wheel;
  view->WheelKnob = knob;
  view->WheelText = wheelText;
  view->knobRadius = 70;
  wheel.SetActive(false);
  fs::Ref<H> ref(b.handler);
  // The indicators: small dark switches low in the middle, each with a
  // blinker's arrow that blinks amber while its side is on (IndicatorLamps).
  auto indicator = [&](const char* name, float x, std::string_view arrow) {
    fs::SceneObject button = MakeButton(e, h.CanvasCBTn, name, UiRect::At({0.5f, 0}, {x, 45}, {84, 52}), "", {},
                                        {0.16f, 0.17f, 0.2f, 0.9f});
    MakeText(e, button, std::string(name) + "Text", UiRect::Full(), std::string(arrow), 30, IndicatorLamps::kOff);
    // Keys and pad reach the level's buttons through their own bindings.
    KeyRole(button, fs::KeyNavigation::Skip);
    return button;
  };
  fs::SceneObject left = indicator("LIndicator", -60, fs::icons::kBlinkLeft);
  Bind(left, [ref] { CallBus(ref, &Player_VX::OnLIndicator); });
  fs::SceneObject right = indicator("RIndicator", 60, fs::icons::kBlinkRight);
  Bind(right, [ref] { CallBus(ref, &Player_VX::OnRIndicator); });
  auto* lamps = h.CanvasCBTn.AddComponent<IndicatorLamps>();
  lamps->handler = ref;
  lamps->LeftArrow = left.Find("LIndicatorText");
  lamps->RightArrow = right.Find("RIndicatorText");
}

// The second canvas: clock, horn, cone cards and the car park's health bar.
void BuildStatusCanvas(PlayBuild& b, fs::SceneObject canvas) {
  fs::Engine& e = b.engine;
  H& h = *b.handler;
  h.CanvasCBTn1 = MakeCanvas(e, "CanvasCBTn1");
  h.CanvasCBTn1.SetParent(canvas, false);
  // Below the top banner slot, which a level start shows.
  b.timer = MakePanel(e, h.CanvasCBTn1, "Timer", UiRect::At({0.5f, 1}, {0, -100}, {220, 70}), colors::kPanel, false);
  h.VX_Timetext = TextOf(MakeText(e, b.timer, "VX_Timetext", UiRect::Full(), "00:00", 40));
  // The impossible track runs no clock: no clock box from its start on.
  if (b.mode == prefs::kModeImpossible) b.timer.SetActive(false);
  h.WarnAlarmShip = Hidden(MakeText(e, h.CanvasCBTn1, "WarnAlarmShip", UiRect::At({0.5f, 1}, {0, -175}, {400, 50}),
                                    "Hurry up!", 34, colors::kBad));
  h.HornBtn = MakeButton(e, h.CanvasCBTn1, "HornBtn", UiRect::At({1, 0}, {-120, 320}, {120, 90}), "Horn");
  Bind(h.HornBtn, Handler(b.handler, &H::OnHorn));
  KeyRole(h.HornBtn, fs::KeyNavigation::Skip);
  // The cone cards under the pause button, right of the top banner; the
  // banner slot of the top left corner keeps that corner free.
  // They count the cones hit (a hit card turns dark, the fifth fails the
  // level), so they show, with their label, only where the level has cones.
  fs::SceneObject cones = MakeCanvas(e, "ConeCards");
  cones.SetParent(h.CanvasCBTn1, false);
  MakeText(e, cones, "ConeCardsLabel", UiRect::At({1, 1}, {-345, -150}, {110, 40}), "Cones", 26, colors::kText,
           fs::TextAlign::MiddleRight);
  for (int i = 0; i < 5; ++i)
    b.cards.push_back(MakeImage(e, cones, Numbered("VX_cards", i + 1),
                                UiRect::At({1, 1}, {-250.0f + 48.0f * float(i), -150}, {40, 52}), {1, 1, 1, 0.9f}));
  cones.SetActive(b.level && !b.level->cones.empty());
  h.HealthBar = Hidden(MakeImage(e, h.CanvasCBTn1, "HealthBar", UiRect::At({0.5f, 1}, {0, -150}, {220, 16}),
                                 colors::kGood));
}

void BuildCutsceneUi(PlayBuild& b, fs::SceneObject canvas) {
  fs::Engine& e = b.engine;
  H& h = *b.handler;
  h.Cutscenebtn = Hidden(MakeButton(e, canvas, "Cutscenebtn", UiRect::At({1, 0}, {-130, 60}, {220, 70}), "Skip"));
  Bind(h.Cutscenebtn, Handler(b.handler, &H::AdCutscene));
  h.DIALOUGEBOX = MakePanel(e, canvas, "DIALOUGEBOX", UiRect::At({0.5f, 0}, {-40, 120}, {820, 140}), colors::kPopup,
                            false);
  MakeText(e, h.DIALOUGEBOX, "DialogueText", UiRect::Full(), "Hold tight: this track hangs in the sky!", 28);
  // The dialogue belongs to the impossible track's cutscene; it shows with
  // that cutscene's camera (its fly-over) and nowhere else.
  h.DIALOUGEBOX.SetActive(false);
  if (auto* fly = h.CUTSCENECAMImpossible.GetComponent<IntroFlyOver>()) {
    fly->dialogue = h.DIALOUGEBOX;
    fly->dialogueText = TextOf(h.DIALOUGEBOX.Find("DialogueText"));
    fly->lines = {"Hold tight: this track hangs in the sky!", "Drive through every checkpoint on the way.",
                  "One wheel over the edge and the bus falls.", "No clock here: take the bends slowly."};
  }
  // What happens in the driver scene of city level 1, above the picture.
  fs::SceneObject caption = MakePanel(e, canvas, "DriverSceneCaption", UiRect::At({0.5f, 0}, {0, 110}, {900, 90}),
                                      colors::kPopup, false);
  fs::Text* captionText = TextOf(MakeText(e, caption, "CaptionText", UiRect::Full(), "", 30));
  caption.SetActive(false);
  for (fs::SceneObject scene : h.CutsceneLvl1)
    if (auto* motion = scene.GetComponent<DriverSceneMotion>()) {
      motion->caption = caption;
      motion->captionText = captionText;
    }
  h.driverbtn = Hidden(MakePanel(e, canvas, "driverbtn", UiRect::At({0.5f, 0}, {0, 110}, {760, 120}), colors::kPanel));
  void (H::*clicks[3])() = {&H::ClickDriver1, &H::ClickDriver2, &H::ClickDriver3};
  for (int i = 0; i < 3; ++i) {
    fs::SceneObject button = MakeButton(e, h.driverbtn, Numbered("Driver", i + 1),
                                        UiRect::Centre({-250.0f + 250.0f * float(i), 0}, {220, 80}),
                                        Numbered("Driver ", i + 1));
    Bind(button, Handler(b.handler, clicks[i]));
  }
}

// Restart and home, on every panel that ends play.
// `restartFirst`: the keys and the pad start on Restart (a failed level's
// way on); elsewhere the panel's own main button is where they start.
void NavigationButtons(PlayBuild& b, fs::SceneObject panel, float y, bool restartFirst = false) {
  fs::SceneObject restart = MakeButton(b.engine, panel, "RestartBtn", UiRect::Centre({-140, y}, {220, 70}), "Restart");
  if (restartFirst) KeyRole(restart, fs::KeyNavigation::First);
  Bind(restart, Handler(b.handler, &H::OnclickVX_Restart));
  Bind(MakeButton(b.engine, panel, "HomeBtn", UiRect::Centre({140, y}, {220, 70}), "Home"),
       Handler(b.handler, &H::OnclickVX_Home));
}

// The level's panels come in as the menu's do, quick enough to be still by
// the time a hand reaches them.
void SlideIn(fs::SceneObject panel, SlideType from) {
  auto* slide = panel.AddComponent<UI_SlideIn_VX>();
  slide->slideType = from;
  slide->smooth = 0.3f;
}

void BuildResultPanels(PlayBuild& b, fs::SceneObject canvas) {
  fs::Engine& e = b.engine;
  H& h = *b.handler;
  h.PausePanel_VX = Hidden(MakePanel(e, canvas, "PausePanel_VX", UiRect::Centre({0, -20}, {620, 420})));
  MakeText(e, h.PausePanel_VX, "Title", UiRect::Centre({0, 140}, {500, 80}), "Paused", 48);
  // Escape (the key that paused) or the pad's B goes back to the road. The
  // keys start on Resume, named, not found by distance: while the panel
  // slides in from the top, Restart is the button nearest the middle, and
  // Enter to go on would throw the run away.
  Bind(KeyRole(GoesBack(MakeButton(e, h.PausePanel_VX, "ResumeBtn", UiRect::Centre({0, 20}, {260, 80}), "Resume", {},
                                   colors::kGood)),
               fs::KeyNavigation::First),
       Handler(b.handler, &H::OnClickResume_VX));
  NavigationButtons(b, h.PausePanel_VX, -110);
  SlideIn(h.PausePanel_VX, SlideType::FromTop);

  h.failedP = Hidden(MakePanel(e, canvas, "failedP", UiRect::Full(), colors::kDim));
  // Titles under the clock, which stays up behind the result panels.
  MakeText(e, h.failedP, "Title", UiRect::Centre({0, 204}, {700, 70}), "Level failed", 56, colors::kBad);
  // Why, in one line under the title (the controller fills it in).
  h.FailReasonText = TextOf(MakeText(e, h.failedP, "FailReason", UiRect::Centre({0, 135}, {760, 42}), "", 30));
  h.SkipLevelbtn = MakePanel(e, h.failedP, "SkipLevelbtn", kOfferRect, colors::kPopup);
  // Each result panel's keys start on its main choice, never on Watch replay
  // beside it (nearer the middle while the panel slides in).
  Bind(KeyRole(MakeButton(e, h.SkipLevelbtn, "SkipLevelAdBtn", UiRect::Centre({0, 40}, {420, 90}),
                          "Skip level (watch ad)"),
               fs::KeyNavigation::First),
       Handler(b.handler, &H::ShowRewardedAdForLevelS));
  Bind(MakeButton(e, h.SkipLevelbtn, "NoThanksBtn", UiRect::Centre({0, -70}, {260, 70}), "No thanks", {},
                  colors::kButtonAlt),
       Handler(b.handler, &H::OnskipLevelRewardVideo));
  SlideIn(h.SkipLevelbtn, SlideType::FromBottom);
  h.FailedBg = Hidden(MakePanel(e, h.failedP, "FailedBg", kOfferRect, colors::kPanel));
  NavigationButtons(b, h.FailedBg, 0, /*restartFirst=*/true);
  scenes::AddWatchReplayBar(e, h.failedP, kWatchBarRect);

  h.CompleteP = Hidden(MakePanel(e, canvas, "CompleteP", UiRect::Full(), colors::kDim));
  MakeText(e, h.CompleteP, "Title", UiRect::Centre({0, 204}, {700, 70}), "Level complete!", 56, colors::kGood);
  // What the level paid and how it was driven, above the offer and the
  // buttons; the controller fills the lines in and hides the empty ones.
  // The red-light tally of a town level sits in this block's last line.
  fs::SceneObject figures =
      MakePanel(e, h.CompleteP, "ResultFigures",
                UiRect::Centre({0, kOfferCentre.y + kOfferSize.y / 2 + kColumnGap + 58}, {kOfferSize.x, 116}),
                colors::kPanel, false);
  // It fits the lines the level filled in (a first win has no time to beat).
  figures.AddComponent<scenes::StackedLines>()->padding = 5;
  h.CoinsEarnedText =
      TextOf(MakeText(e, figures, "CoinsEarned", UiRect::Centre({0, 36}, {600, 40}), "", 34, colors::kCoinFace));
  h.ResultTimesText = TextOf(MakeText(e, figures, "ResultTimes", UiRect::Centre({0, 5}, {600, 28}), "", 24));
  h.TimeToBeatText = TextOf(MakeText(e, figures, "TimeToBeat", UiRect::Centre({0, -21}, {600, 25}), "", 22));
  if (b.level && b.level->parSeconds) h.ParSeconds = *b.level->parSeconds;
  h.Rewardbtn = MakePanel(e, h.CompleteP, "Rewardbtn", kOfferRect, colors::kPopup);
  // The offer adds 500 coins whatever the level paid: it says so.
  Bind(KeyRole(MakeButton(e, h.Rewardbtn, "DoubleCoinsBtn", UiRect::Centre({0, 40}, {420, 90}), "+500 coins (watch ad)"),
               fs::KeyNavigation::First),
       Handler(b.handler, &H::ShowRewardedAdForCash));
  Bind(MakeButton(e, h.Rewardbtn, "NoThanksBtn", UiRect::Centre({0, -65}, {260, 70}), "No thanks", {},
                  colors::kButtonAlt),
       Handler(b.handler, &H::OnskipRewardVideo));
  SlideIn(h.Rewardbtn, SlideType::FromBottom);
  h.CompleteBg = Hidden(MakePanel(e, h.CompleteP, "CompleteBg", kOfferRect, colors::kPanel));
  h.Coins = TextOf(MakeText(e, h.CompleteBg, "Coins", UiRect::Centre({0, 100}, {500, 44}), "", 30));
  h.Nextbtn = KeyRole(MakeButton(e, h.CompleteBg, "Nextbtn", UiRect::Centre({0, 20}, {260, 80}), "Next", {}, colors::kGood),
                      fs::KeyNavigation::First);
  Bind(h.Nextbtn, Handler(b.handler, &H::OnclickVX_Next));
  NavigationButtons(b, h.CompleteBg, -80);
  scenes::AddWatchReplayBar(e, h.CompleteP, kWatchBarRect);
}

void BuildPopups(PlayBuild& b, fs::SceneObject canvas) {
  fs::Engine& e = b.engine;
  H& h = *b.handler;
  // The pop-ups answer an offer: each covers the whole offer panel (and
  // the panel that replaces it) rather than half of its buttons.
  const UiRect popup = UiRect::Centre(kOfferCentre, {kOfferSize.x + 60, kOfferSize.y + 20});
  h.NoAdPopUp = Hidden(MakePanel(e, canvas, "NoAdPopUp", popup, colors::kPopup));
  MakeText(e, h.NoAdPopUp, "Message", UiRect::Full(), "No video available right now.", 30);
  h.CongratsPopUp = Hidden(MakePanel(e, canvas, "CongratsPopUp", popup, colors::kPopup));
  MakeText(e, h.CongratsPopUp, "Message", UiRect::Full(), "Congratulations!", 40, colors::kGood);
  h.LoadingPannel = Hidden(MakePanel(e, canvas, "LoadingPannel", UiRect::Full(), {0.05f, 0.06f, 0.1f, 1}));
  MakeText(e, h.LoadingPannel, "Message", UiRect::Centre({0, 0}, {600, 100}), "Loading...", 48);
}

}  // namespace

void BuildPlayUi(PlayBuild& b) {
  fs::SceneObject canvas = MakeCanvas(b.engine, "LevelCanvas");
  // Later siblings are drawn over earlier ones: play, then panels, then pop-ups.
  BuildDrivingCanvas(b, canvas);
  BuildStatusCanvas(b, canvas);
  BuildCountdown(b, canvas);
  BuildCutsceneUi(b, canvas);
  BuildInstruction(b, canvas);
  BuildResultPanels(b, canvas);
  BuildPopups(b, canvas);
  const PlayerHandler_VX& h = *b.handler;
  auto* cover = canvas.AddComponent<LevelHudCover>();
  cover->briefing = h.VXInstructionPanel;
  cover->drivingCanvas = h.CanvasCBTn;
  cover->statusCanvas = h.CanvasCBTn1;
  cover->pausePanel = h.PausePanel_VX;
  cover->horn = h.HornBtn;
}

}  // namespace scenes::play
