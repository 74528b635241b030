#include "scenes/main_scene.h"

#include <string>

#include "audio_ui/ui_action_manager_vx.h"
#include "audio_ui/ui_slide_in_vx.h"
#include "crosspromo/cp_banner_ad.h"
#include "crosspromo/cp_interstitial_ad.h"
#include "platform/ui/ui_icons.h"
#include "rewards/reward_dispatch.h"
#include "scenes/main_scene_parts.h"
#include "scenes/scene_binding.h"

namespace scenes {
namespace menu_scene {

namespace {
constexpr float kPopupTop = 180;
}  // namespace

fs::SceneObject MakePopup(MenuBuild& b, const std::string& name, const std::string& message, fs::Vec2 boxSize) {
  fs::SceneObject popup = MakePanel(b.engine, b.canvas, name, UiRect::Full(), colors::kDim);
  // In the middle across, narrow enough to clear the banner slot of the top
  // left corner (kClearBoxWidth) and the garage's outer lock badges. Down
  // from the top: under the title and the garage's first two bars, short
  // enough to end above the rows low on the menu's screens (PLAY, the bus
  // tiles) at every window height, so it cuts through none of them.
  fs::SceneObject box = MakePanel(b.engine, popup, name + "Box",
                                  UiRect::At({0.5f, 1}, {0, -kPopupTop - boxSize.y / 2}, boxSize), colors::kPopup);
  MakeText(b.engine, box, name + "Text", UiRect::At({0.5f, 1}, {0, -75}, {boxSize.x - 60, 110}), message, 34);
  popup.SetActive(false);
  return popup;
}

namespace {

using Menu = MainScript_VXus;

// A panel that lets the 3D stage show through and does not swallow clicks.
fs::SceneObject ClearPanel(MenuBuild& b, const std::string& name) {
  fs::SceneObject panel = MakePanel(b.engine, b.canvas, name, UiRect::Full(), {0, 0, 0, 0}, false);
  panel.SetActive(false);
  return panel;
}

void BuildMainPanel(MenuBuild& b) {
  fs::Engine& e = b.engine;
  Menu* m = b.menu;
  fs::SceneObject panel = ClearPanel(b, "MainP_VX");
  MakeText(e, panel, "MenuTitle", UiRect::At({0.5f, 1}, {0, -120}, {900, 110}), "FARESTAGE", 80);

  // Below the turntable's bus, above the row of smaller buttons.
  fs::SceneObject play = MakeButton(e, panel, "PlayBtn", UiRect::At({0.5f, 0}, {0, 203}, {340, 96}), "PLAY",
                                    Handler(m, &Menu::ClickPlay), colors::kGood, 44);
  // The press pulse swells the button (the label's parent); the label itself
  // keeps punching to draw the eye.
  fs::SceneObject playLabel = play.Find("PlayBtnText");
  auto* pulse = playLabel.AddComponent<UIActionManager_VX>();
  pulse->actionType = ActionType::PUNCH;
  pulse->PDuration = 1.2f;
  Bind(play, Handler(pulse, &UIActionManager_VX::DoScale));

  const fs::Vec2 small{220, 80};
  MakeButton(e, panel, "SettingsBtn", UiRect::At({0.5f, 0}, {-360, 97}, small), "Settings",
             Handler(m, &Menu::onCLICKSSetting), colors::kButtonAlt);
  MakeButton(e, panel, "RateUsBtn", UiRect::At({0.5f, 0}, {-120, 97}, small), "Rate us", Handler(m, &Menu::OnRateUS),
             colors::kButtonAlt);
  MakeButton(e, panel, "PrivacyPolicyBtn", UiRect::At({0.5f, 0}, {120, 97}, small), "Privacy",
             Handler(m, &Menu::OnPrivacyPolicy), colors::kButtonAlt);
  // Back from the title screen is the way out: it asks first.
  GoesBack(MakeButton(e, panel, "ExitBtn", UiRect::At({0.5f, 0}, {360, 97}, small), "Exit",
                      Handler(m, &Menu::OnExitBtn), colors::kBad));

  // Cross-promotion banners: two icons down the left edge and a rectangle
  // on the right. Each hides its button until an entry's image has arrived.
  auto view = [&](const std::string& name, CPBannerAd::BannerAdType type, const UiRect& rect) {
    fs::SceneObject holder = e.CreateObject(name, panel);
    Place(holder, rect);
    fs::SceneObject button = MakeButton(e, holder, "MyAdBtn", UiRect::Full(), "", {}, {1, 1, 1, 1});
    auto* banner = holder.AddComponent<CPBannerAd>();
    banner->bannerAdType = type;
    banner->MyAdBtn = button.GetComponent<fs::Button>();
  };
  // Below the banner slot of the top left corner.
  view("CPBannerIcon1", CPBannerAd::BannerAdType::Icon, UiRect::At({0, 0.5f}, {90, 20}, {140, 140}));
  view("CPBannerIcon2", CPBannerAd::BannerAdType::Icon, UiRect::At({0, 0.5f}, {90, -140}, {140, 140}));
  view("CPBannerRect", CPBannerAd::BannerAdType::Rect, UiRect::At({1, 0.5f}, {-190, 40}, {320, 250}));
  m->MainP_VX = panel;
}

// A settings option: a button of the option's name, with its marker child.
// Every option shows the chosen one the same way, a green key with a tick
// before its label; the others are plain blue keys. The markers differ in
// what they are (the control and sound markers are shown for the chosen
// option, the graphics markers for the others), so each is drawn as the
// face it stands for, laid over the whole button.
const fs::Vec2 kOptionSize{200, 76};

fs::SceneObject OptionButton(MenuBuild& b, fs::SceneObject parent, const std::string& name, fs::Vec2 at,
                             const std::string& label, std::function<void()> onClick) {
  return MakeButton(b.engine, parent, name, UiRect::At({0.5f, 0.5f}, at, kOptionSize), label, std::move(onClick),
                    colors::kButtonAlt, 24);
}

void Tick(MenuBuild& b, fs::SceneObject face, const std::string& name) {
  MakeText(b.engine, face, name + "Tick", UiRect::At({0, 0.5f}, {26, 0}, {30, 30}), std::string(fs::icons::kCheck),
           28, colors::kDarkText);
}

// A key's face as the painter draws a button: a darker edge along the
// bottom under the face, the label on it; with a tick for the chosen look.
fs::SceneObject OptionFace(MenuBuild& b, fs::SceneObject button, const std::string& name, const std::string& label,
                           bool chosen) {
  const fs::Color color = chosen ? colors::kGood : colors::kButtonAlt;
  constexpr float lip = 4;
  fs::SceneObject face =
      MakeImage(b.engine, button, name, UiRect::Full(), {color.r * 0.62f, color.g * 0.62f, color.b * 0.62f, 1});
  MakeImage(b.engine, face, name + "Top", UiRect{{0, 0}, {1, 1}, {0, lip / 2}, {0, -lip}}, color);
  // On the whole key, where the button's own label sits.
  MakeText(b.engine, face, name + "Label", UiRect::Full(), label, 24, colors::kDarkText);
  if (chosen) Tick(b, face, name);
  return face;
}

void BuildSettingsPanel(MenuBuild& b) {
  fs::Engine& e = b.engine;
  Menu* m = b.menu;
  fs::SceneObject panel = MakePanel(e, b.canvas, "SettingP", UiRect::Full(), colors::kDim);
  // Clear of the banner slots (top left, top centre, bottom left) and
  // below the coin bar.
  fs::SceneObject box = MakePanel(e, panel, "SettingBox", UiRect::Centre({0, -20}, {kClearBoxWidth, 570}), colors::kPopup);
  box.AddComponent<UI_SlideIn_VX>()->slideType = SlideType::FromTop;
  MakeText(e, box, "SettingTitle", UiRect::At({0.5f, 1}, {0, -45}, {500, 60}), "Settings", 44);

  MakeText(e, box, "ControlsLabel", UiRect::Centre({0, 160}, {760, 44}), "Controls", 28);
  const char* controls[3][2] = {{"Arrow_VX", "Buttons"}, {"Tilt_VX", "Tilt"}, {"Steering_VX", "Wheel"}};
  fs::Ref<fs::Button>* controlFields[3] = {&m->Arrow_VX, &m->Tilt_VX, &m->Steering_VX};
  for (int i = 0; i < 3; ++i) {
    fs::SceneObject button = OptionButton(b, box, controls[i][0], {float(i - 1) * 215, 100}, controls[i][1],
                                          Handler(m, &Menu::SetMobileController_VX, int32_t(i)));
    *controlFields[i] = button.GetComponent<fs::Button>();
    m->ControlHighlights.push_back(OptionFace(b, button, "ControlHighlights" + std::to_string(i), controls[i][1], true));
  }

  MakeText(e, box, "SoundLabel", UiRect::Centre({0, 20}, {760, 44}), "Sound", 28);
  const char* sounds[2][2] = {{"SoundOn_VX", "On"}, {"SoundOff_VX", "Off"}};
  fs::Ref<fs::Button>* soundFields[2] = {&m->SoundOn_VX, &m->SoundOff_VX};
  for (int i = 0; i < 2; ++i) {
    fs::SceneObject button = OptionButton(b, box, sounds[i][0], {float(i) * 215 - 107.5f, -40}, sounds[i][1],
                                          Handler(m, &Menu::SetSound_VX, int32_t(i)));
    *soundFields[i] = button.GetComponent<fs::Button>();
    m->Highlights_VXSound.push_back(
        OptionFace(b, button, "Highlights_VXSound" + std::to_string(i), sounds[i][1], true).GetComponent<fs::Image>());
  }

  MakeText(e, box, "GraphicsLabel", UiRect::Centre({0, -120}, {760, 44}), "Graphics", 28);
  const char* qualities[3] = {"Low", "Medium", "High"};
  for (int i = 0; i < 3; ++i) {
    fs::SceneObject button = OptionButton(b, box, "VX_QualityButton" + std::to_string(i),
                                          {float(i - 1) * 215, -180}, qualities[i],
                                          Handler(m, &Menu::SetGraphics_VX, int32_t(i)));
    m->VX_QualityButton.push_back(button.GetComponent<fs::Button>());
    // The button is the chosen look; the marker covers it with the plain one.
    button.GetComponent<fs::Image>()->color = colors::kGood;
    Tick(b, button, "VX_QualityButton" + std::to_string(i));
    fs::SceneObject cover = OptionFace(b, button, "Highlights_VxGraphics" + std::to_string(i), qualities[i], false);
    m->Highlights_VxGraphics.push_back(cover.GetComponent<fs::Image>());
  }

  GoesBack(MakeButton(e, box, "SettingBackBtn", UiRect::At({1, 1}, {-70, -45}, {110, 64}), "Back",
                      Handler(m, &Menu::onCLICKSBack), colors::kBad, 22));
  panel.SetActive(false);
  m->SettingP = panel;
}

void BuildQuitPanel(MenuBuild& b) {
  Menu* m = b.menu;
  fs::SceneObject quit = MakePopup(b, "QUITP_VX", "Do you really want to quit?");
  fs::SceneObject box = quit.Find("QUITP_VXBox");
  box.AddComponent<UI_SlideIn_VX>()->slideType = SlideType::FromBottom;
  MakeButton(b.engine, box, "QuitYesBtn", UiRect::At({0.5f, 0}, {-150, 70}, {240, 90}), "Yes",
             Handler(m, &Menu::OnQuitYesOrNoClick_VX, int32_t(1)), colors::kBad);
  // Keys and pad start on staying, the answer that loses nothing.
  KeyRole(GoesBack(MakeButton(b.engine, box, "QuitNoBtn", UiRect::At({0.5f, 0}, {150, 70}, {240, 90}), "No",
                              Handler(m, &Menu::OnQuitYesOrNoClick_VX, int32_t(0)), colors::kGood)),
          fs::KeyNavigation::First);
  m->QUITP_VX = quit;
}

// The coin balance and the coin-advertisement button, over every screen but
// the loading panel and the pop-ups.
void BuildTopBar(MenuBuild& b) {
  fs::Engine& e = b.engine;
  fs::SceneObject bar = MakePanel(e, b.canvas, "TopBar", UiRect::At({1, 1}, {-230, -45}, {440, 70}), colors::kPanel,
                                  false);
  MakeCoinIcon(e, bar, "CoinIcon", UiRect::At({0, 0.5f}, {35, 0}, {44, 44}));
  fs::SceneObject coins = MakeText(e, bar, "Coins", UiRect::At({0, 0.5f}, {140, 0}, {160, 60}), "0", 32, colors::kText,
                                   fs::TextAlign::MiddleLeft);
  b.menu->Coins = coins.GetComponent<fs::Text>();
  MakeButton(e, bar, "RewardBtn", UiRect::At({1, 0.5f}, {-85, 0}, {160, 56}), "+500", Handler(b.menu, &Menu::onRewardBtn),
             colors::kGood, 24);
}

void BuildLoadingPanel(MenuBuild& b) {
  fs::SceneObject loading = MakePanel(b.engine, b.canvas, "LoadingPanel", UiRect::Full(), {0.06f, 0.08f, 0.14f, 1});
  MakeText(b.engine, loading, "LoadingText", UiRect::Centre({0, 0}, {800, 100}), "Loading...", 48);
  fs::SceneObject dot = MakeImage(b.engine, loading, "LoadingDot", UiRect::Centre({0, -90}, {40, 40}), colors::kButton);
  dot.AddComponent<UIActionManager_VX>()->actionType = ActionType::BLINKEYE;
  loading.SetActive(false);
  // One loading panel serves both controllers.
  b.menu->LoadingPanel = loading;
  b.modes->LoadingP = loading;
}

void BuildPopups(MenuBuild& b) {
  b.menu->NoAdPopUp = MakePopup(b, "NoAdPopUp", "No advertisement is available right now. Please try later.");
  fs::SceneObject congrats = MakePopup(b, "CongratsPopUp", "Congratulations! Your reward is yours.");
  auto* shake = congrats.Find("CongratsPopUpBox").AddComponent<UIActionManager_VX>();
  shake->actionType = ActionType::ShakeScale;
  shake->Strength = 0.04f;
  b.menu->CongratsPopUp = congrats;
}

void BuildCrossPromoInterstitial(MenuBuild& b) {
  fs::Engine& e = b.engine;
  fs::SceneObject root = e.CreateObject("cppopUpAd", b.canvas);
  Place(root, UiRect::Full());
  auto* view = root.AddComponent<CPInterstitialAd>();
  fs::SceneObject bg = MakeImage(e, root, "BgImage", UiRect::Full(), {0, 0, 0, 0.8f});
  bg.GetComponent<fs::Image>()->raycastTarget = true;
  view->BgImage = bg.GetComponent<fs::Image>();
  fs::SceneObject holder = MakePanel(e, root, "AdHolder", UiRect::Centre({0, 0}, {960, 600}), colors::kPopup);
  view->AdHolder = holder;
  fs::SceneObject image = MakeImage(e, holder, "AdImage", UiRect::Centre({0, 0}, {920, 560}), {1, 1, 1, 1});
  view->AdImage = image.GetComponent<fs::Image>();
  view->AdBtn = MakeButton(e, image, "AdBtn", UiRect::Full(), "", {}, {1, 1, 1, 0}).GetComponent<fs::Button>();
  fs::SceneObject close =
      MakeButton(e, holder, "AdCloseBtn", UiRect::At({1, 1}, {-40, -40}, {64, 64}), "", {}, colors::kPanel);
  view->AdCloseBtn = close.GetComponent<fs::Button>();
  GoesBack(close);
  view->CloseIcon = MakeText(e, close, "CloseIcon", UiRect::Full(), "X", 34);
  view->CountdownText = MakeText(e, close, "CountdownText", UiRect::Full(), "", 30);

  Menu* m = b.menu;
  m->cppopUpAd.CanShowAd = [weak = WeakOf(view)] {
    CPInterstitialAd* v = Live(weak);
    return v && v->CanShowAd();
  };
  m->cppopUpAd.ShowAd = [weak = WeakOf(view)] {
    if (CPInterstitialAd* v = Live(weak)) v->ShowAd();
  };
}

void BuildStage(fs::Engine& e) {
  fs::SceneObject camera = e.CreateObject("MenuCamera");
  camera.SetPosition({0, 4.2f, -15});
  camera.SetEulerAngles({9, 0, 0});
  camera.AddComponent<fs::Camera>()->farClipPlane = 300;
  fs::SceneObject sun = e.CreateObject("Sun");
  sun.SetEulerAngles({50, -35, 0});
  sun.AddComponent<fs::Light>()->intensity = 1.15f;
}

}  // namespace
}  // namespace menu_scene

void BuildMainScene(fs::Engine& engine, const GameData& data) {
  using namespace menu_scene;
  BuildStage(engine);
  MenuBuild b{engine, data, MakeCanvas(engine, "Canvas")};
  b.menu = engine.CreateObject("MainScript_VXus").AddComponent<MainScript_VXus>();
  // The garage's reward callbacks are reached through the dispatch.
  b.menu->Object().AddComponent<rewards::RewardDispatch>();
  b.menu->PrivacyPolicyLink = data.settings.privacyPolicyLink;
  b.menu->StorePagePrefix = data.settings.storePagePrefix;
  // The rate-us page is built from the application's identifier; the data
  // file is where the game's identifier is kept.
  if (!data.settings.applicationIdentifier.empty())
    engine.GetApplication().identifier = data.settings.applicationIdentifier;
  // On an object that is never hidden: its sequences end with its object.
  b.modes = engine.CreateObject("ModeSelection_VX").AddComponent<ModeSelection_VX>();

  BuildGarageStage(b);
  // Children draw in order: screens first, then the bar, the loading panel
  // and the pop-ups above them.
  BuildMainPanel(b);
  BuildSettingsPanel(b);
  BuildModePanel(b);
  BuildLevelPanels(b);
  BuildGaragePanel(b);
  BuildQuitPanel(b);
  BuildTopBar(b);
  // Above the bar: the privacy screens cover the whole menu while open.
  BuildPrivacyScreens(b);
  BuildControlsScreen(b);
  BuildRewardPanels(b);
  BuildLoadingPanel(b);
  BuildPopups(b);
  BuildCrossPromoInterstitial(b);
}

}  // namespace scenes
