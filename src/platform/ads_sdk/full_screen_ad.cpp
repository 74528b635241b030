/*
 * Passes show requests to the network and tears the ad down on Destroy. Show turns away only a
 * destroyed ad or one whose network is gone; an ad already used still reaches ShowFullScreen.
 */
#include "platform/ads_sdk/full_screen_ad.h"

#include "platform/ads_sdk/ad_network.h"

namespace fs::ads {

FullScreenAd::FullScreenAd(Key, std::weak_ptr<detail::AdNetwork> network, AdFormat format,
                           std::string unitId, Reward reward)
    : m_network(std::move(network)),
      m_format(format),
      m_unitId(std::move(unitId)),
      m_reward(std::move(reward)) {}

bool FullScreenAd::CanShow() const {
  return m_state == State::Ready && !m_network.expired();
}

void FullScreenAd::Show(RewardCallback onUserEarnedReward) {
  auto network = m_network.lock();
  if (!network || m_state == State::Destroyed) {
    return;
  }
  network->ShowFullScreen(shared_from_this(), std::move(onUserEarnedReward));
}

void FullScreenAd::Destroy() {
  if (m_state == State::Destroyed) {
    return;
  }
  // Set before Forget, so the network already finds the ad destroyed and a nested Destroy returns
  // at once. A used ad takes this path too.
  m_state = State::Destroyed;
  if (auto network = m_network.lock()) {
    network->Forget(this);
  }
  // Releasing the handlers breaks any cycle a handler holding the ad would make.
  OnAdFullScreenContentOpened = nullptr;
  OnAdFullScreenContentClosed = nullptr;
  OnAdFullScreenContentFailed = nullptr;
  OnAdImpressionRecorded = nullptr;
  OnAdPaid = nullptr;
}

}  // namespace fs::ads
