#pragma once
// A loaded full-screen advertisement: an interstitial, a rewarded ad or a
// rewarded interstitial, handed out by AdsSdk::Load. The game holds it through
// a shared_ptr and destroys it when done.
//
// An ad can be shown once. Its events are delivered from AdsSdk::Update on the
// main thread, never from inside Show, Destroy or the user-action calls:
//   Show  -> OnAdFullScreenContentOpened, OnAdImpressionRecorded, OnAdPaid
//            (or OnAdFullScreenContentFailed when it cannot be shown)
//   the viewer earns the reward -> the reward callback given to Show
//   the viewer closes it        -> OnAdFullScreenContentClosed
// After Destroy nothing more is delivered and the handlers are released, so a
// handler may destroy its own ad.

#include <functional>
#include <memory>
#include <string>

#include "platform/ads_sdk/ad_types.h"

namespace fs::ads {

namespace detail {
class AdNetwork;
}

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  using RewardCallback = std::function<void(const Reward&)>;

  // Only the network makes ads.
  class Key {
    friend class detail::AdNetwork;
    Key() = default;
  };
  FullScreenAd(Key, std::weak_ptr<detail::AdNetwork> network, AdFormat format,
               std::string unitId, Reward reward);
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  [[nodiscard]] AdFormat Format() const { return m_format; }
  [[nodiscard]] const std::string& UnitId() const { return m_unitId; }
  // The reward a rewarded kind grants; meaningless for an interstitial.
  [[nodiscard]] const Reward& RewardItem() const { return m_reward; }

  // True while the ad is loaded, not yet shown, not destroyed, and its SDK is
  // still alive.
  [[nodiscard]] bool CanShow() const;

  // Puts the ad on screen. For the rewarded kinds onUserEarnedReward runs
  // when the viewer has earned the reward; an interstitial ignores it.
  void Show(RewardCallback onUserEarnedReward = {});

  // Releases the ad and its handlers; takes it off the screen without a
  // closed event if it is showing. Safe to call more than once.
  void Destroy();
  [[nodiscard]] bool IsDestroyed() const { return m_state == State::Destroyed; }

  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void(const AdValue&)> OnAdPaid;

 private:
  friend class detail::AdNetwork;
  enum class State { Ready, Used, Destroyed };

  std::weak_ptr<detail::AdNetwork> m_network;
  AdFormat m_format;
  std::string m_unitId;
  Reward m_reward;
  State m_state = State::Ready;
};

}  // namespace fs::ads
