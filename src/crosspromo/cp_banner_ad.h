#pragma once
// CPBannerAd: a promotion button in a menu showing one catalogue entry of
// its type (a small icon or a rectangle) and opening that entry's store page
// when tapped. Views of one type share the lists of entries taken, so two of
// them never show the same entry at once; a view frees its entry when it is
// hidden or destroyed, when its image fails, or after a tap (which hides it
// for good). With ads removed the view and its button are destroyed.
//
// Before its first frame the view hides its button and waits, testing once
// per frame, until the manager's section is ready; it then takes a free entry
// at random and downloads its image, showing the button once it arrives.
// Waits and downloads end with the view's object.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/engine/component.h"
#include "platform/engine/ui_components.h"
#include "platform/net/http_types.h"

class CPBannerAd : public fs::Behaviour {
 public:
  enum class BannerAdType : int32_t { Icon = 0, Rect = 1 };

  std::string_view TypeName() const override { return "CPBannerAd"; }

  // Scene settings.
  BannerAdType bannerAdType = BannerAdType::Icon;
  fs::Ref<fs::Button> MyAdBtn;
  // Taken from MyAdBtn before the first frame.
  fs::SceneObject AdBtnObj;
  fs::Ref<fs::Image> AdImage;
  std::string AdStoreLink;
  // Set when the image is on the button and the button is shown.
  bool IsAdShowing = false;
  int32_t bannerIconAdSelectedToShow = 0;
  int32_t bannerRectAdSelectedToShow = 0;

  // Entry indexes taken by the views of each type, shared by every view of
  // the engine that is running (each test's engine starts with empty lists).
  static std::vector<int32_t>& bannerIconAdsCurrentlyShowing();
  static std::vector<int32_t>& bannerRectAdsCurrentlyShowing();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct TakenLists {
    std::vector<int32_t> icon;
    std::vector<int32_t> rect;
  };
  static std::shared_ptr<TakenLists> ListsOfCurrentEngine();

  fs::Sequence CheckForBannerIconAdCo();
  fs::Sequence CheckForBannerRectAdCo();
  fs::Sequence CheckForSectionCo(BannerAdType type);
  fs::Sequence DownloadBannerAdImageCo(std::string adimagelink);
  void SetupAd(pugi::xml_node currentAdShowingNode);
  void OnAdClick();
  void RemoveBannerFromList();
  std::vector<int32_t>& MyList();
  int32_t& MySelection();
  void CancelDownload();

  // Held by the view so that freeing its entry never depends on which engine
  // is current at the time (tear-down, another test's engine).
  std::shared_ptr<TakenLists> m_lists;
  // True from taking an entry until it is given back: an entry is given
  // back once, however often the view is hidden afterwards.
  bool m_holdsEntry = false;
  bool m_listenerAdded = false;
  fs::RequestId m_imageRequest = 0;
};
