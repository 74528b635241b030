/*
 * Keeps a banner's visible and destroyed flags and passes its loads and reports on to the network.
 * The network is held weakly and locked for each call, so once it is gone Show and Hide still
 * change the flag but report nothing.
 */
#include "platform/ads_sdk/banner_view.h"

#include "platform/ads_sdk/ad_network.h"

namespace fs::ads {

BannerView::BannerView(Key, std::weak_ptr<detail::AdNetwork> network, std::string unitId,
                       AdSize size, AdPosition position)
    : m_network(std::move(network)),
      m_unitId(std::move(unitId)),
      m_size(size),
      m_position(position) {}

void BannerView::LoadAd(AdRequest request) {
  if (m_destroyed) {
    return;
  }
  if (auto network = m_network.lock()) {
    // shared_from_this needs a shared_ptr to own the view already; the call hands the network a
    // shared_ptr of its own.
    network->LoadBanner(shared_from_this(), std::move(request));
  }
}

void BannerView::Show() {
  if (m_destroyed) {
    return;
  }
  m_visible = true;
  if (auto network = m_network.lock()) {
    network->Report(AdFormat::Banner, "show");
  }
}

void BannerView::Hide() {
  if (m_destroyed) {
    return;
  }
  m_visible = false;
  if (auto network = m_network.lock()) {
    network->Report(AdFormat::Banner, "hide");
  }
}

void BannerView::Destroy() {
  if (m_destroyed) {
    return;
  }
  m_destroyed = true;
  m_visible = false;
  OnBannerAdLoaded = nullptr;
  OnBannerAdLoadFailed = nullptr;
  if (auto network = m_network.lock()) {
    network->Report(AdFormat::Banner, "destroy");
  }
}

}  // namespace fs::ads
