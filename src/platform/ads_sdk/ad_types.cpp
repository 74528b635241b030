/*
 * Stateless conversions between ad settings and what the SDK works with: step name prefixes,
 * screen rectangles and network behaviour. PlaceBanner resolves the size first, because its right,
 * bottom and centre offsets depend on the final extent. A mode word goes through ParseNetworkMode,
 * and the resulting mode through WithMode.
 */
#include "platform/ads_sdk/ad_types.h"

#include <algorithm>
#include <cmath>

namespace fs::ads {

std::string_view FormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::RewardedInterstitial: return "rewarded_interstitial";
    case AdFormat::Banner: return "banner";
  }
  // Reached only by a value outside the enum; leaving out a default case lets compilers warn when
  // a new format is not handled.
  return "unknown";
}

// Fixed sizes ignore the screen. For adaptive ones the stored height is unused: a width of 320
// gives 50, 400 gives 62.5 rounded to 63, and 1080 gives 168.75 cut to 90.
Vec2 AdSize::Resolve(Vec2 screenSize) const {
  if (!adaptive) {
    return {static_cast<float>(width), static_cast<float>(height)};
  }
  const float w = width == kFullWidth ? screenSize.x : static_cast<float>(width);
  // Anchored adaptive banners keep roughly the standard banner's aspect, but
  // never shrink below the standard height nor grow past a leaderboard's.
  const float h = std::clamp(std::round(w * 50.0f / 320.0f), 50.0f, 90.0f);
  // A negative width other than kFullWidth becomes 0.
  return {std::max(w, 0.0f), h};
}

ScreenRect PlaceBanner(AdSize size, AdPosition position, Vec2 screenSize) {
  const Vec2 extent = size.Resolve(screenSize);
  const float left = 0.0f;
  // On a 1080 wide screen a 320 wide banner starts at 380. One wider than the screen gets a
  // negative offset and overhangs both sides equally.
  const float centreX = (screenSize.x - extent.x) * 0.5f;
  const float right = screenSize.x - extent.x;
  const float top = 0.0f;
  const float centreY = (screenSize.y - extent.y) * 0.5f;
  const float bottom = screenSize.y - extent.y;

  Vec2 origin;
  using Anchor = AdPosition::Anchor;
  switch (position.anchor) {
    case Anchor::Top: origin = {centreX, top}; break;
    case Anchor::Bottom: origin = {centreX, bottom}; break;
    case Anchor::TopLeft: origin = {left, top}; break;
    case Anchor::TopRight: origin = {right, top}; break;
    case Anchor::BottomLeft: origin = {left, bottom}; break;
    case Anchor::BottomRight: origin = {right, bottom}; break;
    case Anchor::Center: origin = {centreX, centreY}; break;
    case Anchor::Custom:
      // Taken as given, with no clamping, so a custom position can lie partly or wholly off
      // screen.
      origin = {static_cast<float>(position.x), static_cast<float>(position.y)};
      break;
  }
  return {origin, extent};
}

std::optional<NetworkMode> ParseNetworkMode(std::string_view text) {
  if (text == "fill") return NetworkMode::Fill;
  if (text == "nofill") return NetworkMode::NoFill;
  if (text == "fail-show") return NetworkMode::FailShow;
  return std::nullopt;
}

NetworkBehaviour WithMode(NetworkBehaviour behaviour, NetworkMode mode) {
  // Each case sets both fields, so nothing of an earlier mode lingers. FailShow needs a fill rate
  // of 1, since only a loaded ad can reach the failing show.
  switch (mode) {
    case NetworkMode::Fill:
      behaviour.fillRate = 1.0;
      behaviour.failShows = false;
      break;
    case NetworkMode::NoFill:
      behaviour.fillRate = 0.0;
      behaviour.failShows = false;
      break;
    case NetworkMode::FailShow:
      behaviour.fillRate = 1.0;
      behaviour.failShows = true;
      break;
  }
  return behaviour;
}

}  // namespace fs::ads
