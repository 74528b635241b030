/*
 * Enters ShowAd and LoadInterstitialAd in the handler registry as member function pointers, each
 * under its class name and method name.
 */
#include "crosspromo/crosspromo_handlers.h"

#include "crosspromo/cp_interstitial_ad.h"
#include "crosspromo/cp_manager.h"
#include "state/handler_registry.h"

namespace crosspromo {

void RegisterCrossPromoHandlers() {
  shared::Handlers<CPInterstitialAd>("CPInterstitialAd").Add("ShowAd", &CPInterstitialAd::ShowAd);
  shared::Handlers<CPManager>("CPManager").Add("LoadInterstitialAd", &CPManager::LoadInterstitialAd);
}

}  // namespace crosspromo
