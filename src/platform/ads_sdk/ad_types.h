#pragma once
// Plain value types of the stand-in advertising SDK: formats, requests,
// errors, rewards, banner sizes and positions, and the knobs of the simulated
// ad network. No behaviour lives here beyond small conversions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace fs::ads {

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, Banner };

// The lower-case name used as the prefix of every step the SDK reports
// ("interstitial.load", "rewarded_interstitial.closed", "banner.show").
[[nodiscard]] std::string_view FormatName(AdFormat format);

// True for the formats whose Show takes a reward callback.
[[nodiscard]] constexpr bool IsRewardedFormat(AdFormat format) {
  return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
}

enum class MaxAdContentRating { Unspecified, G, PG, T, MA };
enum class TagForChildDirectedTreatment { Unspecified, False, True };
enum class TagForUnderAgeOfConsent { Unspecified, False, True };

// Applies to every later request. The simulated network stores it for
// inspection; it does not change which ads are served.
struct RequestConfiguration {
  MaxAdContentRating maxAdContentRating = MaxAdContentRating::Unspecified;
  TagForChildDirectedTreatment tagForChildDirectedTreatment =
      TagForChildDirectedTreatment::Unspecified;
  TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
  std::vector<std::string> testDeviceIds;
};

// One ad request. A default-constructed request is the "new, empty" request.
struct AdRequest {
  bool nonPersonalized = false;
  std::vector<std::string> keywords;
};

// What the SDK remembers of each load it was asked for, so tests and the trace
// can check the unit id and the non-personalised flag.
struct RecordedRequest {
  AdFormat format = AdFormat::Interstitial;
  std::string unitId;
  AdRequest request;
  double requestedAtSeconds = 0.0;
};

enum class ErrorCode {
  Internal = 0,
  InvalidRequest = 1,
  NetworkError = 2,
  NoFill = 3,
  AdAlreadyUsed = 4,
  AnotherAdShowing = 5,
  ShowFailed = 6,
};

// Load errors and show errors share one shape.
struct AdError {
  ErrorCode code = ErrorCode::Internal;
  std::string message;
};
using LoadError = AdError;

struct Reward {
  std::string type = "Reward";
  double amount = 1.0;
};

// Reported once per impression; the stand-in network pays a fixed amount.
struct AdValue {
  int64_t valueMicros = 0;
  std::string currencyCode = "USD";
};

struct InitStatus {
  bool complete = false;
  std::string description;
};

// A banner size in screen pixels. An adaptive size takes the screen width when
// its width is kFullWidth and picks its own height from the width.
struct AdSize {
  static constexpr int kFullWidth = -1;

  int width = 320;
  int height = 50;
  bool adaptive = false;

  static constexpr AdSize Banner() { return {320, 50, false}; }
  static constexpr AdSize MediumRectangle() { return {300, 250, false}; }
  static constexpr AdSize AnchoredAdaptive(int width) { return {width, 0, true}; }

  // The size drawn on a screen of the given size.
  [[nodiscard]] Vec2 Resolve(Vec2 screenSize) const;
  constexpr bool operator==(const AdSize&) const = default;
};

struct AdPosition {
  enum class Anchor { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center, Custom };

  Anchor anchor = Anchor::Bottom;
  // Top-left corner in screen pixels, used only by Anchor::Custom.
  int x = 0;
  int y = 0;

  static constexpr AdPosition At(Anchor anchor) { return {anchor, 0, 0}; }
  static constexpr AdPosition Custom(int x, int y) { return {Anchor::Custom, x, y}; }
  constexpr bool operator==(const AdPosition&) const = default;
};

// A rectangle in screen pixels, origin top-left, y pointing down.
struct ScreenRect {
  Vec2 origin;
  Vec2 size;
  constexpr bool operator==(const ScreenRect&) const = default;
};

// Where a banner of the given size and position sits on the screen.
[[nodiscard]] ScreenRect PlaceBanner(AdSize size, AdPosition position, Vec2 screenSize);

// How the simulated network answers. Settable at any time; a load uses the
// behaviour in force when it was requested, a show the one in force at Show.
struct NetworkBehaviour {
  // Chance in [0, 1] that a load fills; 1 always fills, 0 never does.
  double fillRate = 1.0;
  double loadLatencySeconds = 0.5;
  double initLatencySeconds = 0.25;
  // Every show of a full-screen ad fails instead of opening.
  bool failShows = false;
  uint32_t seed = 1;
  // What a rewarded ad grants.
  Reward reward;
  AdValue paid{1000, "USD"};
};

// The shorthand the headless runner and the developer options switch between.
enum class NetworkMode { Fill, NoFill, FailShow };

// "fill", "nofill" or "fail-show"; nothing for anything else.
[[nodiscard]] std::optional<NetworkMode> ParseNetworkMode(std::string_view text);

// The behaviour with fill rate and show failures set for the mode; latency,
// seed and reward are kept.
[[nodiscard]] NetworkBehaviour WithMode(NetworkBehaviour behaviour, NetworkMode mode);

// How the pretend viewer treats a shown full-screen ad. With autoPlay on, once
// an ad has been on screen for autoPlaySeconds of real time it earns its reward
// (rewarded kinds, unless already earned) and, with autoClose, closes. Without
// autoPlay the ad stays until CloseShownAd or EarnShownAdReward.
struct PlaybackBehaviour {
  bool autoPlay = true;
  double autoPlaySeconds = 5.0;
  bool autoClose = true;
};

// What is on screen as a full-screen ad, for the placeholder and the trace.
struct ShownAdInfo {
  AdFormat format = AdFormat::Interstitial;
  std::string unitId;
  bool rewardEarned = false;
  // Real time of the frame the ad opened in; empty until the opened event is
  // delivered.
  std::optional<double> openedAtSeconds;
};

// A banner on screen, for the placeholder rectangle.
struct BannerPlacement {
  std::string unitId;
  ScreenRect rect;
};

}  // namespace fs::ads
