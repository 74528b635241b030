#pragma once
// A headless engine wired as the game services wire it for cross-promotion
// in the window (or headless with --real-http): a real libcurl client as its
// HTTP service (polled every frame), a prefs store with
// ads not removed, cross-promotion settings pointing at a local catalogue
// server, and short timeouts. Frames step on the manual clock; waits for the
// network sleep a little between frames and are bounded in real time.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "catalogue_server.h"
#include "crosspromo/cross_promo_settings.h"
#include "platform/engine/engine.h"
#include "platform/net/http_client.h"
#include "platform/prefs/memory_prefs_store.h"
#include "state/prefs_keys.h"
#include "support/engine_fixture.h"

namespace crosspromo::test {

inline CrossPromoSettings ShortSettings(const std::string& catalogueUrl) {
  CrossPromoSettings s;
  s.testCatalogueUrl = catalogueUrl;
  s.productionCatalogueUrl = catalogueUrl;
  for (fs::HttpOptions* o : {&s.catalogueRequest, &s.imageRequest}) {
    o->connectTimeoutSeconds = 1.0;
    o->totalTimeoutSeconds = 2.0;
    o->lowSpeedSeconds = 1;
  }
  return s;
}

struct PromoWorld {
  explicit PromoWorld(const std::string& catalogueUrl, bool adsRemoved = false)
      : settings(ShortSettings(catalogueUrl)) {
    // A proxy from the environment must not stand between us and 127.0.0.1.
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    prefs.SetString(prefs::kIsAdRemoved, adsRemoved ? prefs::kYes : prefs::kNo);
    fs::Engine& e = f.engine();
    e.SetPrefs(&prefs);
    e.SetService<fs::HttpService>(&client);
    e.SetService<CrossPromoSettings>(&settings);
    e.AddPoller([this] { client.Poll(); });
    e.GetApplication().urlOpener = [](std::string_view) { return true; };
  }

  // Steps frames until done() or boundSeconds of real time have passed.
  bool StepUntil(const std::function<bool()>& done, double boundSeconds = 5.0) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
      if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(boundSeconds)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      f.Step();
    }
    return true;
  }
  // Steps frames for a while of real time, letting the network move.
  void StepFor(double seconds) { StepUntil([] { return false; }, seconds); }

  CrossPromoSettings settings;
  fs::MemoryPrefsStore prefs;
  fs::HttpClient client;
  fs::testing::EngineFixture f;  // last: ends first, while the services live
};

}  // namespace crosspromo::test
