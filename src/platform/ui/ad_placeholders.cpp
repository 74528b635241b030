/*
 * Turns the ad service's state into overlay boxes, and clicks on those boxes back into calls on
 * the service. AddElements tags its two buttons with fixed ids, and Input looks for the same ids
 * among the clicks in frame.last. Whether an ad is up is asked of the service on each pass, not
 * remembered here.
 */
#include "platform/ui/ad_placeholders.h"

#include <algorithm>

#include "platform/ads_sdk/ads_sdk.h"

namespace fs {

UiElement OverlayBox(uint64_t id, Rect rect, Color color, std::string text, int order, float fontSize) {
  UiElement e;
  e.kind = id ? UiElement::Kind::Button : UiElement::Kind::Image;
  e.id = id;
  e.screenRect = rect;
  e.color = color;
  e.text = std::move(text);
  e.textColor = {1, 1, 1, 1};
  e.fontSizePx = fontSize;
  e.order = order;
  e.blocksInput = id == 0;
  return e;
}

bool IsHeld(const UiInteraction& ui, uint64_t id) { return std::find(ui.held.begin(), ui.held.end(), id) != ui.held.end(); }

bool IsClicked(const UiInteraction& ui, uint64_t id) {
  return std::find(ui.clicked.begin(), ui.clicked.end(), id) != ui.clicked.end();
}

void AdPlaceholders::Input(Engine& engine, const UiFrameInput& frame) {
  auto* ads = engine.Service<ads::AdsSdk>();
  if (!ads) return;
  // Earning comes before closing, so if both ids were clicked in one frame the reward is requested
  // while the ad is still up.
  if (IsClicked(frame.last, kIdEarn)) ads->EarnShownAdReward();
  if (IsClicked(frame.last, kIdClose)) ads->CloseShownAd();
}

void AdPlaceholders::AddElements(Engine& engine, const SceneUi&, std::vector<UiElement>& out, Vec2 canvas) {
  auto* ads = engine.Service<ads::AdsSdk>();
  if (!ads) return;
  // Three layers from 1048576 up: banners, then the full-screen panel, then its buttons, which the
  // panel would otherwise cover.
  const int top = 1 << 20;
  ads->VisibleBanners(canvas, m_banners);
  for (const ads::BannerPlacement& b : m_banners)
    out.push_back(OverlayBox(0, {b.rect.origin.x, b.rect.origin.y, b.rect.size.x, b.rect.size.y},
                             {0.15f, 0.15f, 0.2f, 0.9f}, "Advertisement", top, 18));
  if (auto shown = ads->ShownAd()) {
    out.push_back(OverlayBox(0, {0, 0, canvas.x, canvas.y}, {0.05f, 0.05f, 0.08f, 0.97f},
                             "Advertisement (" + shown->unitId + ")", top + 1, 36));
    // On a canvas 1920 wide this spans x 1830 to 1900, leaving a margin of 20.
    out.push_back(OverlayBox(kIdClose, {canvas.x - 90, 20, 70, 70}, {0.6f, 0.1f, 0.1f, 1}, "X", top + 2));
    if (shown->format != ads::AdFormat::Interstitial && !shown->rewardEarned)
      out.push_back(OverlayBox(kIdEarn, {canvas.x / 2 - 160, canvas.y - 160, 320, 90}, {0.1f, 0.5f, 0.2f, 1},
                               "Watch to the end", top + 2));
  }
}

}  // namespace fs
