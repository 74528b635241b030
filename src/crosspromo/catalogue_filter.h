#pragma once
// The cross-promotion catalogue as a pugixml document: parsing the fetched
// text, and the filter that drops unusable entries and this app's own entry
// from a section, in place.
//
// A catalogue is a root element of any name whose children may include the
// sections "bannericonads", "bannerrectads" and "interstitialads" (the first
// child element of each name counts). A section holds "ad" entries, each with
// the child elements "imagelink", "storelink" and "identifier" in any order;
// their text is used exactly as written, without trimming. After filtering a
// section holds only usable entries, addressed by position from 0.
//
// The text comes from outside: parsing expands no entities beyond the five
// predefined ones and refuses a document type altogether, and anything that
// is not one well-formed document element; every walk and removal after it
// is iterative, so deep nesting cannot exhaust the stack.

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/net/url_opener.h"

namespace crosspromo {

inline constexpr const char* kIconSection = "bannericonads";
inline constexpr const char* kRectSection = "bannerrectads";
inline constexpr const char* kInterstitialSection = "interstitialads";

enum class CatalogueParse {
  Ok,
  // Not well-formed XML, not exactly one document element, or a document type.
  Malformed,
  // Well-formed, but the root holds no child node at all.
  EmptyRoot,
};

// Replaces doc's contents with the parsed text. On any result but Ok the
// document is left empty.
[[nodiscard]] CatalogueParse ParseCatalogue(std::string_view text, pugi::xml_document& doc);

// The concatenated character data under node (its text content), in
// document order, without trimming; "" for an empty node.
[[nodiscard]] std::string TextContent(pugi::xml_node node);

// The text content of entry's first child element called name ("" if none).
[[nodiscard]] std::string EntryField(pugi::xml_node entry, const char* name);

// Filters one section in place and says whether a usable entry is left.
// A child is dropped when it is not an element called "ad", has no child
// nodes, or lacks any of "imagelink", "storelink" and "identifier"; when its
// image link is not one the client fetches (fs::IsFetchableUrl) or its store
// link is not one the openers open (fs::IsOpenableUrl with storeLinkSchemes),
// since such an entry could only show nothing or a button that does nothing;
// then an entry whose identifier is not empty and equals ownIdentifier
// exactly (case-sensitive, no trimming) is dropped too.
bool FilterSection(pugi::xml_node section, std::string_view ownIdentifier,
                   const std::vector<std::string>& storeLinkSchemes = fs::StoreLinkSchemes());

// The number of child nodes of section, and the one at index (empty handle
// when out of range).
[[nodiscard]] int EntryCount(pugi::xml_node section);
[[nodiscard]] pugi::xml_node EntryAt(pugi::xml_node section, int index);

struct SectionReadiness {
  bool icon = false;
  bool rect = false;
  bool interstitial = false;
};

// Parses and filters a whole catalogue the way the manager does after its
// fetch: a section missing from the root stays not ready.
[[nodiscard]] SectionReadiness LoadCatalogue(std::string_view text, std::string_view ownIdentifier,
                                             pugi::xml_document& doc,
                                             const std::vector<std::string>& storeLinkSchemes = fs::StoreLinkSchemes());

}  // namespace crosspromo
