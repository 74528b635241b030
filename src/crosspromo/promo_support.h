#pragma once
// Small pieces the cross-promotion manager and its views share: the remove-ads
// question, opening a store link behind the allow-list, and turning a
// downloaded image into a sprite.

#include <string_view>
#include <vector>
#include <string>

#include "platform/engine/ui_components.h"
#include "platform/net/http_types.h"

namespace fs {
class Engine;
}

namespace crosspromo {

// AdsManager::Instance()->GetRemoveAdsStatus(): anything stored under
// "IsAdRemoved" but "No" counts as removed.
[[nodiscard]] bool AdsRemoved();

// Opens url through the application when it is https or uses one of
// extraSchemes; otherwise does nothing at all (no message, no record), so a
// catalogue cannot make the game launch anything else. True when handed on.
bool OpenStoreLink(fs::Engine& engine, std::string_view url, const std::vector<std::string>& extraSchemes);

// The whole image as a sprite (the sprite is centred on its rectangle, which
// is the pivot the promotions ask for); null for an image without pixels.
[[nodiscard]] fs::SpritePtr SpriteFromImage(fs::HttpImage image, std::string name);

}  // namespace crosspromo
