#pragma once
// A banner view made by AdsSdk::CreateBannerView for one unit id, size and
// position. Like the real SDK's, a new view is set to be visible: it appears
// as soon as an ad has loaded into it unless it is hidden first.
//
// LoadAd completes on a later AdsSdk::Update with OnBannerAdLoaded or
// OnBannerAdLoadFailed, on the main thread. Show and Hide act at once and fire
// no callback. After Destroy the view is off screen, inert, and its handlers
// are released.

#include <functional>
#include <memory>
#include <string>

#include "platform/ads_sdk/ad_types.h"

namespace fs::ads {

namespace detail {
class AdNetwork;
}

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  class Key {
    friend class detail::AdNetwork;
    Key() = default;
  };
  BannerView(Key, std::weak_ptr<detail::AdNetwork> network, std::string unitId, AdSize size,
             AdPosition position);
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void LoadAd(AdRequest request = {});
  void Show();
  void Hide();
  void Destroy();

  [[nodiscard]] const std::string& UnitId() const { return m_unitId; }
  [[nodiscard]] AdSize Size() const { return m_size; }
  [[nodiscard]] AdPosition Position() const { return m_position; }
  // Shown rather than hidden; says nothing about whether an ad has loaded.
  [[nodiscard]] bool IsVisible() const { return m_visible; }
  [[nodiscard]] bool IsLoaded() const { return m_loaded; }
  [[nodiscard]] bool IsDestroyed() const { return m_destroyed; }
  // Drawn on screen: visible, loaded and not destroyed.
  [[nodiscard]] bool IsOnScreen() const { return m_visible && m_loaded && !m_destroyed; }
  [[nodiscard]] ScreenRect Rect(Vec2 screenSize) const {
    return PlaceBanner(m_size, m_position, screenSize);
  }

  std::function<void()> OnBannerAdLoaded;
  std::function<void(const AdError&)> OnBannerAdLoadFailed;

 private:
  friend class detail::AdNetwork;

  std::weak_ptr<detail::AdNetwork> m_network;
  std::string m_unitId;
  AdSize m_size;
  AdPosition m_position;
  bool m_visible = true;
  bool m_loaded = false;
  bool m_destroyed = false;
};

}  // namespace fs::ads
