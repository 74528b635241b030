#pragma once
// CPManager: the one persistent keeper of the cross-promotion catalogue.
// Made on demand by the first view that asks for Instance (or placed in a
// scene); lives for the run. Three seconds of game time after its first
// frame it fetches the catalogue once, unless ads are removed, through the
// engine's fs::HttpService, filters each section in place (see
// catalogue_filter.h) and, when the interstitial section has an entry,
// picks one at random and downloads its image. There is no retry: a failed
// fetch leaves every section not ready for the rest of the run, and nothing
// is shown or logged for the player.
//
// Requests complete inside the HTTP service's Poll on the main thread; the
// sequences waiting for them resume once per frame. The document stays owned
// by the manager: nodes handed out are valid while it lives, so a caller
// reads them within the frame it asked.

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "crosspromo/cross_promo_settings.h"
#include "platform/engine/component.h"
#include "platform/engine/ui_components.h"
#include "platform/net/http_types.h"

class CPManager : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "CPManager"; }

  // The live manager, made on demand on a new persistent object named
  // "CPManager" (its creation step runs at once).
  static CPManager* Instance();

  std::string CpAdsXmlFileLink = CrossPromoSettings{}.testCatalogueUrl;
  // The catalogue, filtered in place; null until the fetch starts.
  std::shared_ptr<pugi::xml_document> CpAdsXml;
  bool IsBannerIconAdsNodeReady = false;
  bool IsBannerRectAdsNodeReady = false;
  bool IsInterstitialAdsNodeReady = false;
  bool IsInterstitialAdReadyToDisplay = false;
  // The chosen interstitial entry's image (a sprite is our texture) and link.
  fs::SpritePtr InterstitialAdTexture;
  std::string InterstitialAdStoreLink;

  // Copied from the engine's CrossPromoSettings service in Awake; may be
  // changed before the fetch starts.
  CrossPromoSettings settings;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  [[nodiscard]] bool BannerIconAdsNodeStatus() const { return IsBannerIconAdsNodeReady; }
  [[nodiscard]] pugi::xml_node GetBannerIconAdsParentNode() const;
  [[nodiscard]] bool BannerRectAdsNodeStatus() const { return IsBannerRectAdsNodeReady; }
  [[nodiscard]] pugi::xml_node GetBannerRectAdsParentNode() const;

  // Chooses an interstitial entry uniformly at random and downloads its
  // image; IsInterstitialAdReady turns true when that image has arrived.
  // A newer call supersedes a download still running.
  void LoadInterstitialAd();
  [[nodiscard]] bool IsInterstitialAdReady() const { return IsInterstitialAdReadyToDisplay; }
  [[nodiscard]] fs::SpritePtr GetInterstitialAdImage() const { return InterstitialAdTexture; }
  [[nodiscard]] std::string GetInterstitialAdStoreLink() const { return InterstitialAdStoreLink; }

 private:
  void AutoInitializeCrossPromotion();
  fs::Sequence LoadCpAdsXmlCo();
  fs::Sequence DownloadInterstitialAdImageCo(std::string imagelink);
  // adnodename names the section for readers of the code; it does not
  // change the result.
  bool FilterAndSetupAdNode(std::string adnodename, pugi::xml_node adnodetemp);
  [[nodiscard]] pugi::xml_node Section(const char* name) const;
  void CancelRequest(fs::RequestId& id);

  bool m_isInstance = false;
  fs::RequestId m_catalogueRequest = 0;
  fs::RequestId m_imageRequest = 0;
  // Counts LoadInterstitialAd calls, so an older download cannot mark the
  // interstitial ready with a picture that is not the chosen entry's.
  uint64_t m_interstitialGeneration = 0;
};
