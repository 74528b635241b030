/*
 * Drives the manager with real HTTP requests against local servers and checks what it exposes
 * afterwards: the section flags, the parsed sections, and the interstitial's image and store link.
 * A PromoWorld points the manager at a catalogue address, and about three seconds of game time on
 * the manual clock bring it to the moment of the fetch. From then on frames are stepped in real
 * time until the network has answered. The servers' hit counts show what was requested and what
 * was not.
 */
#include "crosspromo/cp_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "crosspromo/catalogue_filter.h"
#include "local_server.h"
#include "promo_world.h"

namespace {

using crosspromo::test::AdXml;
using crosspromo::test::CatalogueServer;
using crosspromo::test::CatalogueXml;
using crosspromo::test::Entry;
using crosspromo::test::PromoWorld;

std::string Png(int w, int h) {
  auto bytes = fs::test::MakePng(w, h, 10, 200, 30);
  return {bytes.begin(), bytes.end()};
}

// True if a section flag or the interstitial flag is set, so a single EXPECT_FALSE covers them
// together.
bool AnyReady(const CPManager& m) {
  return m.IsBannerIconAdsNodeReady || m.IsBannerRectAdsNodeReady || m.IsInterstitialAdsNodeReady ||
         m.IsInterstitialAdReadyToDisplay;
}

TEST(CPManager, FetchesThreeSecondsAfterItsFirstFrameThenFiltersAndLoadsTheInterstitial) {
  // Declared before the world, so the server is destroyed after the client whose requests it
  // answers.
  CatalogueServer server;
  const std::string own = "org.farestage.busdriving";
  // The icon section holds two foreign entries, the rect section just the app's own, and the
  // interstitials one of each. That gives the counts 2 and 0 below and leaves a single
  // interstitial to choose.
  server.Serve("/cat.xml",
               CatalogueXml(AdXml({server.Url("/i1.png"), "https://store/i1", "icon.one"}) +
                                AdXml({server.Url("/i2.png"), "https://store/i2", "icon.two"}),
                            AdXml({server.Url("/r.png"), "https://store/r", own}),
                            AdXml({server.Url("/own.png"), "https://store/own", own}) +
                                AdXml({server.Url("/promo.png"), "https://store/promo", "other.game"})));
  server.Serve("/promo.png", Png(5, 4), "image/png");
  PromoWorld w(server.Url("/cat.xml"));
  // Entries are matched against this identifier, so it has to be in place before the catalogue is
  // filtered.
  w.f.engine().GetApplication().identifier = own;

  CPManager* m = CPManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Object().Name(), "CPManager");
  EXPECT_EQ(CPManager::Instance(), m);
  EXPECT_EQ(m->CpAdsXmlFileLink, server.Url("/cat.xml"));

  // Just under three seconds of game time: nothing asked yet, no document.
  w.f.Simulate(2.9);
  EXPECT_EQ(server.TotalHits(), 0);
  EXPECT_EQ(m->CpAdsXml, nullptr);

  // The last tenth of a second of game time passes in the frames stepped here, followed by the
  // catalogue download and then the image download.
  ASSERT_TRUE(w.StepUntil([m] { return m->IsInterstitialAdReady(); }));
  EXPECT_EQ(server.Hits("/cat.xml"), 1);
  EXPECT_TRUE(m->BannerIconAdsNodeStatus());
  EXPECT_FALSE(m->BannerRectAdsNodeStatus()) << "its only entry is this app's own";
  EXPECT_TRUE(m->IsInterstitialAdsNodeReady);
  EXPECT_EQ(crosspromo::EntryCount(m->GetBannerIconAdsParentNode()), 2);
  EXPECT_EQ(crosspromo::EntryCount(m->GetBannerRectAdsParentNode()), 0);
  // The own entry is gone, so the other one is the only choice.
  EXPECT_EQ(m->GetInterstitialAdStoreLink(), "https://store/promo");
  ASSERT_NE(m->GetInterstitialAdImage(), nullptr);
  EXPECT_EQ(m->GetInterstitialAdImage()->width, 5);
  EXPECT_EQ(m->GetInterstitialAdImage()->height, 4);
  EXPECT_EQ(server.Hits("/own.png"), 0);

  // A second manager brought by a scene destroys itself; the first stays.
  fs::SceneObject copy = w.f.engine().CreateObject("CPManager");
  copy.AddComponent<CPManager>();
  w.f.Step();
  EXPECT_FALSE(copy.IsAlive());
  EXPECT_EQ(CPManager::Instance(), m);

  // Fetched once per run: more time brings no second request.
  w.f.Simulate(5.0);
  EXPECT_EQ(server.Hits("/cat.xml"), 1);
}

TEST(CPManager, WithAdsRemovedNothingIsAskedAndNoDocumentExists) {
  CatalogueServer server;
  server.Serve("/cat.xml", CatalogueXml(AdXml({server.Url("/a.png"), "https://s/a", "a"}), "", ""));
  PromoWorld w(server.Url("/cat.xml"), /*adsRemoved=*/true);
  CPManager* m = CPManager::Instance();
  // Four seconds is past the point where a fetch would start; the 0.3 s of real time after it
  // gives a stray request the chance to reach the server.
  w.f.Simulate(4.0);
  w.StepFor(0.3);
  EXPECT_EQ(server.TotalHits(), 0);
  EXPECT_EQ(w.client.InFlight(), 0u);
  EXPECT_EQ(m->CpAdsXml, nullptr);
  EXPECT_FALSE(AnyReady(*m));
}

TEST(CPManager, EveryBrokenCatalogueLeavesAllSectionsNotReadyWithinItsDeadline) {
  CatalogueServer server;
  fs::test::LocalServer hostile;
  fs::test::SilentServer silent;
  const std::string good = AdXml({server.Url("/x.png"), "https://s/x", "x"});
  // The section's closing tag lacks its '>' and the root is left open, while the entry inside is
  // well formed.
  server.Serve("/malformed.xml", "<catalogue><bannericonads>" + good + "</bannericonads", "text/xml");
  server.Serve("/html.xml", "<html><body>Service unavailable</body></html>", "text/html");
  // The body is a valid catalogue, so the status is the one reason to reject it.
  server.Serve("/500.xml", CatalogueXml(good, good, good), "text/xml", 500);
  const struct {
    const char* name;
    std::string url;
  } cases[] = {
      {"nothing listening", "http://127.0.0.1:" + std::to_string(fs::test::ClosedPort()) + "/cat.xml"},
      {"HTTP 404", server.Url("/missing.xml")},
      {"HTTP 500 with a sound body", server.Url("/500.xml")},
      {"malformed XML", server.Url("/malformed.xml")},
      {"an error page instead", server.Url("/html.xml")},
      {"a root without children", hostile.Url("/text")},
      {"a server that never answers", silent.Url()},
      {"a trickling server", hostile.Url("/trickle")},
      {"an endless body", hostile.Url("/endless")},
      {"a scheme that is refused", "file:///etc/passwd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built inside the loop, so each case starts with its own engine and HTTP client.
    PromoWorld w(c.url);
    CPManager* m = CPManager::Instance();
    w.f.Simulate(3.05);
    // The document exists even for the cases that can't connect, so a non-null pointer says
    // nothing about success; the ready flags do.
    ASSERT_NE(m->CpAdsXml, nullptr) << "the fetch has started";
    const uint64_t framesBefore = w.f.engine().GetTime().FrameCount();
    // Connect 1 s, total 2 s, low speed 1 s: every case ends well within 4 s.
    EXPECT_TRUE(w.StepUntil([&] { return w.client.InFlight() == 0; }, 4.0));
    // One more frame after the last request has ended, so the manager has had its turn to act on
    // the result.
    w.f.Step();
    EXPECT_FALSE(AnyReady(*m));
    EXPECT_EQ(m->GetInterstitialAdImage(), nullptr);
    // The frames went on while the request was out.
    EXPECT_GT(w.f.engine().GetTime().FrameCount(), framesBefore);
  }
  // The client gave up before the server had sent its full body.
  EXPECT_LT(hostile.EndlessBytesSent(), fs::test::LocalServer::kEndlessTotalBytes);
}

TEST(CPManager, AFailedInterstitialImageLeavesItNotReadyWithoutRetry) {
  CatalogueServer server;
  fs::test::LocalServer hostile;
  // Each entry's image fails: the first path is not served and gives 404, the other two come from
  // the hostile server. The checks below hold whichever entry is chosen.
  server.Serve("/cat.xml", CatalogueXml("", "",
                                        AdXml({server.Url("/gone.png"), "https://s/a", "a"}) +
                                            AdXml({hostile.Url("/wide.png"), "https://s/b", "b"}) +
                                            AdXml({hostile.Url("/garbage"), "https://s/c", "c"})));
  PromoWorld w(server.Url("/cat.xml"));
  CPManager* m = CPManager::Instance();
  w.f.Simulate(3.05);
  // Ready entries alone would end the wait while the image is still being downloaded.
  ASSERT_TRUE(w.StepUntil([&] { return m->IsInterstitialAdsNodeReady && w.client.InFlight() == 0; }));
  EXPECT_FALSE(m->IsInterstitialAdReady());
  EXPECT_EQ(m->GetInterstitialAdImage(), nullptr);
  // The chosen entry's link is kept though its picture never came.
  EXPECT_FALSE(m->GetInterstitialAdStoreLink().empty());
  // Taken as a baseline instead of expecting 1, since another entry may have been chosen and this
  // path not asked for at all.
  const int asked = server.Hits("/gone.png");
  w.StepFor(0.3);
  EXPECT_EQ(server.Hits("/gone.png"), asked) << "no retry";
  EXPECT_EQ(w.client.InFlight(), 0u);
}

TEST(CPManager, EachLoadChoosesAgainAndOnlyTheLatestDownloadCounts) {
  CatalogueServer server;
  server.Serve("/cat.xml", CatalogueXml("", "",
                                        AdXml({server.Url("/a.png"), "https://s/a", "a"}) +
                                            AdXml({server.Url("/b.png"), "https://s/b", "b"})));
  // The sizes differ, so the width alone tells which picture arrived: 2 for a, 3 for b.
  server.Serve("/a.png", Png(2, 2), "image/png");
  server.Serve("/b.png", Png(3, 3), "image/png");
  PromoWorld w(server.Url("/cat.xml"));
  CPManager* m = CPManager::Instance();
  w.f.Simulate(3.05);
  ASSERT_TRUE(w.StepUntil([m] { return m->IsInterstitialAdReady(); }));
  bool sawA = false, sawB = false;
  // Stops as soon as both entries have been seen. If each choice were an even one between the two,
  // twelve checked loads would all give the same entry in about 1 of 2,048 runs (2 × 1/2^12).
  for (int i = 0; i < 12 && !(sawA && sawB); ++i) {
    m->LoadInterstitialAd();
    EXPECT_FALSE(m->IsInterstitialAdReady()) << "cleared by every load";
    // A second load at once supersedes the first one's download.
    m->LoadInterstitialAd();
    ASSERT_TRUE(w.StepUntil([m] { return m->IsInterstitialAdReady(); }));
    const std::string link = m->GetInterstitialAdStoreLink();
    const int side = m->GetInterstitialAdImage()->width;
    // The picture always belongs to the chosen entry.
    EXPECT_EQ(side, link == "https://s/a" ? 2 : 3) << link;
    sawA = sawA || link == "https://s/a";
    sawB = sawB || link == "https://s/b";
  }
  EXPECT_TRUE(sawA && sawB) << "both entries come up over a dozen loads";
}

}  // namespace
