#include "crosspromo/catalogue_filter.h"

#include <cstring>

#include "platform/net/http_types.h"

namespace crosspromo {

namespace {

// Removes node and everything under it, leaves first. pugixml frees a
// removed subtree by recursion, so a deeply nested node from outside would
// otherwise take the stack with it; this way each removal frees one leaf.
// Every node is descended into once before it goes: linear in the subtree.
void RemoveSubtree(pugi::xml_node parent, pugi::xml_node node) {
  pugi::xml_node cur = node;
  while (true) {
    while (pugi::xml_node child = cur.first_child()) cur = child;
    if (cur == node) break;
    pugi::xml_node up = cur.parent();
    up.remove_child(cur);
    cur = up;
  }
  parent.remove_child(node);
}

bool IsCharacterData(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool IsUsableEntry(pugi::xml_node node, const std::vector<std::string>& storeLinkSchemes) {
  if (node.type() != pugi::node_element || std::strcmp(node.name(), "ad") != 0) return false;
  if (!node.first_child()) return false;
  if (!node.child("imagelink") || !node.child("storelink") || !node.child("identifier")) return false;
  // Judged on the text exactly as the views will use it, untrimmed.
  return fs::IsFetchableUrl(EntryField(node, "imagelink")) &&
         fs::IsOpenableUrl(EntryField(node, "storelink"), storeLinkSchemes);
}

// The identifier is not empty and equals own exactly. Compared in place in
// the usual case of one run of text, without building a string.
bool IsOwnEntry(pugi::xml_node entry, std::string_view own) {
  const pugi::xml_node field = entry.child("identifier");
  const pugi::xml_node text = field.first_child();
  if (!text) return false;
  if (IsCharacterData(text) && !text.next_sibling() && !text.first_child()) {
    const std::string_view value = text.value();
    return !value.empty() && value == own;
  }
  const std::string identifier = TextContent(field);
  return !identifier.empty() && identifier == own;
}

}  // namespace

CatalogueParse ParseCatalogue(std::string_view text, pugi::xml_document& doc) {
  doc.reset();
  // pugixml never expands an entity of the sender's (only the five
  // predefined ones and character references); the document type is kept
  // as a node only so that a catalogue carrying one can be refused.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
  if (!parsed) {
    doc.reset();
    return CatalogueParse::Malformed;
  }
  // pugixml takes a sequence of top-level elements without complaint; an
  // XML reader would not, and neither do we. A catalogue needs no document
  // type, and one that brings its own entities is refused outright.
  int elements = 0;
  bool doctype = false;
  for (pugi::xml_node top = doc.first_child(); top; top = top.next_sibling()) {
    if (top.type() == pugi::node_element) ++elements;
    if (top.type() == pugi::node_doctype) doctype = true;
  }
  if (elements != 1 || doctype) {
    doc.reset();
    return CatalogueParse::Malformed;
  }
  if (!doc.document_element().first_child()) {
    doc.reset();
    return CatalogueParse::EmptyRoot;
  }
  return CatalogueParse::Ok;
}

std::string TextContent(pugi::xml_node node) {
  std::string out;
  if (!node) return out;
  if (IsCharacterData(node)) return node.value();
  // Iterative pre-order walk under node.
  pugi::xml_node cur = node.first_child();
  while (cur) {
    if (IsCharacterData(cur)) out += cur.value();
    if (pugi::xml_node child = cur.first_child()) {
      cur = child;
      continue;
    }
    while (cur && cur != node && !cur.next_sibling()) cur = cur.parent();
    if (!cur || cur == node) break;
    cur = cur.next_sibling();
  }
  return out;
}

std::string EntryField(pugi::xml_node entry, const char* name) { return TextContent(entry.child(name)); }

bool FilterSection(pugi::xml_node section, std::string_view ownIdentifier,
                   const std::vector<std::string>& storeLinkSchemes) {
  if (!section.first_child()) return false;
  // Unusable nodes first, then this app's own entry: removing both kinds in
  // one walk leaves the same entries in the same order, at half the cost.
  // Each removal hands the position to the next node, so take the sibling first.
  for (pugi::xml_node node = section.first_child(); node;) {
    pugi::xml_node next = node.next_sibling();
    if (!IsUsableEntry(node, storeLinkSchemes) || IsOwnEntry(node, ownIdentifier)) RemoveSubtree(section, node);
    node = next;
  }
  return static_cast<bool>(section.first_child());
}

int EntryCount(pugi::xml_node section) {
  int count = 0;
  for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) ++count;
  return count;
}

pugi::xml_node EntryAt(pugi::xml_node section, int index) {
  if (index < 0) return {};
  pugi::xml_node node = section.first_child();
  for (int i = 0; node && i < index; ++i) node = node.next_sibling();
  return node;
}

SectionReadiness LoadCatalogue(std::string_view text, std::string_view ownIdentifier, pugi::xml_document& doc,
                               const std::vector<std::string>& storeLinkSchemes) {
  SectionReadiness ready;
  if (ParseCatalogue(text, doc) != CatalogueParse::Ok) return ready;
  pugi::xml_node root = doc.document_element();
  if (pugi::xml_node s = root.child(kIconSection)) ready.icon = FilterSection(s, ownIdentifier, storeLinkSchemes);
  if (pugi::xml_node s = root.child(kRectSection)) ready.rect = FilterSection(s, ownIdentifier, storeLinkSchemes);
  if (pugi::xml_node s = root.child(kInterstitialSection)) ready.interstitial = FilterSection(s, ownIdentifier, storeLinkSchemes);
  return ready;
}

}  // namespace crosspromo
