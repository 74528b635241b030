#pragma once
// Stand-in for a mobile advertising SDK, served by a simulated ad network.
//
// Implements: request configuration, initialisation with a completion,
// loading interstitials, rewarded ads and rewarded interstitials for a unit id
// with an AdRequest, showing each once (with a reward callback for the
// rewarded kinds), banner views with size and position, a pretend viewer that
// closes or earns the shown ad (by call, or on its own after a few seconds of
// real time), a step listener for the trace, and a record of every request.
// Does not implement: real ad serving, mediation, consent forms, ad expiry,
// banner refresh, clicks, or anything off the main thread.
//
// Owned by the engine as one of its services. Main thread only. The engine
// calls Update(realNowSeconds) once per frame with the real (unscaled) clock;
// that is the only place callbacks to the game run:
//   Initialize -> onComplete, initLatencySeconds after the request
//   Load       -> onLoaded (ad or error), loadLatencySeconds after the request;
//                 at once (next Update) for an empty unit id
//   FullScreenAd and BannerView events: see their headers.
// The listener is the exception: it hears request steps ("rewarded.load",
// "rewarded.show", "banner.hide") inside the call and outcome steps
// ("rewarded.loaded", "rewarded.earned", "rewarded.closed") as they are
// delivered, so its order is the order the game sees. Do not destroy the SDK
// from inside one of its callbacks.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads_sdk/ad_types.h"
#include "platform/ads_sdk/banner_view.h"
#include "platform/ads_sdk/full_screen_ad.h"

namespace fs::ads {

namespace detail {
class AdNetwork;
}

struct AdsSdkSettings {
  NetworkBehaviour network;
  PlaybackBehaviour playback;
};

class AdsSdk {
 public:
  using LoadCallback =
      std::function<void(std::shared_ptr<FullScreenAd> ad, std::optional<LoadError> error)>;

  explicit AdsSdk(AdsSdkSettings settings = {});
  ~AdsSdk();
  AdsSdk(const AdsSdk&) = delete;
  AdsSdk& operator=(const AdsSdk&) = delete;

  // Once per frame, with the real-time clock.
  void Update(double realNowSeconds);

  // The game asks for its events on the main thread. They always are here;
  // the flag is kept so a test can see that the game asked.
  void SetRaiseAdEventsOnMainThread(bool value) { m_raiseOnMainThread = value; }
  [[nodiscard]] bool RaiseAdEventsOnMainThread() const { return m_raiseOnMainThread; }

  void SetRequestConfiguration(RequestConfiguration configuration);
  [[nodiscard]] const RequestConfiguration& GetRequestConfiguration() const {
    return m_configuration;
  }

  // Completes on a later Update. Calling it again after completion completes
  // again on the next Update.
  void Initialize(std::function<void(InitStatus)> onComplete);
  [[nodiscard]] bool IsInitialized() const { return m_initialized; }

  // Loads a full-screen format (not AdFormat::Banner). Loading before
  // Initialize works, as with the real SDK.
  void Load(AdFormat format, std::string unitId, AdRequest request, LoadCallback onLoaded);

  // A new view, visible and empty; load an ad into it with LoadAd.
  [[nodiscard]] std::shared_ptr<BannerView> CreateBannerView(std::string unitId, AdSize size,
                                                             AdPosition position);
  // Banners that are drawn now (visible, loaded, alive), for the placeholders.
  [[nodiscard]] std::vector<BannerPlacement> VisibleBanners(Vec2 screenSize) const;
  // The same into `out`, reusing its entries (per-frame use).
  void VisibleBanners(Vec2 screenSize, std::vector<BannerPlacement>& out) const;

  void SetNetworkBehaviour(const NetworkBehaviour& behaviour);
  [[nodiscard]] const NetworkBehaviour& GetNetworkBehaviour() const;
  void SetPlaybackBehaviour(const PlaybackBehaviour& playback);
  [[nodiscard]] const PlaybackBehaviour& GetPlaybackBehaviour() const;

  // The viewer's actions on the shown full-screen ad. Close ends it without a
  // reward unless one was earned; Earn grants a rewarded kind's reward once.
  // Both return false when there is nothing to act on. Their callbacks arrive
  // on the next Update, earn before close when both are called.
  bool CloseShownAd();
  bool EarnShownAdReward();
  [[nodiscard]] std::optional<ShownAdInfo> ShownAd() const;

  void SetEventListener(std::function<void(std::string_view formatAndStep)> listener);

  [[nodiscard]] const std::vector<RecordedRequest>& Requests() const;
  void ClearRequests();

 private:
  std::shared_ptr<detail::AdNetwork> m_network;
  RequestConfiguration m_configuration;
  bool m_raiseOnMainThread = false;
  bool m_initialized = false;
};

}  // namespace fs::ads
