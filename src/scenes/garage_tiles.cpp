/*
 * Restyles the garage tiles from the menu controller's state: SelectedVehicleIndex_VX picks the
 * lit tile, and whether a tile's LOCKED child is active tells locked from owned. Update works the
 * look out afresh each time, so the component keeps no record of the previous selection.
 */
#include "scenes/garage_tiles.h"

#include <string>

#include "menus/main_script_vxus.h"
#include "platform/engine/ui_components.h"

namespace scenes {

namespace {

constexpr float kVeilAlpha = 0.6f;
constexpr float kLitVeilAlpha = 0.15f;
constexpr fs::Color kPriceColor{1.0f, 0.84f, 0.25f, 1};
constexpr fs::Color kLitPriceColor{0.5f, 0.32f, 0.0f, 1};

void Recolour(fs::SceneObject text, fs::Color color) {
  if (auto* t = text.GetComponent<fs::Text>()) t->color = color;
}

}  // namespace

void GarageTiles::Update() {
  MainScript_VXus* m = menu.Get();
  if (!m) return;
  for (std::size_t i = 0; i < m->SelBTn_VX.size(); ++i) {
    fs::SceneObject tile = m->SelBTn_VX[i];
    const bool lit = static_cast<int32_t>(i) == m->SelectedVehicleIndex_VX;
    if (auto* image = tile.GetComponent<fs::Image>()) image->color = lit ? kLitTile : kTile;
    const float scale = lit ? kLitScale : 1.0f;
    // Written only on a change, so an unchanged tile's transform is left alone.
    if (tile.LocalScale().x != scale) tile.SetLocalScale({scale, scale, 1});
    fs::SceneObject locked = tile.Find("LOCKED");
    if (auto* veil = locked.GetComponent<fs::Image>()) veil->color.a = lit ? kLitVeilAlpha : kVeilAlpha;
    Recolour(locked.Find("LockIcon"), lit ? kLitPriceColor : kPriceColor);
    Recolour(locked.Find("LockPrice"), lit ? kLitPriceColor : kPriceColor);
    // The number stands in the middle of an owned tile, above the price of
    // a locked one.
    if (auto* number = tile.Find(std::string(tile.Name()) + "Text").GetComponent<fs::RectTransform>()) {
      const bool owned = !locked.ActiveSelf();
      // Owned, the anchors span the whole tile with no inset; locked, the number is a 130 by 40
      // box placed 24 units below the middle of the top edge.
      number->anchorMin = owned ? fs::Vec2{0, 0} : fs::Vec2{0.5f, 1};
      number->anchorMax = owned ? fs::Vec2{1, 1} : fs::Vec2{0.5f, 1};
      number->anchoredPosition = owned ? fs::Vec2{0, 0} : fs::Vec2{0, -24};
      number->sizeDelta = owned ? fs::Vec2{0, 0} : fs::Vec2{130, 40};
    }
  }
}

}  // namespace scenes
