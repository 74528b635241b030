#pragma once
// Settings of the cross-promotion subsystem. Both front ends' game services
// fill the catalogue addresses from assets/game.json ("CpAdsXmlFileLink")
// and hand the settings to the engine as a service; a CPManager copies them
// in its creation step, so one made on demand by a view is configured too.
// Without the service (fixture scenes) the defaults below hold.

#include <string>
#include <vector>

#include "platform/net/http_types.h"
#include "platform/net/url_opener.h"

struct CrossPromoSettings {
  // Where a fresh manager points before it becomes the instance, and after.
  std::string testCatalogueUrl = "https://farestage.example.org/crosspromo/test.xml";
  std::string productionCatalogueUrl = "https://farestage.example.org/crosspromo/catalogue.xml";
  // Limits of the catalogue fetch (maxTextBytes is the cap that counts) and
  // of every promotion image (maxImageBytes and maxImageSide).
  fs::HttpOptions catalogueRequest = DefaultCatalogueRequest();
  fs::HttpOptions imageRequest = DefaultImageRequest();
  // Store links open when they are https or use one of these schemes.
  std::vector<std::string> storeLinkSchemes = fs::StoreLinkSchemes();

  static fs::HttpOptions DefaultCatalogueRequest() {
    fs::HttpOptions o;
    o.maxTextBytes = size_t{1} << 20;
    return o;
  }
  static fs::HttpOptions DefaultImageRequest() {
    fs::HttpOptions o;
    o.maxImageBytes = size_t{2} << 20;
    o.maxImageSide = 2048;
    return o;
  }
};
