#include "menus/privacy_handler.h"

#include "ads/ads_manager.h"

void PrivacyHandler::Start() {
  PrivacyPolicyBtn = Object().GetComponent<fs::Button>();
  // The listener reaches the ad manager at click time, so it follows the
  // live manager rather than one that may be gone by then.
  if (fs::Button* button = PrivacyPolicyBtn.Get())
    button->AddListener([] { AdsManager::Instance()->ShowPrivacyPolicy(); });
}
