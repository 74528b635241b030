#pragma once
// AdPlaceholders: how the stand-in advertising SDK looks in the window. A
// grey box on each visible banner slot; a shown full-screen advertisement
// covers the window with its unit id, a close button and, for a rewarded
// one not yet earned, a "Watch to the end" button that earns its reward.
// Reads the engine's AdsSdk service each frame; without one it adds nothing.

#include <cstdint>
#include <vector>

#include "platform/ads_sdk/ad_types.h"
#include "platform/ui/ui_frame.h"

namespace fs {

class AdPlaceholders final : public UiOverlay {
 public:
  // Ids of the placeholder's buttons, far above the scene's own.
  static constexpr uint64_t kIdClose = 1ull << 40;
  static constexpr uint64_t kIdEarn = kIdClose + 1;

  void Input(Engine& engine, const UiFrameInput& frame) override;
  void AddElements(Engine& engine, const SceneUi& ui, std::vector<UiElement>& out, Vec2 canvas) override;

 private:
  std::vector<ads::BannerPlacement> m_banners;  // kept between frames
};

// One painted box of the front end's own UI: a button when id is not 0,
// otherwise a panel that takes the clicks over it.
UiElement OverlayBox(uint64_t id, Rect rect, Color color, std::string text, int order, float fontSize = 28);
bool IsHeld(const UiInteraction& ui, uint64_t id);
bool IsClicked(const UiInteraction& ui, uint64_t id);

}  // namespace fs
