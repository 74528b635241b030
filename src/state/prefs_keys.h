#pragma once
// Every key the game keeps in the prefs store, and the mode numbers and level
// counts that the composed keys carry. Integer keys read 0 when absent, text
// keys the empty text; every key is always used with the same kind.

#include <cstdint>
#include <string>
#include <string_view>

namespace fs {
class PrefsStore;
}

namespace prefs {

// Integer keys.
inline constexpr std::string_view kCoins = "Coins";                      // balance, 0 and up
inline constexpr std::string_view kSelectedVehicle = "SelectedVehicle";  // position in the bus list
inline constexpr std::string_view kCurrentModeQZ = "CurrentModeQZ";      // mode number; 0 none chosen
inline constexpr std::string_view kSelectedLevel = "SelectedLevel";      // level number from 1
inline constexpr std::string_view kControl = "Control";                  // 0 buttons, 1 tilt, 2 wheel
inline constexpr std::string_view kSoundOnOrOff = "SoundOnOrOff";        // 0 on, 1 off
inline constexpr std::string_view kQualitySetting = "QualitySetting";    // engine quality level - 1

// Text keys, holding kYes or kNo.
inline constexpr std::string_view kIsPrivacyAccepted = "IsPrivacyAccepted";  // only "Yes" counts
inline constexpr std::string_view kIsAdRemoved = "IsAdRemoved";              // anything but "No" counts
// Added by the game beyond the stored progress: the bus camera's view
// (0 chase, 1 high, 2 cab), as the level's view button last left it.
inline constexpr std::string_view kCameraView = "CameraView";
inline constexpr std::string_view kYes = "Yes";
inline constexpr std::string_view kNo = "No";

// Values of the integer settings.
inline constexpr int32_t kControlButtons = 0;
inline constexpr int32_t kControlTilt = 1;
inline constexpr int32_t kControlWheel = 2;
inline constexpr int32_t kSoundOn = 0;
inline constexpr int32_t kSoundOff = 1;

// The value composed keys hold: owned, unlocked or completed. Nothing writes 0.
inline constexpr int32_t kFlagSet = 1;

// Modes and the number of levels in each, numbered from 1.
inline constexpr int kModeCity = 1;
inline constexpr int kModeParking = 2;
inline constexpr int kModeImpossible = 3;
inline constexpr int kModeCount = 3;
inline constexpr int kCityLevelCount = 15;
inline constexpr int kParkingLevelCount = 26;
inline constexpr int kImpossibleLevelCount = 10;

// Levels in the mode; 0 for a number that is not a mode.
[[nodiscard]] int LevelCountForMode(int mode);

// Composed keys: the parts joined with no separator, the mode in decimal.
// Bus3 -> "Bus3IsLocked"; 1 there means the bus is owned.
[[nodiscard]] std::string BusUnlockKey(std::string_view busObjectName);
// L7 in mode 2 -> "L72IsLock"; 1 there means the level can be played.
[[nodiscard]] std::string LevelUnlockKey(std::string_view levelObjectName, int mode);
// L7 in mode 2 -> "L72IsCompleted".
[[nodiscard]] std::string LevelCompletedKey(std::string_view levelObjectName, int mode);
// An addition of ours beside the keys above: L7 in mode 2 -> "L72BestTime",
// the player's best time on that level's clock in milliseconds (0 or absent:
// not won yet). Only clocked levels (city and parking) keep one.
[[nodiscard]] std::string LevelBestTimeKey(std::string_view levelObjectName, int mode);
// Also ours: L7 in mode 2 -> "L72GhostTime", the clock's time of the best win
// the ghost drives, in milliseconds (0 or absent: no ghost); "GhostOff" 1
// turns the ghost off.
[[nodiscard]] std::string LevelGhostTimeKey(std::string_view levelObjectName, int mode);
inline constexpr std::string_view kGhostOff = "GhostOff";

// Adds amount to "Coins" (read just before the write) and returns the new
// balance, held within the 32-bit range instead of wrapping around.
int32_t AddCoins(fs::PrefsStore& store, int32_t amount);

// Writes "SelectedLevel" + 1 (read just before the write); a stored value at
// the top of the 32-bit range stays there instead of wrapping around.
void AdvanceSelectedLevel(fs::PrefsStore& store);

}  // namespace prefs
