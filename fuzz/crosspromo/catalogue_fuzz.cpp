// Fuzz target: parse and filter a catalogue as the cross-promotion manager
// does with whatever a server sends, then read every entry the way the views
// do. Built only with clang (-fsanitize=fuzzer).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "crosspromo/catalogue_filter.h"
#include "platform/net/http_types.h"
#include "platform/net/url_opener.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Larger bodies never reach the parser: the fetch stops at 1 MiB.
  if (size > (size_t{1} << 20)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pugi::xml_document doc;
  const crosspromo::SectionReadiness ready = crosspromo::LoadCatalogue(text, "org.farestage.busdriving", doc);
  const pugi::xml_node root = doc.document_element();
  size_t total = 0;
  for (const char* name : {crosspromo::kIconSection, crosspromo::kRectSection, crosspromo::kInterstitialSection}) {
    const pugi::xml_node section = root.child(name);
    const int count = crosspromo::EntryCount(section);
    for (int i = 0; i < count; ++i) {
      const pugi::xml_node entry = crosspromo::EntryAt(section, i);
      // A filtered section holds only complete "ad" entries.
      if (std::string_view(entry.name()) != "ad" || !entry.child("imagelink") || !entry.child("storelink") ||
          !entry.child("identifier")) {
        __builtin_trap();
      }
      // ... whose image the client fetches and whose store page the opener opens.
      const std::string image = crosspromo::EntryField(entry, "imagelink");
      const std::string store = crosspromo::EntryField(entry, "storelink");
      if (!fs::IsFetchableUrl(image) || !fs::IsOpenableUrl(store, fs::StoreLinkSchemes())) __builtin_trap();
      total += image.size() + store.size();
    }
  }
  const bool anyReady = ready.icon || ready.rect || ready.interstitial;
  if (anyReady && !root) __builtin_trap();
  return total == size_t(-1) ? 1 : 0;
}
