#pragma once
// The settings of assets/game.json: buses of the garage, advertising units and
// banner slots, cross-promotion catalogue addresses, the privacy-policy page,
// the store page and the application identifier, and a few scene settings
// shared by every level.

#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace scenes {

// A bus of the garage and of the level scene, in their common order.
struct BusSettings {
  std::string name;  // Bus1..Bus6: the display object's name in the unlock key
  int price = 0;     // VehiclesPrices_VX
  float speedBar = 0;   // SpeedFillBarValues_VX, 0..1
  float torqueBar = 0;  // TorqueFillBarValues_VX, 0..1
  float brakesBar = 0;  // BrakesFillBarValues_VX, 0..1
  bool sixWheels = false;
  fs::Color color;
};

// Values as the banner slots number them.
enum class BannerPosition {
  TopCentre = 0, TopRight = 1, TopLeft = 2, BottomCentre = 3, BottomRight = 4, BottomLeft = 5, ScreenCentre = 6
};
enum class BannerSize {
  Standard_320x50 = 0, Large_320x100 = 1, MediumRectangle_300x250 = 2, Adaptive_AutoWidthHeight = 3
};

struct BannerSlot {
  std::string unitId;  // BannerAdId
  BannerPosition position = BannerPosition::TopCentre;
  BannerSize size = BannerSize::Standard_320x50;
};

inline constexpr int kBusCount = 6;
inline constexpr int kMinBannerSlots = 3;

struct GameSettings {
  std::string applicationIdentifier;
  std::string privacyPolicyLink;
  // Ends in "id=": the application identifier follows it directly.
  std::string storePagePrefix;
  std::string catalogueTestLink;
  std::string catalogueProductionLink;
  std::string interstitialAdId;
  std::string rewardedAdId;
  std::string rewardedInterstitialAdId;
  std::vector<BannerSlot> bannerSlots;
  std::vector<BusSettings> buses;  // Bus1 is owned from the start
  float instructionTextSpeedSeconds = 0;  // T_InstructionTextSpeed
  float movingSpeed = 0;                  // MovingSpeed of the self-drive
  fs::Color endSkyColour;                 // skycolr

  std::string StorePageUrl() const { return storePagePrefix + applicationIdentifier; }
};

}  // namespace scenes
