// The bus garage of the menu scene: the turntable with the display buses in
// 3D, the garage panel with its selection buttons, bars and buy, unlock and
// go-on buttons, and the two advertisement offers.

#include <string>

#include "audio_ui/ui_action_manager_vx.h"
#include "audio_ui/ui_slide_in_vx.h"
#include "platform/engine/render_components.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/ui_icons.h"
#include "platform/vehicle/vehicle_tuning.h"
#include "state/prefs_keys.h"
#include "scenes/bus_model.h"
#include "scenes/garage_tiles.h"
#include "scenes/garage_turntable.h"
#include "scenes/main_scene_parts.h"
#include "scenes/scene_binding.h"

namespace scenes::menu_scene {
namespace {

using Menu = MainScript_VXus;

void Mesh(fs::Engine& e, fs::SceneObject parent, const std::string& name, fs::MeshKind kind, fs::Vec3 position,
          fs::Vec3 scale, fs::Color color, fs::Vec3 eulerDegrees = {}) {
  fs::SceneObject part = e.CreateObject(name, parent);
  part.SetLocalPosition(position);
  part.SetLocalScale(scale);
  part.SetLocalEulerAngles(eulerDegrees);
  auto* renderer = part.AddComponent<fs::MeshRenderer>();
  renderer->mesh = kind;
  renderer->material->name = name;
  renderer->material->color = color;
}

// A display bus: the bus's model (as in the level) on a model root, and its
// wheels where the vehicle tuning puts them, facing +z.
fs::SceneObject DisplayBus(fs::Engine& e, fs::SceneObject turntable, const BusSettings& bus, int index) {
  fs::SceneObject root = e.CreateObject(bus.name, turntable);
  root.SetLocalPosition({0, 0.45f, 0});
  // The level's bus rides 0.3 m above the road on its wheels.
  fs::SceneObject model = e.CreateObject("Model", root);
  model.SetLocalPosition({0, 0.3f, 0});
  BuildBusModel(e, model, bus, index);
  const fs::VehicleTuning tuning = bus.sixWheels ? fs::VehicleTuning::SixWheelBus() : fs::VehicleTuning::Bus();
  const fs::Color tyre{0.08f, 0.08f, 0.08f, 1};
  for (size_t i = 0; i < tuning.wheels.size(); ++i) {
    const fs::WheelDesc& w = tuning.wheels[i];
    const float d = w.radiusM * 2;
    Mesh(e, model, "Wheel" + std::to_string(i + 1), fs::MeshKind::Wheel,
         w.connectionPoint - fs::Vec3{0, tuning.suspensionRestLengthM, 0}, {0.4f, d, d}, tyre);
  }
  root.SetActive(false);
  return root;
}

// A bar: a dark frame with the fill image (drawn filled to a fraction) on it.
fs::Ref<fs::Image> Bar(fs::Engine& e, fs::SceneObject parent, const std::string& field, const std::string& label,
                       float y) {
  MakeText(e, parent, field + "Label", UiRect::At({0, 1}, {90, y}, {150, 40}), label, 24, colors::kText,
           fs::TextAlign::MiddleLeft);
  fs::SceneObject frame = MakeImage(e, parent, field + "Frame", UiRect::At({0, 1}, {300, y}, {240, 26}),
                                    {0.1f, 0.1f, 0.12f, 0.9f});
  fs::SceneObject fill = MakeImage(e, frame, field, UiRect::Full(), colors::kButton);
  auto* image = fill.GetComponent<fs::Image>();
  image->fillMethod = fs::FillMethod::Horizontal;
  image->fillAmount = 0;
  return image;
}

}  // namespace

void BuildGarageStage(MenuBuild& b) {
  fs::Engine& e = b.engine;
  fs::SceneObject stage = e.CreateObject("GarageStage");
  Mesh(e, stage, "Floor", fs::MeshKind::Plane, {0, 0, 0}, {60, 1, 60}, {0.32f, 0.33f, 0.36f, 1});
  Mesh(e, stage, "BackWall", fs::MeshKind::Box, {0, 6, 16}, {60, 12, 0.5f}, {0.55f, 0.58f, 0.62f, 1});
  Mesh(e, stage, "LeftWall", fs::MeshKind::Box, {-22, 6, 0}, {0.5f, 12, 40}, {0.5f, 0.52f, 0.56f, 1});
  Mesh(e, stage, "RightWall", fs::MeshKind::Box, {22, 6, 0}, {0.5f, 12, 40}, {0.5f, 0.52f, 0.56f, 1});
  Mesh(e, stage, "Platform", fs::MeshKind::Cylinder, {0, 0.2f, 0}, {14, 0.4f, 14}, {0.2f, 0.22f, 0.25f, 1});
  fs::SceneObject turntable = e.CreateObject("Turntable", stage);
  turntable.AddComponent<GarageTurntable>();
  for (const BusSettings& bus : b.data.settings.buses) {
    b.menu->Vehicles_VX.push_back(DisplayBus(e, turntable, bus, int(b.menu->Vehicles_VX.size())));
    b.menu->VehiclesPrices_VX.push_back(bus.price);
    b.menu->SpeedFillBarValues_VX.push_back(bus.speedBar);
    b.menu->TorqueFillBarValues_VX.push_back(bus.torqueBar);
    b.menu->BrakesFillBarValues_VX.push_back(bus.brakesBar);
  }
}

void BuildGaragePanel(MenuBuild& b) {
  fs::Engine& e = b.engine;
  Menu* m = b.menu;
  fs::SceneObject panel = MakePanel(e, b.canvas, "VehicleSelP_VX", UiRect::Full(), {0, 0, 0, 0}, false);
  // The banner slots keep the top left corner, the top centre and the
  // bottom left: the title sits below the top banner, the stats under the
  // coin bar on the right and the back button in the bottom right corner.
  MakeText(e, panel, "GarageTitle", UiRect::At({0.5f, 1}, {0, -110}, {600, 70}), "Garage", 46);
  GoesBack(MakeButton(e, panel, "GarageBackBtn", kBackRect, "Back", Handler(m, &Menu::ClickBackV), colors::kBad, 24));

  fs::SceneObject stats = MakePanel(e, panel, "BusStats", UiRect::At({1, 1}, {-230, -165}, {440, 140}), colors::kPanel,
                                    false);
  m->SpeedFillBar_VX = Bar(e, stats, "SpeedFillBar_VX", "Speed", -28);
  m->TorqueFillBar_VX = Bar(e, stats, "TorqueFillBar_VX", "Torque", -70);
  m->BrakesFillBar_VX = Bar(e, stats, "BrakesFillBar_VX", "Brakes", -112);

  // One selection button per bus, in the garage's bus order: its number
  // above, and while the bus is not owned a veil with a padlock and the
  // price below it. The controller sets the badges of the bus it shows; the
  // others start as the saves have them, so a bus bought on an earlier visit
  // shows no lock. The tile of the bus shown is lit (GarageTiles).
  const size_t count = m->Vehicles_VX.size();
  for (size_t i = 0; i < count; ++i) {
    const float x = (float(i) - float(count - 1) / 2) * 150;
    fs::SceneObject sel = MakeButton(e, panel, "SelBTn_VX" + std::to_string(i), UiRect::At({0.5f, 0}, {x, 200}, {130, 80}),
                                     std::to_string(i + 1), Handler(m, &Menu::OnVXButtonClick, int32_t(i)),
                                     GarageTiles::kTile, 30);
    Place(sel.Find("SelBTn_VX" + std::to_string(i) + "Text"), UiRect::At({0.5f, 1}, {0, -24}, {130, 40}));
    fs::SceneObject glow = MakeImage(e, sel, "Glow", UiRect::At({0.5f, 0}, {0, -8}, {110, 8}), {1, 1, 1, 1});
    glow.SetActive(false);
    fs::SceneObject locked = MakeImage(e, sel, "LOCKED", UiRect::Full(), {0.05f, 0.06f, 0.1f, 0.6f});
    MakeText(e, locked, "LockIcon", UiRect::At({0.5f, 0}, {-38, 20}, {24, 24}), std::string(fs::icons::kLock), 22,
             colors::kCoinFace);
    MakeText(e, locked, "LockPrice", UiRect::At({0.5f, 0}, {14, 20}, {80, 26}),
             i < m->VehiclesPrices_VX.size() ? std::to_string(m->VehiclesPrices_VX[i]) : "", 20, colors::kCoinFace);
    const bool owned = i == 0 || e.Prefs().GetInt(prefs::BusUnlockKey(m->Vehicles_VX[i].Name())) == 1;
    locked.SetActive(!owned);
    m->SelBTn_VX.push_back(sel);
  }
  panel.AddComponent<GarageTiles>()->menu = fs::Ref<Menu>(m);
  // Next and previous step through the same selection, wrapping round.
  auto step = [weak = WeakOf(m)](int delta) {
    return [weak, delta] {
      Menu* menu = Live(weak);
      if (!menu || menu->Vehicles_VX.empty()) return;
      const int n = static_cast<int>(menu->Vehicles_VX.size());
      menu->OnVXButtonClick(((menu->SelectedVehicleIndex_VX + delta) % n + n) % n);
    };
  };
  // Left and right on the keys reach these as well as the tiles.
  MakeButton(e, panel, "PreviousBusBtn", UiRect::At({0, 0.5f}, {80, 0}, {100, 100}), std::string(fs::icons::kLeft), step(-1), colors::kButton, 48);
  MakeButton(e, panel, "NextBusBtn", UiRect::At({1, 0.5f}, {-80, 0}, {100, 100}), std::string(fs::icons::kRight), step(1), colors::kButton, 48);

  const fs::Vec2 actionSize{280, 96};
  // With keys or a pad the garage starts on the way on: GO for a bus owned,
  // buying for one that is not.
  m->NextButton_VX = KeyRole(MakeButton(e, panel, "NextButton_VX", UiRect::At({0.5f, 0}, {0, 70}, actionSize), "GO",
                                        Handler(m, &Menu::OnSelect), colors::kGood, 40),
                             fs::KeyNavigation::First);
  auto* pulse = m->NextButton_VX.Find("NextButton_VXText").AddComponent<UIActionManager_VX>();
  pulse->actionType = ActionType::ShakeScale;
  pulse->Strength = 0.06f;
  m->BuyButton_VX = KeyRole(MakeButton(e, panel, "BuyButton_VX", UiRect::At({0.5f, 0}, {-170, 70}, actionSize), "",
                                       Handler(m, &Menu::OnVX_BuyVehicleButtonClicked), colors::kButton),
                            fs::KeyNavigation::First);
  MakeText(e, m->BuyButton_VX, "BuyLabel", UiRect::At({0.5f, 1}, {0, -26}, {260, 40}), "BUY", 28, colors::kDarkText);
  m->VehiclePrice_VX = MakeText(e, m->BuyButton_VX, "VehiclePrice_VX", UiRect::At({0.5f, 0}, {0, 26}, {260, 40}), "0",
                                26, colors::kDarkText)
                           .GetComponent<fs::Text>();
  m->Unlockbtn = MakeButton(e, panel, "Unlockbtn", UiRect::At({0.5f, 0}, {170, 70}, actionSize), "Unlock (ad)",
                            Handler(m, &Menu::OnVX_WatchVIDEO), colors::kButtonAlt);
  m->BuyButton_VX.SetActive(false);
  m->Unlockbtn.SetActive(false);

  // Over the bus, clear of the stats and the selection buttons.
  fs::SceneObject notices = MakePanel(e, panel, "PopUpPanel_VX", UiRect::Centre({0, -30}, {480, 120}), colors::kPopup);
  m->LessCoinsNotification_VX =
      MakeText(e, notices, "LessCoinsNotification_VX", UiRect::Full(), "Not enough coins!", 34, {1, 0.5f, 0.4f, 1});
  m->NewVehicleUnlockedMsg_VX =
      MakeText(e, notices, "NewVehicleUnlockedMsg_VX", UiRect::Full(), "New bus unlocked!", 34, {0.5f, 1, 0.5f, 1});
  m->LessCoinsNotification_VX.SetActive(false);
  m->NewVehicleUnlockedMsg_VX.SetActive(false);
  notices.SetActive(false);
  m->PopUpPanel_VX = notices;

  panel.SetActive(false);
  m->VehicleSelP_VX = panel;
  b.modes->VehicleSelectionPanel = panel;
}

void BuildRewardPanels(MenuBuild& b) {
  Menu* m = b.menu;
  fs::SceneObject unlock = MakePopup(b, "RewardedP", "Watch an advertisement to unlock this bus?");
  fs::SceneObject unlockBox = unlock.Find("RewardedPBox");
  unlockBox.AddComponent<UI_SlideIn_VX>()->slideType = SlideType::FromTop;
  MakeButton(b.engine, unlockBox, "WatchAdBtn", UiRect::At({0.5f, 0}, {-150, 70}, {260, 90}), "Watch",
             Handler(m, &Menu::ShowRewardedAdPU), colors::kGood);
  GoesBack(MakeButton(b.engine, unlockBox, "SkipAdBtn", UiRect::At({0.5f, 0}, {150, 70}, {260, 90}), "No thanks",
                      Handler(m, &Menu::OnVX_SkipVIDEO), colors::kBad));
  m->RewardedP = unlock;

  fs::SceneObject coins = MakePopup(b, "RewardP_VX", "Watch an advertisement for 500 coins?");
  fs::SceneObject coinsBox = coins.Find("RewardP_VXBox");
  coinsBox.AddComponent<UI_SlideIn_VX>()->slideType = SlideType::FromTop;
  MakeButton(b.engine, coinsBox, "WatchCoinsAdBtn", UiRect::At({0.5f, 0}, {-150, 70}, {260, 90}), "Watch",
             Handler(m, &Menu::ShowRewardedAdForCash), colors::kGood);
  GoesBack(MakeButton(b.engine, coinsBox, "SkipCoinsAdBtn", UiRect::At({0.5f, 0}, {150, 70}, {260, 90}), "No thanks",
                      Handler(m, &Menu::onRewardSkip), colors::kBad));
  m->RewardP_VX = coins;
}

}  // namespace scenes::menu_scene
