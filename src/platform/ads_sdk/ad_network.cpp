/*
 * Turns load, show, close and earn calls into queued closures that Update later runs, so ad and
 * banner handlers are entered from one place. The state change itself happens at call time: the
 * fill is drawn, the screen slot taken or freed, the reward marked as earned. m_shown holds the
 * one full-screen ad from ShowFullScreen until CloseShown or Forget, and RunViewer acts on it once
 * the opened event has stamped its time. Closures that hold an ad or banner keep it alive and
 * check IsDestroyed first, because an earlier handler may have destroyed it.
 */
#include "platform/ads_sdk/ad_network.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "platform/ads_sdk/banner_view.h"
#include "platform/ads_sdk/full_screen_ad.h"

namespace fs::ads::detail {

namespace {

// A manual clock stepping by 1/60 does not add up to whole seconds exactly; a
// deadline counts as reached within this margin.
constexpr double kTimeEpsilon = 1e-9;

// Handlers are copied before they run: a handler that destroys its own ad
// clears the member it was called through.
template <typename Fn, typename... Args>
void Invoke(const Fn& handler, Args&&... args) {
  Fn copy = handler;
  if (copy) {
    copy(std::forward<Args>(args)...);
  }
}

}  // namespace

// The generator is seeded from m_behaviour, which is declared before m_rng and so already built;
// the parameter has been moved from by then.
AdNetwork::AdNetwork(NetworkBehaviour behaviour)
    : m_behaviour(std::move(behaviour)),
      m_rng(m_behaviour.seed),
      m_mainThread(std::this_thread::get_id()) {}

void AdNetwork::AssertMainThread() const {
  assert(std::this_thread::get_id() == m_mainThread &&
         "The ads SDK is main-thread only: call it from the thread that created AdsSdk");
}

void AdNetwork::Update(double realNowSeconds) {
  AssertMainThread();
  if (!m_clockStarted) {
    // Requests made before the first frame count their latency from it.
    m_clockStarted = true;
    // A load with 0.5 s latency requested before a first Update at 12.0 falls due at 12.5.
    for (Pending& pending : m_pending) {
      if (!pending.dueSeconds) {
        pending.dueSeconds = realNowSeconds + pending.latencySeconds;
      }
    }
  }
  // Must be set before the viewer runs: what it posts is stamped with this time, and so counts as
  // due in DeliverDue below.
  m_nowSeconds = realNowSeconds;
  // The viewer acts first so that its earn and close land in this frame.
  RunViewer();
  DeliverDue();
}

void AdNetwork::PostAfter(double latencySeconds, std::function<void()> deliver) {
  Pending pending;
  // A negative latency would give a due time in the past and let the entry overtake ones queued
  // earlier.
  pending.latencySeconds = std::max(0.0, latencySeconds);
  // Before the first Update the due time stays empty, and DeliverDue holds such entries back.
  if (m_clockStarted) {
    pending.dueSeconds = m_nowSeconds + pending.latencySeconds;
  }
  pending.seq = m_nextSeq++;
  pending.deliver = std::move(deliver);
  m_pending.push_back(std::move(pending));
}

void AdNetwork::DeliverDue() {
  // Take the due deliveries out before running any: a callback may queue more
  // (a reload from a closed handler), and those wait for the next frame.
  std::vector<Pending> ready;
  std::vector<Pending> waiting;
  waiting.reserve(m_pending.size());
  for (Pending& pending : m_pending) {
    if (pending.dueSeconds && *pending.dueSeconds <= m_nowSeconds + kTimeEpsilon) {
      ready.push_back(std::move(pending));
    } else {
      waiting.push_back(std::move(pending));
    }
  }
  // Has to precede the callbacks: whatever they post is appended to this new list, not to the one
  // being run.
  m_pending = std::move(waiting);
  // Earliest due time first, whatever the queue order: if one long frame covers both, an entry due
  // at 1.9 runs before one due at 2.0 that was queued earlier. Equal times fall back to seq, since
  // std::sort is not stable; this keeps opened before earned and earned before closed.
  std::sort(ready.begin(), ready.end(), [](const Pending& a, const Pending& b) {
    if (*a.dueSeconds != *b.dueSeconds) return *a.dueSeconds < *b.dueSeconds;
    return a.seq < b.seq;
  });
  for (Pending& pending : ready) {
    pending.deliver();
  }
}

void AdNetwork::SetBehaviour(const NetworkBehaviour& behaviour) {
  // Switching fill modes keeps the random sequence; only a new seed restarts it.
  if (behaviour.seed != m_behaviour.seed) {
    m_rng.seed(behaviour.seed);
  }
  m_behaviour = behaviour;
}

bool AdNetwork::DrawFill() {
  // Always draw, so the sequence of outcomes for a seed does not depend on
  // which loads ran at a fill rate of 0 or 1.
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The draw lies in [0, 1), so the strict comparison passes every time at rate 1 and never at
  // rate 0.
  return unit(m_rng) < m_behaviour.fillRate;
}

void AdNetwork::Record(AdFormat format, const std::string& unitId, const AdRequest& request) {
  m_requests.push_back(RecordedRequest{format, unitId, request, m_nowSeconds});
}

void AdNetwork::Report(AdFormat format, std::string_view step) {
  // Without a listener the step text is not built at all.
  if (!m_listener) {
    return;
  }
  std::string text(FormatName(format));
  text += '.';
  text += step;
  Invoke(m_listener, std::string_view(text));
}

void AdNetwork::Report(std::string_view formatAndStep) {
  Invoke(m_listener, formatAndStep);
}

void AdNetwork::LoadFullScreen(AdFormat format, std::string unitId, AdRequest request,
                               LoadCallback onLoaded) {
  AssertMainThread();
  assert(format != AdFormat::Banner && "Banners load through BannerView::LoadAd");
  // Recorded before the id is checked, so rejected loads show up in Requests too.
  Record(format, unitId, request);
  Report(format, "load");
  // This path returns before DrawFill, so an empty id uses up no random number and later outcomes
  // do not shift.
  if (unitId.empty()) {
    Post([this, format, onLoaded = std::move(onLoaded)] {
      Report(format, "failed");
      Invoke(onLoaded, nullptr, AdError{ErrorCode::InvalidRequest, "Empty ad unit id"});
    });
    return;
  }
  // Drawn at request time, so outcomes follow the order of requests even when latencies make
  // deliveries overtake each other.
  const bool fill = DrawFill();
  PostAfter(m_behaviour.loadLatencySeconds, [this, format, fill, unitId = std::move(unitId),
                                             onLoaded = std::move(onLoaded)] {
    if (!fill) {
      Report(format, "failed");
      Invoke(onLoaded, nullptr, AdError{ErrorCode::NoFill, "No ad to show"});
      return;
    }
    auto ad = std::make_shared<FullScreenAd>(FullScreenAd::Key{}, weak_from_this(), format,
                                             unitId, m_behaviour.reward);
    Report(format, "loaded");
    // The handler gets the only reference: the network holds none until the ad is shown, so an ad
    // the handler does not store is released.
    Invoke(onLoaded, std::move(ad), std::nullopt);
  });
}

void AdNetwork::ShowFullScreen(const std::shared_ptr<FullScreenAd>& ad, RewardCallback onReward) {
  AssertMainThread();
  const AdFormat format = ad->Format();
  Report(format, "show");

  // The order of the checks decides which error is reported. Only the forced failure uses the ad
  // up; when another ad is on screen, this one is left Ready here and can be shown later.
  std::optional<AdError> error;
  if (ad->m_state != FullScreenAd::State::Ready) {
    error = AdError{ErrorCode::AdAlreadyUsed, "The ad has already been shown"};
  } else if (m_shown) {
    error = AdError{ErrorCode::AnotherAdShowing, "Another ad is on screen"};
  } else if (m_behaviour.failShows) {
    ad->m_state = FullScreenAd::State::Used;
    error = AdError{ErrorCode::ShowFailed, "The ad failed to show"};
  }
  if (error) {
    Post([this, ad, error = std::move(*error)] {
      if (ad->IsDestroyed()) return;
      Report(ad->Format(), "showfailed");
      Invoke(ad->OnAdFullScreenContentFailed, error);
    });
    return;
  }

  // Marked at the call rather than on opening, so a second show in the same frame fails with
  // AdAlreadyUsed.
  ad->m_state = FullScreenAd::State::Used;
  ShownSlot slot;
  slot.ad = ad;
  if (IsRewardedFormat(format)) {
    slot.onReward = std::move(onReward);
  }
  // The slot is taken at once, before the opened event, so a different ad shown in the same frame
  // gets AnotherAdShowing.
  m_shown = std::move(slot);
  Post([this, ad] {
    if (ad->IsDestroyed()) return;
    // The ad may have been closed between the show and this delivery, and another may hold the
    // slot by now; only the ad's own slot is stamped.
    if (m_shown && m_shown->ad == ad) {
      m_shown->openedAtSeconds = m_nowSeconds;
    }
    Report(ad->Format(), "opened");
    Invoke(ad->OnAdFullScreenContentOpened);
    // Each handler may destroy the ad, so the check is repeated before every further event.
    if (ad->IsDestroyed()) return;
    Invoke(ad->OnAdImpressionRecorded);
    if (ad->IsDestroyed()) return;
    Invoke(ad->OnAdPaid, m_behaviour.paid);
  });
}

void AdNetwork::Forget(const FullScreenAd* ad) {
  // Destroying an ad that is not the one on screen leaves the slot alone.
  if (m_shown && m_shown->ad.get() == ad) {
    m_shown.reset();
  }
}

bool AdNetwork::CloseShown() {
  AssertMainThread();
  if (!m_shown) {
    return false;
  }
  std::shared_ptr<FullScreenAd> ad = std::move(m_shown->ad);
  // Freed now, not when closed is delivered, so another ad can be shown straight away; its opened
  // event queues behind this closed event.
  m_shown.reset();
  Post([this, ad] {
    if (ad->IsDestroyed()) return;
    Report(ad->Format(), "closed");
    Invoke(ad->OnAdFullScreenContentClosed);
  });
  return true;
}

bool AdNetwork::EarnShownReward() {
  AssertMainThread();
  if (!m_shown || !IsRewardedFormat(m_shown->ad->Format()) || m_shown->rewardEarned) {
    return false;
  }
  // Set at the call, so two calls before the next Update queue a single grant.
  m_shown->rewardEarned = true;
  // The ad and callback are copied out of the slot because a CloseShown right after this call
  // empties it before delivery.
  Post([this, ad = m_shown->ad, onReward = m_shown->onReward] {
    if (ad->IsDestroyed()) return;
    Report(ad->Format(), "earned");
    Invoke(onReward, ad->RewardItem());
  });
  return true;
}

std::optional<ShownAdInfo> AdNetwork::Shown() const {
  if (!m_shown) {
    return std::nullopt;
  }
  return ShownAdInfo{m_shown->ad->Format(), m_shown->ad->UnitId(), m_shown->rewardEarned,
                     m_shown->openedAtSeconds};
}

void AdNetwork::RunViewer() {
  // The viewing time runs from the opened event, so nothing happens until that has been delivered.
  if (!m_shown || !m_playback.autoPlay || !m_shown->openedAtSeconds) {
    return;
  }
  // An ad opened at 10.0 with 5 s of play is acted on in the first frame at or after 15.0.
  if (m_nowSeconds + kTimeEpsilon < *m_shown->openedAtSeconds + m_playback.autoPlaySeconds) {
    return;
  }
  // A reward the viewer already earned is not granted twice.
  EarnShownReward();
  // Closing comes last because it empties the slot the reward is read from. With autoClose off
  // this method gets here every frame, and rewardEarned makes the repeated earn do nothing.
  if (m_playback.autoClose) {
    CloseShown();
  }
}

std::shared_ptr<BannerView> AdNetwork::CreateBanner(std::string unitId, AdSize size,
                                                    AdPosition position) {
  AssertMainThread();
  auto banner = std::make_shared<BannerView>(BannerView::Key{}, weak_from_this(),
                                             std::move(unitId), size, position);
  // The list holds weak pointers and the caller owns the view; dropping expired entries here keeps
  // the list from growing with each new banner.
  std::erase_if(m_banners, [](const std::weak_ptr<BannerView>& b) { return b.expired(); });
  m_banners.push_back(banner);
  return banner;
}

void AdNetwork::LoadBanner(const std::shared_ptr<BannerView>& banner, AdRequest request) {
  AssertMainThread();
  Record(AdFormat::Banner, banner->UnitId(), request);
  Report(AdFormat::Banner, "load");
  if (banner->UnitId().empty()) {
    Post([this, banner] {
      if (banner->IsDestroyed()) return;
      Report(AdFormat::Banner, "failed");
      Invoke(banner->OnBannerAdLoadFailed, AdError{ErrorCode::InvalidRequest, "Empty ad unit id"});
    });
    return;
  }
  // Banners draw from the same random sequence as full-screen loads, so adding a banner load
  // shifts later outcomes for a seed.
  const bool fill = DrawFill();
  PostAfter(m_behaviour.loadLatencySeconds, [this, banner, fill] {
    if (banner->IsDestroyed()) return;
    if (!fill) {
      Report(AdFormat::Banner, "failed");
      Invoke(banner->OnBannerAdLoadFailed, AdError{ErrorCode::NoFill, "No ad to show"});
      return;
    }
    // Set before the handler runs, so the handler meets a loaded banner; the failure paths leave
    // the flag as it was.
    banner->m_loaded = true;
    Report(AdFormat::Banner, "loaded");
    Invoke(banner->OnBannerAdLoaded);
  });
}

void AdNetwork::ForEachLiveBanner(const std::function<void(const BannerView&)>& fn) {
  // Visits and prunes in one pass. fn runs inside erase_if, so it must not call CreateBanner or
  // LiveBanners, which change the same list.
  std::erase_if(m_banners, [&fn](const std::weak_ptr<BannerView>& weak) {
    auto banner = weak.lock();
    if (!banner || banner->IsDestroyed()) return true;
    fn(*banner);
    return false;
  });
}

// Returns owning pointers, so the banners outlive the pass and the caller may create or destroy
// banners while walking the result.
std::vector<std::shared_ptr<BannerView>> AdNetwork::LiveBanners() {
  std::vector<std::shared_ptr<BannerView>> live;
  std::erase_if(m_banners, [&live](const std::weak_ptr<BannerView>& weak) {
    auto banner = weak.lock();
    if (!banner || banner->IsDestroyed()) return true;
    live.push_back(std::move(banner));
    return false;
  });
  return live;
}

}  // namespace fs::ads::detail
