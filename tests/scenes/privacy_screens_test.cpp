// The menu's Privacy screens as the game builds them: reviewing and
// withdrawing consent from the settings panel, and "What we send" with the
// recorded events and the addresses the game contacts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <variant>

#include "menu_scenes_fixture.h"
#include "menus/privacy_settings.h"
#include "state/prefs_keys.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using scenetest::MenuScenes;

// A returning player with some progress, on the settings panel.
struct PrivacyScreens : MenuScenes {
  // Preferences are written before the scene loads, so the menu starts with the answer already
  // stored. GoogleTest's ASSERT macros return from the enclosing function and cannot be used in a
  // constructor, so the steps here use EXPECT: after a failed one the rest still runs, and the
  // test body too.
  PrivacyScreens() {
    prefs.SetString(prefs::kIsPrivacyAccepted, prefs::kYes);
    // Progress for the withdrawal test to guard: its comparison of the whole store fails if
    // withdrawing alters or drops one of these.
    prefs.SetInt(prefs::kCoins, 1234);
    prefs.SetInt("L21IsLock", 1);
    prefs.SetInt(prefs::kSoundOnOrOff, prefs::kSoundOff);
    engine().LoadSceneNow(scenes::kFirstSceneIndex);
    WaitForAnalytics();
    const bool atMenu = RunUntil([this] { return IsShown("MainP_VX"); }, 20);
    EXPECT_TRUE(atMenu) << "the main panel did not show";
    EXPECT_TRUE(Click("SettingsBtn"));
    EXPECT_TRUE(IsShown("SettingP"));
  }
  PrivacySettings* Screens() { return engine().FindObjectOfType<PrivacySettings>(); }
  // A part with no Text yields a marker holding its name instead of a null dereference, so a
  // failed comparison says which part was wrong.
  std::string TextOf(std::string_view name) {
    auto* text = Any(name).GetComponent<fs::Text>();
    return text ? text->text : "<no text " + std::string(name) + ">";
  }
  // A part without a Button component also reads as false.
  bool Interactable(std::string_view name) {
    auto* button = Any(name).GetComponent<fs::Button>();
    return button && button->interactable;
  }
  // Flattens the stored values to text so that two snapshots compare with one ==. Values must be
  // int32_t or string: std::get throws on another alternative. The int 1 and the string "1" come
  // out alike.
  std::map<std::string, std::string> Store() {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : prefs.Values())
      out[key] = std::holds_alternative<int32_t>(value) ? std::to_string(std::get<int32_t>(value))
                                                        : std::get<std::string>(value);
    return out;
  }
};

TEST(PrivacyScreens, WithdrawingAsksFirstThenStopsCollectionAndChangesOnlyTheAnswer) {
  PrivacyScreens s;
  ASSERT_TRUE(s.Click("PrivacySettingsBtn"));
  EXPECT_TRUE(s.IsShown("PrivacyP"));
  EXPECT_FALSE(s.IsShown("SettingP"));
  EXPECT_THAT(s.TextOf("ConsentText"), HasSubstr("You accepted"));
  EXPECT_TRUE(s.IsShown("WithdrawBtn"));

  // Keeping changes nothing.
  ASSERT_TRUE(s.Click("WithdrawBtn"));
  EXPECT_TRUE(s.IsShown("WithdrawConfirmP"));
  ASSERT_TRUE(s.Click("WithdrawNoBtn"));
  EXPECT_FALSE(s.IsShown("WithdrawConfirmP"));
  EXPECT_EQ(s.prefs.GetString(prefs::kIsPrivacyAccepted), "Yes");
  EXPECT_TRUE(s.analytics.IsAnalyticsCollectionEnabled());

  // Taken after the declined attempt, so the comparison below covers the confirmed withdrawal
  // alone.
  auto before = s.Store();
  const size_t eventsBefore = s.Events().size();
  ASSERT_TRUE(s.Click("WithdrawBtn"));
  ASSERT_TRUE(s.Click("WithdrawYesBtn"));
  EXPECT_FALSE(s.IsShown("WithdrawConfirmP"));
  // The snapshot becomes the expected store by changing this one key; a key added, removed or
  // altered elsewhere breaks the equality.
  before[std::string(prefs::kIsPrivacyAccepted)] = "No";
  EXPECT_EQ(s.Store(), before);
  EXPECT_FALSE(s.analytics.IsAnalyticsCollectionEnabled());
  EXPECT_FALSE(s.analytics.ReportUncaughtExceptionsAsFatal());
  EXPECT_THAT(s.TextOf("ConsentText"), HasSubstr("withdrew"));
  EXPECT_FALSE(s.IsShown("WithdrawBtn"));

  // Nothing the player does afterwards is recorded.
  ASSERT_TRUE(s.Click("PrivacyBackBtn"));
  EXPECT_TRUE(s.IsShown("SettingP"));
  ASSERT_TRUE(s.Click("SettingBackBtn"));
  ASSERT_TRUE(s.Click("PlayBtn"));
  s.RunUntil([&] { return s.IsShown("ModeSelP_VX"); }, 5);
  // Called directly, without the menu, so the manager itself has to drop the event. The count
  // below must still equal the one taken before the withdrawal, which also rules out an event for
  // the withdrawal itself.
  AnalyticsManager::Instance()->StartLevel(1, 1);
  EXPECT_EQ(s.Events().size(), eventsBefore);
}

TEST(PrivacyScreens, WhatWeSendListsTheRecordNewestFirstByPagesAndClearsIt) {
  PrivacyScreens s;
  // With ten entries to a page, 23 events fill two pages and start a third. Events recorded during
  // start-up are older, so they only lengthen the tail.
  for (int i = 1; i <= 23; ++i) AnalyticsManager::Instance()->CustomEvent("event" + std::to_string(i));
  ASSERT_TRUE(s.Click("PrivacySettingsBtn"));
  ASSERT_TRUE(s.Click("WhatWeSendBtn"));
  EXPECT_TRUE(s.IsShown("WhatWeSendP"));
  EXPECT_FALSE(s.IsShown("PrivacyP"));
  const size_t total = s.Events().size();
  ASSERT_GE(total, 23u);

  std::string page = s.TextOf("EventsText");
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(page.rfind("1.  event23\n2.  event22\n", 0), 0u) << page;
  // Ten entries are parted by nine newlines, with none after the last.
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 9);
  EXPECT_EQ(s.TextOf("EventsPageText"), "1-10 of " + std::to_string(total) + ", newest first");
  EXPECT_FALSE(s.Interactable("NewerEventsBtn"));
  EXPECT_TRUE(s.Interactable("OlderEventsBtn"));

  ASSERT_TRUE(s.Click("OlderEventsBtn"));
  // Numbering runs on across pages: entry 1 is event23, so entry 11 is event13.
  EXPECT_EQ(s.TextOf("EventsText").rfind("11.  event13\n", 0), 0u) << s.TextOf("EventsText");
  ASSERT_TRUE(s.Click("OlderEventsBtn"));
  // Pages count from zero, so two clicks reach 2. That is the last page only while the total is 21
  // to 30, which leaves room for at most seven start-up events.
  EXPECT_EQ(s.Screens()->EventsPage(), 2u);
  EXPECT_FALSE(s.Interactable("OlderEventsBtn"));
  EXPECT_TRUE(s.Click("NewerEventsBtn"));
  EXPECT_EQ(s.Screens()->EventsPage(), 1u);

  ASSERT_TRUE(s.Click("ClearEventsBtn"));
  // Clearing must empty the analytics record itself, not just the text on show.
  EXPECT_TRUE(s.analytics.RecordedEvents(100).empty());
  EXPECT_EQ(s.TextOf("EventsText"), "No analytics events are recorded on this device.");
  EXPECT_EQ(s.TextOf("EventsPageText"), "");
  EXPECT_FALSE(s.Interactable("ClearEventsBtn"));

  // The addresses: the catalogue in use, the store and the policy pages.
  const std::string addresses = s.TextOf("AddressesText");
  const scenes::GameSettings& settings = scenetest::ShippedData().settings;
  EXPECT_THAT(addresses, HasSubstr(settings.catalogueProductionLink));
  EXPECT_THAT(addresses, HasSubstr(settings.privacyPolicyLink));
  // The newline pins the end of the line: the origin must stand there without a path.
  EXPECT_THAT(addresses, HasSubstr("https://farestage.example.org\n"));

  ASSERT_TRUE(s.Click("WhatWeSendBackBtn"));
  EXPECT_TRUE(s.IsShown("PrivacyP"));
  // The screens themselves report nothing.
  EXPECT_TRUE(s.analytics.RecordedEvents(100).empty());
}

TEST(ContactedAddresses, EachOriginOnceUnderWhatItIsFor) {
  PromotionAddresses promotion;
  promotion.catalogue = "https://cat.example/list.xml";
  promotion.catalogueArrived = true;
  // Two pictures share a host and give one line, the empty address gives none, and the http one
  // keeps its scheme.
  promotion.images = {"https://img.example/a.png", "https://img.example/b.png?x=1", "", "http://other.example"};
  promotion.storePages = {"https://store.example/details?id=a", "market://details?id=b",
                          "https://store.example/details?id=c"};
  const std::string text =
      ContactedAddressesText(promotion, "https://store.example/details?id=ours", "https://policy.example/p.html");
  // The catalogue and policy addresses appear whole, while pictures and store pages are cut to
  // scheme and host. The game's own store page shares its origin with two of the promoted ones, so
  // the three make a single line.
  EXPECT_EQ(text,
            "Catalogue of our other games\n    https://cat.example/list.xml\n\n"
            "Pictures of those games\n    https://img.example\n    http://other.example\n\n"
            "Store pages, opened in your browser\n    https://store.example\n    market://details\n\n"
            "Privacy policy, opened in your browser\n    https://policy.example/p.html\n\n"
            "Advertisements come from a network simulated inside the game: they contact no address.");

  // Before the catalogue arrives its entries are not known.
  promotion.catalogueArrived = false;
  promotion.images.clear();
  promotion.storePages.clear();
  // With no store pages and an empty store link, the section goes altogether, heading included.
  const std::string early = ContactedAddressesText(promotion, "", "");
  EXPECT_THAT(early, HasSubstr("has not arrived yet"));
  EXPECT_THAT(early, Not(HasSubstr("Store pages")));
}

}  // namespace
