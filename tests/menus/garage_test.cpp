// The bus garage of the menu controller, with three buses: Bus1 free and
// owned from the start, Bus2 for 1000 coins, Bus3 for 2500.

#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "rewards/reward_dispatch.h"

namespace {

using menutest::MenuScene;

// With a child name, the flag read is that child's own, as for a button's "LOCKED" badge; without
// one it is the object's.
bool Shown(fs::SceneObject o, std::string_view child = {}) {
  return (child.empty() ? o : o.Find(child)).ActiveSelf();
}

// With an empty store the menu start writes the defaults itself. Despite its name, a BusNIsLocked
// value of 1 means owned: the free bus gets it here, and a purchase or an unlock reward writes the
// same value.
TEST(Garage, FreshStoreOwnsAndShowsTheFirstBus) {
  MenuScene s;
  s.Open();
  MainScript_VXus& m = *s.menu;
  EXPECT_EQ(s.prefs.GetInt("Bus1IsLocked"), 1);
  EXPECT_EQ(s.prefs.GetInt("SelectedVehicle"), 0);
  EXPECT_TRUE(Shown(m.Vehicles_VX[0]));
  EXPECT_FALSE(Shown(m.Vehicles_VX[1]));
  EXPECT_FALSE(Shown(m.Vehicles_VX[2]));
  EXPECT_TRUE(Shown(m.NextButton_VX));
  EXPECT_FALSE(Shown(m.BuyButton_VX));
  EXPECT_FALSE(Shown(m.Unlockbtn));
  EXPECT_TRUE(Shown(m.SelBTn_VX[0], "Glow"));
  EXPECT_FALSE(Shown(m.SelBTn_VX[0], "LOCKED"));
  EXPECT_FLOAT_EQ(m.SpeedFillBar_VX->fillAmount, 0.1f);
  EXPECT_FLOAT_EQ(m.BrakesFillBar_VX->fillAmount, 0.3f);
  EXPECT_EQ(m.Coins->text, "0");
}

// The three buses have positions 0 to 2, so 3 is the first past the end and -1 the last before it.
// The start must also write 0 back, or the bad position would still be in the saves after the menu
// has shown the first bus.
TEST(Garage, StoredBusOutsideTheGarageShowsTheFirstBus) {
  for (int stored : {3, -1, 1000}) {
    MenuScene s;
    s.prefs.SetInt("SelectedVehicle", stored);
    s.Open();
    EXPECT_EQ(s.menu->SelectedVehicleIndex_VX, 0) << stored;
    EXPECT_TRUE(Shown(s.menu->Vehicles_VX[0])) << stored;
    EXPECT_EQ(s.prefs.GetInt("SelectedVehicle"), 0) << stored;
  }
}

// Looking at a bus and choosing it are kept apart: the click moves SelectedVehicleIndex_VX to 2,
// while the saved SelectedVehicle stays 0 until the bus is owned.
TEST(Garage, SelectingABusNotOwnedShowsItsOffersAndKeepsTheChoice) {
  MenuScene s;
  s.Open();
  MainScript_VXus& m = *s.menu;
  m.OnVXButtonClick(2);
  EXPECT_FALSE(Shown(m.Vehicles_VX[0]));
  EXPECT_TRUE(Shown(m.Vehicles_VX[2]));
  EXPECT_EQ(m.VehiclePrice_VX->text, "2500");
  EXPECT_TRUE(Shown(m.BuyButton_VX));
  EXPECT_TRUE(Shown(m.Unlockbtn));
  EXPECT_FALSE(Shown(m.NextButton_VX));
  EXPECT_TRUE(Shown(m.SelBTn_VX[2], "LOCKED"));
  EXPECT_FALSE(Shown(m.SelBTn_VX[2], "Glow"));
  EXPECT_FALSE(Shown(m.SelBTn_VX[0], "Glow"));
  EXPECT_FLOAT_EQ(m.TorqueFillBar_VX->fillAmount, 0.6f);
  EXPECT_EQ(s.prefs.GetInt("SelectedVehicle"), 0);
  // A button passing a position outside the garage changes nothing.
  m.OnVXButtonClick(3);
  // Position 3 is one past the last bus, so the index must stay at 2 from the click before.
  EXPECT_EQ(m.SelectedVehicleIndex_VX, 2);
  EXPECT_TRUE(Shown(m.Vehicles_VX[2]));
}

// The edge of the price check: 1000 coins against a price of 1000 must pass and leave 0.
TEST(Garage, BuyingWithExactlyThePriceLeavesNoCoins) {
  MenuScene s;
  s.prefs.SetInt("Coins", 1000);
  s.Open();
  MainScript_VXus& m = *s.menu;
  m.OnVXButtonClick(1);
  m.OnVX_BuyVehicleButtonClicked();
  // One purchase writes three keys: the coins, the ownership and the choice, so the bought bus is
  // also the selected one.
  EXPECT_EQ(s.prefs.GetInt("Coins"), 0);
  EXPECT_EQ(s.prefs.GetInt("Bus2IsLocked"), 1);
  EXPECT_EQ(s.prefs.GetInt("SelectedVehicle"), 1);
  EXPECT_EQ(m.Coins->text, "0");
  EXPECT_TRUE(Shown(m.NextButton_VX));
  EXPECT_FALSE(Shown(m.BuyButton_VX));
  EXPECT_FALSE(Shown(m.SelBTn_VX[1], "LOCKED"));
  EXPECT_TRUE(Shown(m.SelBTn_VX[1], "Glow"));
  // The new-bus notice for 2 s of game time.
  EXPECT_TRUE(Shown(m.PopUpPanel_VX));
  EXPECT_TRUE(Shown(m.NewVehicleUnlockedMsg_VX));
  // 1.9 s is just inside the 2 s notice; the 0.2 s below brings the total to 2.1 s, just past it.
  s.f.Simulate(1.9);
  EXPECT_TRUE(Shown(m.NewVehicleUnlockedMsg_VX));
  s.f.Simulate(0.2);
  EXPECT_FALSE(Shown(m.NewVehicleUnlockedMsg_VX));
  EXPECT_FALSE(Shown(m.PopUpPanel_VX));
  // Buying an owned bus again does nothing.
  s.prefs.SetInt("Coins", 5000);
  // The 5000 coins would cover the price of 1000, so only the ownership can keep this second
  // purchase from taking coins.
  m.OnVX_BuyVehicleButtonClicked();
  EXPECT_EQ(s.prefs.GetInt("Coins"), 5000);
}

// The other side of the price edge: 2499 coins against 2500.
TEST(Garage, BuyingOneCoinShortShowsTheNoticeAndWritesNothing) {
  MenuScene s;
  s.prefs.SetInt("Coins", 2499);
  s.Open();
  s.menu->OnVXButtonClick(2);
  // Taken after the bus is selected, so that the comparison covers only what the buy button
  // writes.
  const auto before = s.Store();
  s.menu->OnVX_BuyVehicleButtonClicked();
  EXPECT_EQ(s.Store(), before);
  EXPECT_TRUE(Shown(s.menu->LessCoinsNotification_VX));
  EXPECT_TRUE(Shown(s.menu->BuyButton_VX));
  s.f.Simulate(2.1);
  EXPECT_FALSE(Shown(s.menu->LessCoinsNotification_VX));
}

// Hides are not tied to the notice that started them. The second notice opens at 1.5 s and would
// last until 3.5 s on its own, but the first one's hide falls due at 2 s and closes the panel with
// both.
TEST(Garage, AnEarlierNoticeHidesALaterOneWithIt) {
  MenuScene s;
  s.Open();
  s.menu->ShowNotification(s.menu->LessCoinsNotification_VX);
  s.f.Simulate(1.5);
  s.menu->ShowNotification(s.menu->NewVehicleUnlockedMsg_VX);
  s.f.Simulate(0.6);  // the first hide runs, and hides both
  EXPECT_FALSE(Shown(s.menu->NewVehicleUnlockedMsg_VX));
  EXPECT_FALSE(Shown(s.menu->PopUpPanel_VX));
}

TEST(Garage, UnlockRewardUnlocksTheBusShownAndMovesOnlyItsBadges) {
  MenuScene s;
  s.Open();
  MainScript_VXus& m = *s.menu;
  m.OnVXButtonClick(2);
  m.OnVX_WatchVIDEO();
  EXPECT_TRUE(Shown(m.RewardedP));
  // Remembered rather than assumed, since the check below is that the reward leaves the badge of a
  // bus not shown as it was.
  const bool bus2Locked = Shown(m.SelBTn_VX[1], "LOCKED");
  // The result names no bus: the reward goes to the one on show, position 2, which is Bus3. The 02
  // in the event name below is that position too.
  rewards::RewardedVideoAdResult("unlockVX", true);
  EXPECT_EQ(s.prefs.GetInt("Bus3IsLocked"), 1);
  EXPECT_EQ(s.prefs.GetInt("SelectedVehicle"), 2);
  EXPECT_FALSE(Shown(m.SelBTn_VX[2], "LOCKED"));
  EXPECT_TRUE(Shown(m.SelBTn_VX[2], "Glow"));
  EXPECT_FALSE(Shown(m.SelBTn_VX[0], "Glow"));
  EXPECT_EQ(Shown(m.SelBTn_VX[1], "LOCKED"), bus2Locked);
  EXPECT_TRUE(Shown(m.NextButton_VX));
  EXPECT_FALSE(Shown(m.RewardedP));
  EXPECT_TRUE(Shown(m.CongratsPopUp));
  // The bus event comes before the reward's own.
  EXPECT_EQ(s.Events(), (std::vector<std::string>{"rewarded_for_unlockbus02", "rewarded_for_unlockVX"}));
}

TEST(Garage, UnlockRewardForAnOwnedBusWritesNothingButStillClosesThePanel) {
  MenuScene s;
  s.Open();
  MainScript_VXus& m = *s.menu;
  // Opened directly, because the first bus is on show and already owned. The reward must still
  // close this panel, though it has nothing to unlock and sends no bus event.
  m.RewardedP.SetActive(true);
  const auto before = s.Store();
  rewards::RewardedVideoAdResult("unlockVX", true);
  EXPECT_EQ(s.Store(), before);
  EXPECT_FALSE(Shown(m.RewardedP));
  EXPECT_TRUE(Shown(m.CongratsPopUp));
  EXPECT_EQ(s.Events(), std::vector<std::string>{"rewarded_for_unlockVX"});
}

// Each reward adds 500: 20 + 500 + 500 = 1020.
TEST(Garage, TwoCoinRewardsAddAThousandAndThePopUpHidesAfterThreeRealSeconds) {
  MenuScene s;
  s.prefs.SetInt("Coins", 20);
  s.Open();
  MainScript_VXus& m = *s.menu;
  m.RewardP_VX.SetActive(true);
  rewards::RewardedVideoAdResult("Coins", true);
  rewards::RewardedVideoAdResult("Coins", true);
  EXPECT_EQ(s.prefs.GetInt("Coins"), 1020);
  EXPECT_EQ(m.Coins->text, "1020");
  EXPECT_FALSE(Shown(m.RewardP_VX));
  EXPECT_TRUE(Shown(m.CongratsPopUp));
  // With game time stopped, a wait counted in game time would not end. The pop-up must still go
  // between 2.9 s and 3.1 s, and the time scale must read 1 again afterwards.
  s.f.engine().SetTimeScale(0);
  s.f.Simulate(2.9);
  EXPECT_TRUE(Shown(m.CongratsPopUp));
  s.f.Simulate(0.2);
  EXPECT_FALSE(Shown(m.CongratsPopUp));
  EXPECT_EQ(s.f.engine().TimeScale(), 1.0);
}

// 2147483600 + 500 would pass the largest 32-bit int by 453, so the total must stop at 2147483647.
TEST(Garage, CoinRewardNearTheLimitDoesNotWrapAround) {
  MenuScene s;
  s.prefs.SetInt("Coins", 2147483600);
  s.Open();
  rewards::RewardedVideoAdResult("Coins", true);
  EXPECT_EQ(s.prefs.GetInt("Coins"), 2147483647);
}

}  // namespace
