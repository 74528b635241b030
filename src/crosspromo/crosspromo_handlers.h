#pragma once
// Makes the cross-promotion operations that other screens call reachable by
// name from scenario scripts ("call CPInterstitialAd.ShowAd"). The views'
// own button handlers are reached by clicking their buttons. Call once
// before running a script; calling again replaces the same entries.

namespace crosspromo {

void RegisterCrossPromoHandlers();

}  // namespace crosspromo
