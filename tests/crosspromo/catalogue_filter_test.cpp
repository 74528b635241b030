/*
 * Feeds catalogue texts to the loader and checks which entries stay in a section and which
 * sections count as ready. LoadCatalogue parses into the given pugixml document, removes unusable
 * entries from it and returns one readiness flag per kind of section. The tests then read the same
 * document through EntryCount, EntryAt and EntryField, the way they expect positions to run on
 * without gaps. ParseCatalogue is also tested alone, for text that has to be refused before any
 * filtering.
 */
#include "crosspromo/catalogue_filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using crosspromo::CatalogueParse;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The identifier handed to the loader as the app's own. Entries that carry exactly this text are
// to be removed, so the app does not advertise itself.
constexpr const char* kOwn = "org.farestage.busdriving";

// A usable entry: links that open, named after the identifier (its spaces
// left out, since a link holds none).
std::string Ad(const std::string& id, const std::string& extra = "") {
  std::string stem;
  for (char c : id) {
    if (c != ' ') stem += c;
  }
  // The extra markup goes after the standard fields, so an identifier passed in it becomes the
  // second one in the entry.
  return "<ad><imagelink>https://img/" + stem + ".png</imagelink><storelink>https://store/" + stem +
         "</storelink><identifier>" + id + "</identifier>" + extra + "</ad>";
}

std::string Root(const std::string& children) { return "<catalogue>" + children + "</catalogue>"; }

// The identifiers of a section's children, in order after filtering.
std::vector<std::string> Identifiers(pugi::xml_node section) {
  std::vector<std::string> out;
  // Goes by index over whatever children the section has, so a node that should have been removed
  // shows up as an additional item, with an empty string if it has no identifier.
  for (int i = 0; i < crosspromo::EntryCount(section); ++i) {
    out.push_back(crosspromo::EntryField(crosspromo::EntryAt(section, i), "identifier"));
  }
  return out;
}

// One section text with the expected outcome. An empty iconLeft goes with iconReady being false,
// since a section is ready only if an entry is left.
struct FilterCase {
  const char* name;
  std::string xml;
  bool iconReady;
  std::vector<std::string> iconLeft;
};

TEST(CatalogueFilter, EveryRuleOnTheIconSection) {
  // Has two of the three required fields, so only the lack of a store link can cause its removal.
  const std::string noStore =
      "<ad><imagelink>https://img/n.png</imagelink><identifier>n</identifier></ad>";
  // Text, comments, CDATA and elements not named exactly "ad" go first, and case matters: <AD/> is
  // dropped. An entry then needs all three fields. An identifier only has to be present, so an
  // empty one passes, while the first identifier decides whether the entry is the app's own.
  // Several cases put bad entries next to each other or between good ones, which a loop that
  // removes nodes while it walks them can easily skip.
  const std::vector<FilterCase> cases = {
      {"non-ad nodes dropped",
       Root("<bannericonads><banner/>loose text<!-- note --><![CDATA[x]]>" + Ad("a") + "<AD/></bannericonads>"),
       true, {"a"}},
      {"missing storelink removed though the other two are there",
       Root("<bannericonads>" + noStore + "</bannericonads>"), false, {}},
      {"missing imagelink or identifier removed",
       Root("<bannericonads><ad><storelink>https://store/x</storelink><identifier>x</identifier></ad>"
            "<ad><imagelink>https://img/y.png</imagelink><storelink>https://store/y</storelink></ad>" + Ad("b") +
            "</bannericonads>"),
       true, {"b"}},
      {"ad without child nodes removed", Root("<bannericonads><ad/><ad></ad>" + Ad("c") + "</bannericonads>"), true,
       {"c"}},
      {"empty identifier kept",
       Root("<bannericonads><ad><imagelink>https://img/e.png</imagelink><storelink>https://store/e</storelink>"
            "<identifier/></ad></bannericonads>"),
       true, {""}},
      {"own identifier removed, the only entry", Root("<bannericonads>" + Ad(kOwn) + "</bannericonads>"), false, {}},
      {"case and surrounding spaces do not match",
       Root("<bannericonads>" + Ad("ORG.farestage.busdriving") + Ad(std::string(" ") + kOwn) +
            Ad(std::string(kOwn) + " ") + "</bannericonads>"),
       true, {"ORG.farestage.busdriving", std::string(" ") + kOwn, std::string(kOwn) + " "}},
      {"three entries, middle one bad, leave two at 0 and 1",
       Root("<bannericonads>" + Ad("first") + noStore + Ad("third") + "</bannericonads>"), true,
       {"first", "third"}},
      {"fields in any order, other children ignored",
       Root("<bannericonads><ad><extra>z</extra><identifier>d</identifier><storelink>market://details?id=d"
            "</storelink><imagelink>https://img/d.png</imagelink></ad></bannericonads>"),
       true, {"d"}},
      {"first of two identifiers counts",
       Root("<bannericonads>" + Ad(kOwn, "<identifier>other</identifier>") + "</bannericonads>"), false, {}},
      {"own entry among others removed in place",
       Root("<bannericonads>" + Ad(kOwn) + Ad(kOwn) + Ad("e") + Ad(kOwn) + Ad("f") + "</bannericonads>"), true,
       {"e", "f"}},
      {"empty section", Root("<bannericonads/><bannerrectads>" + Ad("r") + "</bannerrectads>"), false, {}},
      {"section missing", Root("<bannerrectads>" + Ad("r") + "</bannerrectads>"), false, {}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    pugi::xml_document doc;
    const crosspromo::SectionReadiness ready = crosspromo::LoadCatalogue(c.xml, kOwn, doc);
    EXPECT_EQ(ready.icon, c.iconReady);
    // If the section is missing, child() returns a null node and the list is expected to be empty,
    // the same as for an empty section.
    EXPECT_THAT(Identifiers(doc.document_element().child("bannericonads")), ElementsAreArray(c.iconLeft));
  }
}

// An entry is only kept when the views can use it: an image the client
// fetches and a store page the openers open. Otherwise the banner would stay
// blank or its button would do nothing when tapped.
TEST(CatalogueFilter, EntriesWhoseLinksCannotBeUsedAreDropped) {
  // The links go into the markup unescaped, so a case must not hold "<" or "&", or it would test
  // the parser and not the link rules.
  const auto entry = [](const std::string& image, const std::string& store) {
    return "<ad><imagelink>" + image + "</imagelink><storelink>" + store + "</storelink><identifier>x</identifier></ad>";
  };
  const std::string goodImage = "https://img/x.png";
  const std::string goodStore = "https://store/x";
  const struct {
    const char* name;
    std::string ad;
    bool kept;
  } cases[] = {
      {"https both", entry(goodImage, goodStore), true},
      {"store scheme", entry(goodImage, "market://details?id=x"), true},
      {"image over plain http, as the client fetches it", entry("http://127.0.0.1:8080/x.png", goodStore), true},
      {"scheme in capitals", entry("HTTPS://img/x.png", "HTTPS://store/x"), true},
      {"store over plain http", entry(goodImage, "http://store/x"), false},
      {"store javascript", entry(goodImage, "javascript:alert(1)"), false},
      {"store file", entry(goodImage, "file:///etc/passwd"), false},
      {"store with a space", entry(goodImage, "https://store/x y; rm -rf ~"), false},
      {"store without a host", entry(goodImage, "https:///etc/passwd"), false},
      {"store empty", entry(goodImage, ""), false},
      {"store with surrounding spaces, used untrimmed", entry(goodImage, " " + goodStore), false},
      {"store past 2048 characters", entry(goodImage, goodStore + "/" + std::string(2048, 'a')), false},
      {"image placeholder", entry("i", goodStore), false},
      {"image file", entry("file:///tmp/x.png", goodStore), false},
      {"image data", entry("data:image/png;base64,AAAA", goodStore), false},
      {"image without a host", entry("https:///x.png", goodStore), false},
      {"image with a tab", entry(goodImage + "\t", goodStore), false},
      {"image empty", entry("", goodStore), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pugi::xml_document doc;
    // The entry under test stands before a good one, so the section is ready in every case and the
    // result depends only on whether "x" is still in front of "b".
    const crosspromo::SectionReadiness ready =
        crosspromo::LoadCatalogue(Root("<interstitialads>" + c.ad + Ad("b") + "</interstitialads>"), kOwn, doc);
    EXPECT_TRUE(ready.interstitial);
    const std::vector<std::string> left = Identifiers(doc.document_element().child("interstitialads"));
    const std::vector<std::string> expected = c.kept ? std::vector<std::string>{"x", "b"} : std::vector<std::string>{"b"};
    EXPECT_EQ(left, expected);
  }
}

// Shows that https store links are accepted whatever the list holds, while other schemes count
// only if listed: with an empty list the market entry goes, with "market" in it both stay.
TEST(CatalogueFilter, StoreLinksFollowTheSchemesGiven) {
  const std::string xml = Root("<bannerrectads><ad><imagelink>https://img/m.png</imagelink><storelink>"
                               "market://details?id=m</storelink><identifier>m</identifier></ad>" +
                               Ad("w") + "</bannerrectads>");
  pugi::xml_document doc;
  ASSERT_TRUE(crosspromo::LoadCatalogue(xml, kOwn, doc, /*storeLinkSchemes=*/{}).rect);
  EXPECT_THAT(Identifiers(doc.document_element().child("bannerrectads")), ElementsAre("w"));
  // Loads into the same document again. The entry "m", removed by the load above, is back, so a
  // load replaces the old content and does not add to it or reuse it.
  ASSERT_TRUE(crosspromo::LoadCatalogue(xml, kOwn, doc, {"market"}).rect);
  EXPECT_THAT(Identifiers(doc.document_element().child("bannerrectads")), ElementsAre("m", "w"));
}

TEST(CatalogueFilter, OnlyTheFirstSectionOfANameIsFilteredAndOtherRootChildrenStay) {
  pugi::xml_document doc;
  // The own entry stands in both copies of the section. It has to go from the first and stay in
  // the second, which shows how far the filter reaches.
  const std::string xml = Root("<meta>kept<ad/></meta><bannericonads>" + Ad("one") + Ad(kOwn) +
                               "</bannericonads><bannericonads><junk/>" + Ad(kOwn) + "</bannericonads>");
  ASSERT_TRUE(crosspromo::LoadCatalogue(xml, kOwn, doc).icon);
  pugi::xml_node first = doc.document_element().child("bannericonads");
  pugi::xml_node second = first.next_sibling("bannericonads");
  EXPECT_THAT(Identifiers(first), ElementsAre("one"));
  // The second copy is left exactly as it came.
  EXPECT_EQ(crosspromo::EntryCount(second), 2);
  EXPECT_STREQ(second.first_child().name(), "junk");
  // EntryCount counts child nodes of any kind: the text "kept" and the <ad/> make two. The ad has
  // no fields and would be removed in a filtered section.
  EXPECT_EQ(crosspromo::EntryCount(doc.document_element().child("meta")), 2);
}

TEST(CatalogueFilter, EachSectionIsJudgedOnItsOwn) {
  pugi::xml_document doc;
  // The icon section holds nothing but the own entry and ends up empty. That must not affect the
  // other two flags or cost the other sections their entries.
  const std::string xml = Root("<bannericonads>" + Ad(kOwn) + "</bannericonads><bannerrectads>" + Ad("r") +
                               "</bannerrectads><interstitialads>" + Ad("i1") + Ad("i2") + "</interstitialads>");
  const crosspromo::SectionReadiness ready = crosspromo::LoadCatalogue(xml, kOwn, doc);
  EXPECT_FALSE(ready.icon);
  EXPECT_TRUE(ready.rect);
  EXPECT_TRUE(ready.interstitial);
  EXPECT_THAT(Identifiers(doc.document_element().child("interstitialads")), ElementsAre("i1", "i2"));
}

// A removal that called itself once per level would need 250000 nested calls here, so nodes this
// deep have to be taken down without recursion.
TEST(CatalogueFilter, DeeplyNestedJunkIsRemovedWithoutExhaustingTheStack) {
  // Within the 1 MiB the fetch allows: a quarter of a million levels.
  constexpr int kDepth = 250000;
  std::string deep;
  for (int i = 0; i < kDepth; ++i) deep += "<d>";
  for (int i = 0; i < kDepth; ++i) deep += "</d>";
  pugi::xml_document doc;
  // The deep tree comes twice: as a child of the section that is no ad, and inside an ad that is
  // dropped as a whole. The good entry between them shows that the walk goes on after the first
  // removal.
  const std::string xml = Root("<bannericonads>" + deep + Ad("a") + "<ad><imagelink>" + deep +
                               "</imagelink><storelink>s</storelink><identifier>" + kOwn + "</identifier></ad>" +
                               "</bannericonads>");
  ASSERT_TRUE(crosspromo::LoadCatalogue(xml, kOwn, doc).icon);
  EXPECT_THAT(Identifiers(doc.document_element().child("bannericonads")), ElementsAre("a"));
}

// A field's value is all of its text joined together, with nothing trimmed. Plain text and CDATA
// parts run into one string, "&amp;" outside CDATA becomes "&", and the "&" inside CDATA stays as
// it is.
TEST(CatalogueFilter, TextIsUsedUnchanged) {
  pugi::xml_document doc;
  const std::string xml = Root(
      "<interstitialads><ad><imagelink>https://img/<![CDATA[a]]>.png</imagelink>"
      "<storelink>https://store/<![CDATA[a&b]]>?x=1&amp;y=2</storelink><identifier>  a\t</identifier></ad>"
      "</interstitialads>");
  ASSERT_TRUE(crosspromo::LoadCatalogue(xml, kOwn, doc).interstitial);
  pugi::xml_node entry = crosspromo::EntryAt(doc.document_element().child("interstitialads"), 0);
  EXPECT_EQ(crosspromo::EntryField(entry, "imagelink"), "https://img/a.png");
  EXPECT_EQ(crosspromo::EntryField(entry, "storelink"), "https://store/a&b?x=1&y=2");
  // The spaces and the tab stay. This is also why an identifier with spaces around it does not
  // match the app's own in the icon section test.
  EXPECT_EQ(crosspromo::EntryField(entry, "identifier"), "  a\t");
  // A missing field reads as an empty string, so the value alone cannot tell it from a field that
  // is present but empty.
  EXPECT_EQ(crosspromo::EntryField(entry, "missing"), "");
}

// Separates text that is no acceptable document (Malformed) from a sound root with nothing in it
// (EmptyRoot). Two well-formed roots are refused although each would be fine alone, and a document
// type is refused even without entities of its own. Whitespace does not count as content of the
// root.
TEST(CatalogueFilter, TextThatIsNotOneSoundCatalogueIsRefused) {
  const struct {
    const char* name;
    std::string text;
    CatalogueParse expected;
  } cases[] = {
      {"empty text", "", CatalogueParse::Malformed},
      {"unclosed element", "<catalogue><bannericonads>", CatalogueParse::Malformed},
      {"mismatched tags", "<catalogue></catalog>", CatalogueParse::Malformed},
      {"two roots", "<a><x/></a><b><x/></b>", CatalogueParse::Malformed},
      {"an html error page", "<html><body>404</body>", CatalogueParse::Malformed},
      {"root without children", "<catalogue/>", CatalogueParse::EmptyRoot},
      {"root with only whitespace", "<catalogue>\n  \n</catalogue>", CatalogueParse::EmptyRoot},
      {"sound catalogue", Root("<bannericonads>" + Ad("a") + "</bannericonads>"), CatalogueParse::Ok},
      {"a document type with its own entities", "<!DOCTYPE c [<!ENTITY e \"x\">]><c>&e;</c>",
       CatalogueParse::Malformed},
      {"a plain document type", "<!DOCTYPE catalogue><catalogue><x/></catalogue>", CatalogueParse::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pugi::xml_document doc;
    EXPECT_EQ(crosspromo::ParseCatalogue(c.text, doc), c.expected);
    // A refusal has to leave the document empty, so a caller cannot read nodes parsed before the
    // error. This holds for EmptyRoot too, where the text itself was well formed.
    if (c.expected != CatalogueParse::Ok) {
      EXPECT_FALSE(doc.first_child());
    }
  }
}

}  // namespace
