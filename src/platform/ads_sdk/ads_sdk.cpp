/*
 * Forwards the game's calls to one AdNetwork, which holds the clock, the callback queue and the ad
 * on screen. AdsSdk itself keeps only the request configuration and two flags. Callbacks queued by
 * Initialize, Load and the viewer calls wait in the network until Update runs them.
 */
#include "platform/ads_sdk/ads_sdk.h"

#include "platform/ads_sdk/ad_network.h"

namespace fs::ads {

// The network must be owned by a shared_ptr: the ads and banners it creates get their weak pointer
// to it through weak_from_this.
AdsSdk::AdsSdk(AdsSdkSettings settings)
    : m_network(std::make_shared<detail::AdNetwork>(std::move(settings.network))) {
  // Only settings.network was moved from, so the playback part is still intact.
  m_network->SetPlayback(settings.playback);
}

// Pending callbacks die with the network: nothing is delivered after this.
AdsSdk::~AdsSdk() = default;

void AdsSdk::Update(double realNowSeconds) { m_network->Update(realNowSeconds); }

void AdsSdk::SetRequestConfiguration(RequestConfiguration configuration) {
  m_network->AssertMainThread();
  // Replaces the whole configuration; fields left at their defaults overwrite earlier values
  // instead of being merged.
  m_configuration = std::move(configuration);
}

void AdsSdk::Initialize(std::function<void(InitStatus)> onComplete) {
  m_network->AssertMainThread();
  m_network->Report("sdk.initialize");
  // Until the first completion each call waits the full latency, so two early calls both complete.
  const double latency = m_initialized ? 0.0 : m_network->Behaviour().initLatencySeconds;
  m_network->PostAfter(latency, [this, onComplete = std::move(onComplete)] {
    // Set before onComplete, so IsInitialized is already true inside the handler.
    m_initialized = true;
    m_network->Report("sdk.initialized");
    if (onComplete) {
      onComplete(InitStatus{true, "simulated ad network ready"});
    }
  });
}

void AdsSdk::Load(AdFormat format, std::string unitId, AdRequest request, LoadCallback onLoaded) {
  m_network->LoadFullScreen(format, std::move(unitId), std::move(request), std::move(onLoaded));
}

std::shared_ptr<BannerView> AdsSdk::CreateBannerView(std::string unitId, AdSize size,
                                                     AdPosition position) {
  return m_network->CreateBanner(std::move(unitId), size, position);
}

// Overwrites the entries of out from the front and counts them in used. With three old entries and
// two visible banners, the first two are rewritten and the resize drops the third.
void AdsSdk::VisibleBanners(Vec2 screenSize, std::vector<BannerPlacement>& out) const {
  struct Fill {
    std::vector<BannerPlacement>& out;
    Vec2 screenSize;
    size_t used = 0;
  } fill{out, screenSize};
  // One pointer captured: the call fits std::function's own storage.
  m_network->ForEachLiveBanner([f = &fill](const BannerView& banner) {
    if (!banner.IsOnScreen()) return;
    // Grows only once all the old entries have been reused.
    if (f->used == f->out.size()) f->out.emplace_back();
    BannerPlacement& p = f->out[f->used++];
    // Assigning into the existing string lets it keep its capacity from the last frame.
    p.unitId.assign(banner.UnitId());
    p.rect = banner.Rect(f->screenSize);
  });
  out.resize(fill.used);
}

std::vector<BannerPlacement> AdsSdk::VisibleBanners(Vec2 screenSize) const {
  std::vector<BannerPlacement> placements;
  // Although this method is const, LiveBanners still prunes dead entries from the network's list.
  for (const auto& banner : m_network->LiveBanners()) {
    if (banner->IsOnScreen()) {
      placements.push_back({banner->UnitId(), banner->Rect(screenSize)});
    }
  }
  return placements;
}

void AdsSdk::SetNetworkBehaviour(const NetworkBehaviour& behaviour) {
  m_network->SetBehaviour(behaviour);
}

// Refers to the live settings, so a later SetNetworkBehaviour shows through it; copy it to keep
// the old values.
const NetworkBehaviour& AdsSdk::GetNetworkBehaviour() const { return m_network->Behaviour(); }

void AdsSdk::SetPlaybackBehaviour(const PlaybackBehaviour& playback) {
  m_network->SetPlayback(playback);
}

const PlaybackBehaviour& AdsSdk::GetPlaybackBehaviour() const { return m_network->Playback(); }

bool AdsSdk::CloseShownAd() { return m_network->CloseShown(); }

bool AdsSdk::EarnShownAdReward() { return m_network->EarnShownReward(); }

std::optional<ShownAdInfo> AdsSdk::ShownAd() const { return m_network->Shown(); }

void AdsSdk::SetEventListener(std::function<void(std::string_view)> listener) {
  // An empty function turns reporting off.
  m_network->SetListener(std::move(listener));
}

// Refers to the growing list itself: a later load may move its elements and ClearRequests empties
// it, so do not hold on to entries.
const std::vector<RecordedRequest>& AdsSdk::Requests() const { return m_network->Requests(); }

void AdsSdk::ClearRequests() { m_network->ClearRequests(); }

}  // namespace fs::ads
