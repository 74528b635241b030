#include "crosspromo/cp_banner_ad.h"

#include <algorithm>
#include <optional>

#include "crosspromo/catalogue_filter.h"
#include "crosspromo/cp_manager.h"
#include "crosspromo/promo_support.h"
#include "platform/engine/engine.h"
#include "platform/net/http_service.h"

std::shared_ptr<CPBannerAd::TakenLists> CPBannerAd::ListsOfCurrentEngine() {
  if (!fs::Engine::HasCurrent()) {
    // Only reached with no engine at all; nothing can show then anyway.
    static auto orphan = std::make_shared<TakenLists>();
    return orphan;
  }
  fs::Engine& engine = fs::Engine::Current();
  auto lists = engine.GetInstance<TakenLists>();
  if (!lists) {
    lists = std::make_shared<TakenLists>();
    engine.SetInstance(lists);
  }
  return lists;
}

std::vector<int32_t>& CPBannerAd::bannerIconAdsCurrentlyShowing() { return ListsOfCurrentEngine()->icon; }
std::vector<int32_t>& CPBannerAd::bannerRectAdsCurrentlyShowing() { return ListsOfCurrentEngine()->rect; }

std::vector<int32_t>& CPBannerAd::MyList() {
  if (!m_lists) m_lists = ListsOfCurrentEngine();
  return bannerAdType == BannerAdType::Rect ? m_lists->rect : m_lists->icon;
}

int32_t& CPBannerAd::MySelection() {
  return bannerAdType == BannerAdType::Rect ? bannerRectAdSelectedToShow : bannerIconAdSelectedToShow;
}

void CPBannerAd::Start() {
  m_lists = ListsOfCurrentEngine();
  fs::Button* button = MyAdBtn.Get();
  if (!button) return;
  fs::Image* image = button->Object().GetComponent<fs::Image>();
  if (!image) return;
  AdImage = image;
  AdBtnObj = button->Object();
  AdBtnObj.SetActive(false);
  if (crosspromo::AdsRemoved()) {
    AdBtnObj.Destroy();
    Object().Destroy();
    return;
  }
  if (bannerAdType == BannerAdType::Rect) {
    StartSequence(CheckForBannerRectAdCo());
  } else {
    StartSequence(CheckForBannerIconAdCo());
  }
}

fs::Sequence CPBannerAd::CheckForBannerIconAdCo() { return CheckForSectionCo(BannerAdType::Icon); }
fs::Sequence CPBannerAd::CheckForBannerRectAdCo() { return CheckForSectionCo(BannerAdType::Rect); }

fs::Sequence CPBannerAd::CheckForSectionCo(BannerAdType type) {
  // Asking now makes the manager, whose fetch then starts 3 s later.
  CPManager::Instance();
  const bool rect = type == BannerAdType::Rect;
  co_await fs::WaitUntil([rect] {
    CPManager* m = CPManager::Instance();
    return rect ? m->BannerRectAdsNodeStatus() : m->BannerIconAdsNodeStatus();
  });
  CPManager* manager = CPManager::Instance();
  const pugi::xml_node section = rect ? manager->GetBannerRectAdsParentNode() : manager->GetBannerIconAdsParentNode();
  const int count = crosspromo::EntryCount(section);
  std::vector<int32_t>& taken = MyList();
  std::vector<int32_t> candidates;
  for (int32_t i = 0; i < count; ++i) {
    if (std::find(taken.begin(), taken.end(), i) == taken.end()) candidates.push_back(i);
  }
  if (candidates.empty()) co_return;
  const int32_t chosen = candidates[size_t(GetEngine().GetRandom().Range(0, int(candidates.size())))];
  MySelection() = chosen;
  taken.push_back(chosen);
  m_holdsEntry = true;
  SetupAd(crosspromo::EntryAt(section, chosen));
}

void CPBannerAd::SetupAd(pugi::xml_node currentAdShowingNode) {
  AdStoreLink = crosspromo::EntryField(currentAdShowingNode, "storelink");
  StartSequence(DownloadBannerAdImageCo(crosspromo::EntryField(currentAdShowingNode, "imagelink")));
}

fs::Sequence CPBannerAd::DownloadBannerAdImageCo(std::string adimagelink) {
  fs::HttpService* http = GetEngine().Service<fs::HttpService>();
  if (!http) {
    RemoveBannerFromList();
    co_return;
  }
  const fs::HttpOptions options = CPManager::Instance()->settings.imageRequest;
  auto result = std::make_shared<std::optional<fs::HttpImageResult>>();
  m_imageRequest = http->GetImage(std::move(adimagelink), options,
                                  [result](const fs::HttpImageResult& r) { *result = r; });
  // GCC 12 copies a temporary awaiter inside co_await bit for bit, so a
  // predicate that std::function keeps on the heap would be freed twice:
  // capture one plain pointer (stored inline), or name the wait.
  const auto* arrived = result.get();
  co_await fs::WaitUntil([arrived] { return arrived->has_value(); });
  m_imageRequest = 0;
  fs::SpritePtr sprite;
  if ((*result)->status == fs::HttpStatus::Success) sprite = crosspromo::SpriteFromImage((*result)->image, "CPBanner");
  if (!sprite) {
    // The entry is free for other views; this button stays hidden.
    RemoveBannerFromList();
    co_return;
  }
  AdImage->sprite = std::move(sprite);
  if (!m_listenerAdded) {
    m_listenerAdded = true;
    // The button may outlive the view: a press then reaches nobody.
    std::weak_ptr<fs::Component> weak = weak_from_this();
    MyAdBtn->AddListener([weak] {
      auto self = weak.lock();
      if (self && self->IsAlive()) static_cast<CPBannerAd*>(self.get())->OnAdClick();
    });
  }
  AdBtnObj.SetActive(true);
  IsAdShowing = true;
}

void CPBannerAd::OnAdClick() {
  if (!IsAlive()) return;
  const CPManager* manager = CPManager::Instance();
  crosspromo::OpenStoreLink(GetEngine(), AdStoreLink, manager->settings.storeLinkSchemes);
  AdBtnObj.SetActive(false);
  // Hiding the view runs OnDisable, which frees the entry.
  Object().SetActive(false);
  RemoveBannerFromList();
}

void CPBannerAd::RemoveBannerFromList() {
  if (!m_holdsEntry) return;
  m_holdsEntry = false;
  std::vector<int32_t>& taken = MyList();
  auto it = std::find(taken.begin(), taken.end(), MySelection());
  if (it != taken.end()) taken.erase(it);
}

void CPBannerAd::CancelDownload() {
  if (m_imageRequest != 0 && IsAlive()) {
    if (fs::HttpService* http = GetEngine().Service<fs::HttpService>()) http->Cancel(m_imageRequest);
  }
  m_imageRequest = 0;
}

void CPBannerAd::OnEnable() {
  // Shown again with its button still up (a menu panel came back): take the
  // entry again, or step aside if another view has it by now.
  if (!IsAdShowing || m_holdsEntry || !AdBtnObj.ActiveSelf()) return;
  std::vector<int32_t>& taken = MyList();
  if (std::find(taken.begin(), taken.end(), MySelection()) != taken.end()) {
    AdBtnObj.SetActive(false);
    return;
  }
  taken.push_back(MySelection());
  m_holdsEntry = true;
}

void CPBannerAd::OnDisable() {
  // Hiding ends the view's sequences, so a download in flight would hold its
  // entry for the rest of the run; give it back whether or not it showed.
  CancelDownload();
  RemoveBannerFromList();
}

void CPBannerAd::OnDestroy() {
  CancelDownload();
  RemoveBannerFromList();
}
