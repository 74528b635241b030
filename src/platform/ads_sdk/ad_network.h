#pragma once
// The simulated ad network behind AdsSdk, FullScreenAd and BannerView: the
// real-time clock sampled once per frame, the queue of callbacks waiting to be
// delivered, the seeded fill decisions, the one full-screen ad on screen, the
// recorded requests and the step listener. Not part of the game's surface;
// ads and banners reach it through a weak pointer, so a handle that outlives
// the SDK turns inert instead of dangling.
//
// Main thread only. Every callback to the game is delivered from Update, in
// the order it was queued; calls into the SDK only queue. That keeps a game
// handler free to destroy the ad or start a new load from inside a callback.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ads_sdk/ad_types.h"

namespace fs::ads {

class FullScreenAd;
class BannerView;

namespace detail {

class AdNetwork : public std::enable_shared_from_this<AdNetwork> {
 public:
  using RewardCallback = std::function<void(const Reward&)>;
  using LoadCallback = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;

  explicit AdNetwork(NetworkBehaviour behaviour);
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // Samples the clock, lets the pretend viewer act on the shown ad, then
  // delivers every queued callback that is due and was queued before this
  // call began (callbacks queued by a delivered callback wait a frame).
  void Update(double realNowSeconds);
  [[nodiscard]] double Now() const { return m_nowSeconds; }

  // Queues a delivery for the next Update, or for the first Update at least
  // latencySeconds of real time later.
  void Post(std::function<void()> deliver) { PostAfter(0.0, std::move(deliver)); }
  void PostAfter(double latencySeconds, std::function<void()> deliver);

  void SetBehaviour(const NetworkBehaviour& behaviour);
  [[nodiscard]] const NetworkBehaviour& Behaviour() const { return m_behaviour; }
  void SetPlayback(const PlaybackBehaviour& playback) { m_playback = playback; }
  [[nodiscard]] const PlaybackBehaviour& Playback() const { return m_playback; }

  void LoadFullScreen(AdFormat format, std::string unitId, AdRequest request,
                      LoadCallback onLoaded);
  void ShowFullScreen(const std::shared_ptr<FullScreenAd>& ad, RewardCallback onReward);
  // Called by FullScreenAd::Destroy: a destroyed ad leaves the screen silently.
  void Forget(const FullScreenAd* ad);
  bool CloseShown();
  bool EarnShownReward();
  [[nodiscard]] std::optional<ShownAdInfo> Shown() const;

  [[nodiscard]] std::shared_ptr<BannerView> CreateBanner(std::string unitId, AdSize size,
                                                         AdPosition position);
  void LoadBanner(const std::shared_ptr<BannerView>& banner, AdRequest request);
  [[nodiscard]] std::vector<std::shared_ptr<BannerView>> LiveBanners();
  // The same one by one, making no list (the window asks every frame).
  void ForEachLiveBanner(const std::function<void(const BannerView&)>& fn);

  void SetListener(std::function<void(std::string_view)> listener) {
    m_listener = std::move(listener);
  }
  void Report(AdFormat format, std::string_view step);
  void Report(std::string_view formatAndStep);

  [[nodiscard]] const std::vector<RecordedRequest>& Requests() const { return m_requests; }
  void ClearRequests() { m_requests.clear(); }

  void AssertMainThread() const;

 private:
  struct Pending {
    // Empty until the first Update, when the clock's origin becomes known.
    std::optional<double> dueSeconds;
    double latencySeconds = 0.0;
    uint64_t seq = 0;
    std::function<void()> deliver;
  };
  struct ShownSlot {
    std::shared_ptr<FullScreenAd> ad;
    RewardCallback onReward;
    bool rewardEarned = false;
    bool viewerActed = false;
    std::optional<double> openedAtSeconds;
  };

  [[nodiscard]] bool DrawFill();
  void Record(AdFormat format, const std::string& unitId, const AdRequest& request);
  void RunViewer();
  void DeliverDue();

  NetworkBehaviour m_behaviour;
  PlaybackBehaviour m_playback;
  std::mt19937 m_rng;
  double m_nowSeconds = 0.0;
  bool m_clockStarted = false;
  uint64_t m_nextSeq = 0;
  std::vector<Pending> m_pending;
  std::optional<ShownSlot> m_shown;
  std::vector<std::weak_ptr<BannerView>> m_banners;
  std::vector<RecordedRequest> m_requests;
  std::function<void(std::string_view)> m_listener;
  std::thread::id m_mainThread;
};

}  // namespace detail
}  // namespace fs::ads
