/*
 * Answers whether ads are removed, hands permitted links to the application and packs downloaded
 * pixels into sprites, keeping no state of its own but the sprite serial counter.
 */
#include "crosspromo/promo_support.h"

#include <atomic>
#include <memory>

#include "ads/ads_manager.h"
#include "platform/engine/engine.h"
#include "platform/net/url_opener.h"

namespace crosspromo {

bool AdsRemoved() {
  AdsManager* ads = AdsManager::Instance();
  // Having no ads manager counts as ads not removed.
  return ads != nullptr && ads->GetRemoveAdsStatus();
}

bool OpenStoreLink(fs::Engine& engine, std::string_view url, const std::vector<std::string>& extraSchemes) {
  if (!fs::IsOpenableUrl(url, extraSchemes)) return false;
  return engine.GetApplication().OpenURL(url);
}

fs::SpritePtr SpriteFromImage(fs::HttpImage image, std::string name) {
  // Four bytes per pixel: a 2 by 3 image must hold exactly 24 bytes. Widening before multiplying
  // keeps the product out of int range limits.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
    return nullptr;
  }
  // Serials only need to differ between sprites; the renderer caches by them.
  static std::atomic<uint64_t> nextSerial{uint64_t{1} << 40};
  auto sprite = std::make_shared<fs::Sprite>();
  sprite->name = std::move(name);
  sprite->width = image.width;
  sprite->height = image.height;
  sprite->rgba = std::move(image.rgba);
  sprite->serial = nextSerial.fetch_add(1);
  return sprite;
}

}  // namespace crosspromo
