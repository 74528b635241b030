#include "crosspromo/cp_manager.h"

#include <optional>

#include "crosspromo/catalogue_filter.h"
#include "crosspromo/promo_support.h"
#include "platform/engine/engine.h"
#include "platform/net/http_service.h"
#include "state/access_points.h"

namespace {

// Game seconds between the manager's first frame and the catalogue fetch.
constexpr float kAutoInitializeDelaySeconds = 3.0f;

}  // namespace

CPManager* CPManager::Instance() { return shared::PersistentInstance<CPManager>("CPManager"); }

void CPManager::Awake() {
  m_isInstance = shared::ClaimPersistent(*this);
  if (!m_isInstance) return;
  if (const CrossPromoSettings* configured = GetEngine().Service<CrossPromoSettings>()) settings = *configured;
  CpAdsXmlFileLink = settings.productionCatalogueUrl;
}

void CPManager::Start() {
  if (!m_isInstance) return;
  Invoke([this] { AutoInitializeCrossPromotion(); }, kAutoInitializeDelaySeconds);
}

void CPManager::OnDestroy() {
  // A completion after this point would have nobody to tell.
  CancelRequest(m_catalogueRequest);
  CancelRequest(m_imageRequest);
}

void CPManager::CancelRequest(fs::RequestId& id) {
  if (id != 0 && IsAlive()) {
    if (fs::HttpService* http = GetEngine().Service<fs::HttpService>()) http->Cancel(id);
  }
  id = 0;
}

void CPManager::AutoInitializeCrossPromotion() {
  if (crosspromo::AdsRemoved()) return;
  CpAdsXml = std::make_shared<pugi::xml_document>();
  StartSequence(LoadCpAdsXmlCo());
}

pugi::xml_node CPManager::Section(const char* name) const {
  if (!CpAdsXml) return {};
  return CpAdsXml->document_element().child(name);
}

pugi::xml_node CPManager::GetBannerIconAdsParentNode() const { return Section(crosspromo::kIconSection); }
pugi::xml_node CPManager::GetBannerRectAdsParentNode() const { return Section(crosspromo::kRectSection); }

bool CPManager::FilterAndSetupAdNode(std::string /*adnodename*/, pugi::xml_node adnodetemp) {
  return crosspromo::FilterSection(adnodetemp, GetEngine().GetApplication().identifier, settings.storeLinkSchemes);
}

fs::Sequence CPManager::LoadCpAdsXmlCo() {
  fs::HttpService* http = GetEngine().Service<fs::HttpService>();
  // No network service behaves as a network that is down.
  if (!http) co_return;
  // Shared with the callback, which a cancelled or finished sequence may outlive.
  auto result = std::make_shared<std::optional<fs::HttpTextResult>>();
  m_catalogueRequest = http->GetText(CpAdsXmlFileLink, settings.catalogueRequest,
                                     [result](const fs::HttpTextResult& r) { *result = r; });
  // GCC 12 copies a temporary awaiter inside co_await bit for bit, so a
  // predicate that std::function keeps on the heap would be freed twice:
  // capture one plain pointer (stored inline), or name the wait.
  const auto* arrived = result.get();
  co_await fs::WaitUntil([arrived] { return arrived->has_value(); });
  m_catalogueRequest = 0;
  if ((*result)->status != fs::HttpStatus::Success) co_return;
  const crosspromo::CatalogueParse parsed = crosspromo::ParseCatalogue((*result)->text, *CpAdsXml);
  result.reset();
  if (parsed != crosspromo::CatalogueParse::Ok) co_return;

  const pugi::xml_node root = CpAdsXml->document_element();
  if (pugi::xml_node s = root.child(crosspromo::kIconSection)) {
    IsBannerIconAdsNodeReady = FilterAndSetupAdNode(crosspromo::kIconSection, s);
  }
  if (pugi::xml_node s = root.child(crosspromo::kRectSection)) {
    IsBannerRectAdsNodeReady = FilterAndSetupAdNode(crosspromo::kRectSection, s);
  }
  if (pugi::xml_node s = root.child(crosspromo::kInterstitialSection)) {
    IsInterstitialAdsNodeReady = FilterAndSetupAdNode(crosspromo::kInterstitialSection, s);
  }
  if (IsInterstitialAdsNodeReady) LoadInterstitialAd();
}

void CPManager::LoadInterstitialAd() {
  IsInterstitialAdReadyToDisplay = false;
  // A download still running was for an entry no longer chosen.
  ++m_interstitialGeneration;
  CancelRequest(m_imageRequest);
  const pugi::xml_node section = Section(crosspromo::kInterstitialSection);
  const int count = crosspromo::EntryCount(section);
  // Only reachable before the catalogue has an interstitial entry.
  if (!IsInterstitialAdsNodeReady || count == 0 || !IsAlive()) return;
  const pugi::xml_node entry = crosspromo::EntryAt(section, GetEngine().GetRandom().Range(0, count));
  InterstitialAdStoreLink = crosspromo::EntryField(entry, "storelink");
  StartSequence(DownloadInterstitialAdImageCo(crosspromo::EntryField(entry, "imagelink")));
}

fs::Sequence CPManager::DownloadInterstitialAdImageCo(std::string imagelink) {
  const uint64_t generation = m_interstitialGeneration;
  fs::HttpService* http = GetEngine().Service<fs::HttpService>();
  if (!http) co_return;
  auto result = std::make_shared<std::optional<fs::HttpImageResult>>();
  m_imageRequest = http->GetImage(std::move(imagelink), settings.imageRequest,
                                  [result](const fs::HttpImageResult& r) { *result = r; });
  // A superseded download's request is cancelled; stop waiting for it too.
  // Too large to sit inline in std::function, so the wait is named (see
  // LoadCpAdsXmlCo).
  const auto* arrived = result.get();
  fs::WaitUntil wait{[this, arrived, generation] {
    return arrived->has_value() || generation != m_interstitialGeneration;
  }};
  co_await wait;
  if (generation != m_interstitialGeneration) co_return;
  m_imageRequest = 0;
  if ((*result)->status != fs::HttpStatus::Success) co_return;
  InterstitialAdTexture = crosspromo::SpriteFromImage((*result)->image, "CPInterstitial");
  if (InterstitialAdTexture) IsInterstitialAdReadyToDisplay = true;
}
