/*
 * Puts banner and interstitial views into a PromoWorld and follows entries from the served
 * catalogue to the buttons and images that show them. MakeBanner and MakePanel build the object
 * trees by hand and wire them to the components' fields, and Settle runs the fetch to its end.
 * After that the tests click buttons and check what is visible, which addresses were opened and
 * which icon entries CPBannerAd's shared record still holds. That record keeps two banners from
 * taking the same entry, so much of the banner test is about when an entry is given back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "crosspromo/cp_banner_ad.h"
#include "crosspromo/cp_interstitial_ad.h"
#include "crosspromo/cp_manager.h"
#include "local_server.h"
#include "promo_world.h"

namespace {

using crosspromo::test::AdXml;
using crosspromo::test::CatalogueServer;
using crosspromo::test::CatalogueXml;
using crosspromo::test::PromoWorld;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string Png(int w, int h) {
  auto bytes = fs::test::MakePng(w, h, 90, 90, 200);
  return {bytes.begin(), bytes.end()};
}

// The view is a raw pointer, valid just while the component lives; a test that expects the
// component to go must hold an fs::Ref instead.
struct BannerView {
  CPBannerAd* view = nullptr;
  fs::SceneObject button;
  // Both have to agree: a visible button with the flag clear, or the reverse, does not count as
  // showing.
  bool Showing() const { return button.ActiveSelf() && view->IsAdShowing; }
};

BannerView MakeBanner(fs::Engine& e, const std::string& name) {
  BannerView b;
  fs::SceneObject root = e.CreateObject(name);
  b.button = e.CreateObject("MyAdBtn", root);
  b.button.AddComponent<fs::Image>();
  fs::Button* button = b.button.AddComponent<fs::Button>();
  b.view = root.AddComponent<CPBannerAd>();
  // The fields are filled in before another frame is stepped, so the view's first frame already
  // finds its type and button.
  b.view->bannerAdType = CPBannerAd::BannerAdType::Icon;
  b.view->MyAdBtn = button;
  return b;
}

// Starts the fetch and waits until the manager and every view have settled.
void Settle(PromoWorld& w) {
  // Just past the three-second mark, so the request is out before the wait begins.
  w.f.Simulate(3.05);
  // InFlight() is also 0 before a fetch has begun, so the document is checked as well; without it
  // the wait could end too early.
  ASSERT_TRUE(w.StepUntil([&] { return CPManager::Instance()->CpAdsXml && w.client.InFlight() == 0; }));
  // Two more frames give the views their turn after the last download has ended.
  w.f.Step(2);
}

TEST(CPBannerAd, TwoViewsShareTwoEntriesATapFreesOneAndAFailedImageFreesItsEntry) {
  CatalogueServer server;
  server.Serve("/cat.xml", CatalogueXml(AdXml({server.Url("/a.png"), "https://store/a", "a"}) +
                                            AdXml({server.Url("/b.png"), "https://store/b", "b"}),
                                        "", ""));
  // Widths 4 and 6 tell the two pictures apart below.
  server.Serve("/a.png", Png(4, 4), "image/png");
  server.Serve("/b.png", Png(6, 3), "image/png");
  PromoWorld w(server.Url("/cat.xml"));
  fs::Engine& e = w.f.engine();
  // Three views compete for two entries, and the first two created are expected to win them.
  BannerView one = MakeBanner(e, "CPBannerAd1");
  BannerView two = MakeBanner(e, "CPBannerAd2");
  BannerView three = MakeBanner(e, "CPBannerAd3");
  w.f.Step();
  EXPECT_FALSE(one.button.ActiveSelf()) << "hidden while waiting";
  Settle(w);

  ASSERT_TRUE(one.Showing());
  ASSERT_TRUE(two.Showing());
  EXPECT_NE(one.view->AdStoreLink, two.view->AdStoreLink);
  // Compared as a set because the test does not fix which of the two views gets which entry.
  EXPECT_EQ(std::set<std::string>({one.view->AdStoreLink, two.view->AdStoreLink}),
            std::set<std::string>({"https://store/a", "https://store/b"}));
  // The picture on each button is its own entry's.
  for (const BannerView* b : {&one, &two}) {
    const fs::SpritePtr& sprite = b->button.GetComponent<fs::Image>()->sprite;
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, b->view->AdStoreLink == "https://store/a" ? 4 : 6);
  }
  EXPECT_FALSE(three.button.ActiveSelf()) << "no entry left for a third view";
  EXPECT_FALSE(three.view->IsAdShowing);
  EXPECT_EQ(CPBannerAd::bannerIconAdsCurrentlyShowing().size(), 2u);

  // A tap opens the store page and hides the banner for good.
  const std::string tapped = one.view->AdStoreLink;
  ASSERT_TRUE(one.button.GetComponent<fs::Button>()->Click());
  EXPECT_THAT(e.GetApplication().OpenedUrls(), ElementsAre(tapped));
  EXPECT_FALSE(one.button.ActiveSelf());
  // The view's root object is switched off along with the button, which is why the test can switch
  // it on again below.
  EXPECT_FALSE(one.view->Object().ActiveSelf());
  EXPECT_EQ(CPBannerAd::bannerIconAdsCurrentlyShowing().size(), 1u);
  // Showing the tapped view again frees nothing twice.
  one.view->Object().SetActive(true);
  one.view->Object().SetActive(false);
  EXPECT_EQ(CPBannerAd::bannerIconAdsCurrentlyShowing().size(), 1u);

  // A view made later takes the freed entry; with its image gone now, the
  // download fails, the entry is free again and the button stays hidden.
  server.Serve(tapped == "https://store/a" ? "/a.png" : "/b.png", "gone", "text/plain", 404);
  // The second view still holds the other entry, so the freed one is the sole candidate and the
  // new view's link must equal the tapped one.
  BannerView later = MakeBanner(e, "CPBannerAd4");
  // Waits for the link too, since nothing is in flight until the new view has chosen its entry and
  // started the download.
  ASSERT_TRUE(w.StepUntil([&] { return !later.view->AdStoreLink.empty() && w.client.InFlight() == 0; }));
  w.f.Step();
  // The link stays set after the failed download, so IsAdShowing rather than AdStoreLink tells
  // whether an ad is up.
  EXPECT_EQ(later.view->AdStoreLink, tapped);
  EXPECT_FALSE(later.button.ActiveSelf());
  EXPECT_FALSE(later.view->IsAdShowing);
  EXPECT_EQ(CPBannerAd::bannerIconAdsCurrentlyShowing().size(), 1u);
  // Destroying a showing view frees its entry.
  two.view->Object().Destroy();
  w.f.Step();
  EXPECT_THAT(CPBannerAd::bannerIconAdsCurrentlyShowing(), IsEmpty());
}

TEST(CPBannerAd, OnlyHttpsAndTheStoreSchemeShowAndOpen) {
  const struct {
    std::string link;
    bool opens;
  } cases[] = {
      {"https://store/x", true},
      {"market://details?id=x", true},
      {"http://store/x", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https://store/x y; rm -rf ~", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    // Each link needs a server and world of its own, because a manager fetches its catalogue once
    // per run.
    CatalogueServer server;
    server.Serve("/cat.xml", CatalogueXml(AdXml({server.Url("/a.png"), c.link, "a"}), "", ""));
    server.Serve("/a.png", Png(2, 2), "image/png");
    PromoWorld w(server.Url("/cat.xml"));
    BannerView b = MakeBanner(w.f.engine(), "CPBannerAd");
    w.f.Step();
    Settle(w);
    if (!c.opens) {
      // Dropped when the catalogue is read: never shown as a button that
      // would do nothing, and its image is not even fetched.
      EXPECT_FALSE(b.Showing());
      EXPECT_EQ(server.Hits("/a.png"), 0);
      continue;
    }
    ASSERT_TRUE(b.Showing());
    b.button.GetComponent<fs::Button>()->Click();
    EXPECT_THAT(w.f.engine().GetApplication().OpenedUrls(), ElementsAre(c.link));
    EXPECT_FALSE(b.button.ActiveSelf());
  }
}

TEST(CrossPromoViews, WithAdsRemovedTheyRemoveThemselvesAndNothingIsFetched) {
  CatalogueServer server;
  PromoWorld w(server.Url("/cat.xml"), /*adsRemoved=*/true);
  fs::Engine& e = w.f.engine();
  BannerView banner = MakeBanner(e, "CPBannerAd");
  // The Ref reads as null once the component is destroyed, whereas banner.view would dangle.
  const fs::Ref<CPBannerAd> view = banner.view;
  fs::SceneObject panel = e.CreateObject("cppopUpAd");
  CPInterstitialAd* popup = panel.AddComponent<CPInterstitialAd>();
  w.f.Step(2);
  EXPECT_EQ(view.Get(), nullptr);
  EXPECT_FALSE(banner.button.IsAlive());
  EXPECT_FALSE(panel.ActiveSelf());
  // Unlike the banner, the popup is expected to be switched off rather than destroyed, so its
  // pointer is still used here.
  EXPECT_FALSE(popup->CanShowAd());
  w.f.Simulate(4.0);
  // No path is served, but a stray request would still be counted, as 404 answers are hits too.
  EXPECT_EQ(server.TotalHits(), 0);
}

struct Panel {
  CPInterstitialAd* view = nullptr;
  fs::SceneObject bg, holder, closeIcon, countdown;
  fs::Button* adBtn = nullptr;
  fs::Button* closeBtn = nullptr;
  // Folds visibility and text into one string: a hidden countdown reads as empty whatever text it
  // still holds.
  std::string CountdownShown() const {
    return countdown.ActiveSelf() ? countdown.GetComponent<fs::Text>()->text : "";
  }
};

// The background sits beside AdHolder under the root, while the ad's own parts sit inside
// AdHolder. Hiding the panel therefore takes two steps, which the tests check separately: the
// holder's ActiveSelf() and the background image's Enabled().
Panel MakePanel(fs::Engine& e) {
  Panel p;
  fs::SceneObject root = e.CreateObject("cppopUpAd");
  p.bg = e.CreateObject("BgImage", root);
  fs::Image* bg = p.bg.AddComponent<fs::Image>();
  p.holder = e.CreateObject("AdHolder", root);
  fs::SceneObject image = e.CreateObject("AdImage", p.holder);
  fs::Image* adImage = image.AddComponent<fs::Image>();
  fs::SceneObject adBtn = e.CreateObject("AdBtn", p.holder);
  p.adBtn = adBtn.AddComponent<fs::Button>();
  fs::SceneObject closeBtn = e.CreateObject("AdCloseBtn", p.holder);
  p.closeBtn = closeBtn.AddComponent<fs::Button>();
  p.closeIcon = e.CreateObject("CloseIcon", p.holder);
  p.countdown = e.CreateObject("CountdownText", p.holder);
  p.countdown.AddComponent<fs::Text>();
  p.view = root.AddComponent<CPInterstitialAd>();
  p.view->BgImage = bg;
  p.view->AdHolder = p.holder;
  p.view->AdImage = adImage;
  p.view->AdBtn = p.adBtn;
  p.view->AdCloseBtn = p.closeBtn;
  p.view->CloseIcon = p.closeIcon;
  p.view->CountdownText = p.countdown;
  return p;
}

// A single entry makes the choice certain, so the store link and the 8-pixel width are known in
// advance. As a fixture member the server outlives the PromoWorld that each test creates in its
// body.
struct InterstitialCase : ::testing::Test {
  CatalogueServer server;
  void SetUp() override {
    server.Serve("/cat.xml", CatalogueXml("", "", AdXml({server.Url("/promo.png"), "https://store/promo", "p"})));
    server.Serve("/promo.png", Png(8, 8), "image/png");
  }
};

TEST_F(InterstitialCase, CloseWaitsForTheRealTimeCountdownAndEachShowingNeedsANewLoad) {
  PromoWorld w(server.Url("/cat.xml"));
  Panel p = MakePanel(w.f.engine());
  w.f.Step();
  EXPECT_FALSE(p.holder.ActiveSelf());
  EXPECT_FALSE(p.view->BgImage->Enabled());
  Settle(w);
  ASSERT_TRUE(p.view->CanShowAd());
  ASSERT_NE(p.view->AdImage->sprite, nullptr);
  EXPECT_EQ(p.view->AdImage->sprite->width, 8);

  // Paused: the countdown runs on real time all the same.
  w.f.engine().SetTimeScale(0);
  p.view->ShowAd();
  EXPECT_FALSE(p.view->CanShowAd()) << "one load serves one showing";
  EXPECT_TRUE(p.holder.ActiveSelf());
  EXPECT_TRUE(p.view->BgImage->Enabled());
  EXPECT_FALSE(p.closeIcon.ActiveSelf());
  std::vector<std::string> shown{p.CountdownShown()};
  // Three seconds at 60 frames a second make 180 frames. The loop steps 179 of them, during which
  // the panel must stay open, and the single Step after it completes the countdown.
  for (int frame = 0; frame < 179; ++frame) {
    // An early click may be accepted by the button; what must not happen is that it also closes
    // the panel. The click runs first, then the holder is looked at.
    EXPECT_FALSE(p.closeBtn->Click() && !p.holder.ActiveSelf()) << "closed at frame " << frame;
    w.f.Step();
    if (p.CountdownShown() != shown.back()) shown.push_back(p.CountdownShown());
  }
  EXPECT_THAT(shown, ElementsAre("3", "2", "1"));
  EXPECT_TRUE(p.holder.ActiveSelf());
  w.f.Step();
  EXPECT_TRUE(p.closeIcon.ActiveSelf());
  EXPECT_FALSE(p.countdown.ActiveSelf());
  EXPECT_FALSE(p.view->CountdownCoObj.has_value());

  ASSERT_TRUE(p.closeBtn->Click());
  EXPECT_FALSE(p.holder.ActiveSelf());
  EXPECT_FALSE(p.view->BgImage->Enabled());
  EXPECT_THAT(w.f.engine().GetApplication().OpenedUrls(), IsEmpty());
  w.f.engine().SetTimeScale(1);
  // Closing asked the manager for the next one, which downloads again.
  ASSERT_TRUE(w.StepUntil([&] { return p.view->CanShowAd(); }));
  // One download for the first load and one for the load after closing; with a single entry both
  // ask for the same path.
  EXPECT_EQ(server.Hits("/promo.png"), 2);
}

TEST_F(InterstitialCase, ATapDuringTheCountdownOpensTheStoreAndClosesThePanel) {
  PromoWorld w(server.Url("/cat.xml"));
  Panel p = MakePanel(w.f.engine());
  w.f.Step();
  Settle(w);
  ASSERT_TRUE(p.view->CanShowAd());
  p.view->ShowAd();
  // One second in, about two are left, so the tap lands while the countdown is running.
  w.f.Simulate(1.0);
  ASSERT_TRUE(p.view->CountdownCoObj.has_value());
  // Copied out because the tap clears CountdownCoObj, and the handle is still needed to ask
  // whether the sequence has stopped.
  const fs::SequenceHandle countdown = *p.view->CountdownCoObj;
  ASSERT_TRUE(p.adBtn->Click());
  EXPECT_THAT(w.f.engine().GetApplication().OpenedUrls(), ElementsAre("https://store/promo"));
  EXPECT_FALSE(p.holder.ActiveSelf());
  EXPECT_FALSE(countdown.IsRunning());
  EXPECT_FALSE(p.view->CountdownCoObj.has_value());
  // Nothing of the stopped countdown comes back later.
  w.f.Simulate(3.0);
  // One second before the tap and three after it exceed the three-second countdown, so one still
  // running would have shown the icon by now.
  EXPECT_FALSE(p.closeIcon.ActiveSelf());
  EXPECT_FALSE(p.view->IsAdCloseableNow);
  // A tap on the ad, like the close button, leads to a new load.
  ASSERT_TRUE(w.StepUntil([&] { return p.view->CanShowAd(); }));
}

TEST_F(InterstitialCase, WithoutTheCountdownTheCloseIconShowsAtOnce) {
  PromoWorld w(server.Url("/cat.xml"));
  Panel p = MakePanel(w.f.engine());
  // Left at its default, the countdown would keep the close icon hidden for three seconds.
  p.view->UseCountdownToCloseAd = false;
  w.f.Step();
  Settle(w);
  p.view->ShowAd();
  EXPECT_TRUE(p.closeIcon.ActiveSelf());
  // Gives a countdown started by mistake a frame in which to appear.
  w.f.Step();
  EXPECT_FALSE(p.countdown.ActiveSelf());
  EXPECT_TRUE(p.closeBtn->Click());
  EXPECT_FALSE(p.holder.ActiveSelf());
}

TEST_F(InterstitialCase, WhenTheCatalogueNeverLoadsNothingShows) {
  fs::test::SilentServer silent;
  PromoWorld w(silent.Url());
  Panel p = MakePanel(w.f.engine());
  BannerView b = MakeBanner(w.f.engine(), "CPBannerAd");
  w.f.Step();
  // The silent server is given up on after at most 2 s, inside the 5 s that StepUntil allows. The
  // wait can end because the document exists from the start of the fetch, answer or not.
  Settle(w);
  w.f.Simulate(2.0);
  EXPECT_FALSE(p.view->CanShowAd());
  EXPECT_FALSE(p.holder.ActiveSelf());
  EXPECT_FALSE(b.button.ActiveSelf());
  EXPECT_THAT(CPBannerAd::bannerIconAdsCurrentlyShowing(), IsEmpty());
}

}  // namespace
