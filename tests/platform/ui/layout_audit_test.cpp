#include "platform/ui/layout_audit.h"

#include <gtest/gtest.h>

#include "platform/engine/ui_components.h"
#include "platform/ui/scene_ui.h"
#include "support/engine_fixture.h"

namespace fs {
namespace {

// UI objects on a 1280x720 canvas, placed by their centre from the lower left.
struct Screen {
  testing::EngineFixture f;
  Engine& e = f.engine();
  SceneObject root = Make("Canvas", {}, {640, 360}, {1280, 720});

  SceneObject Make(const char* name, SceneObject parent, Vec2 centre, Vec2 size) {
    SceneObject o = e.CreateObject(name, parent);
    auto* rt = o.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    if (parent.IsAlive()) {
      Rect p = CanvasRectOf(parent);
      centre = {centre.x - p.x, centre.y - (720 - p.y - p.height)};
    }
    rt->anchoredPosition = centre;
    rt->sizeDelta = size;
    return o;
  }
  SceneObject Panel(const char* name, Vec2 centre, Vec2 size, float alpha, bool blocks = true) {
    SceneObject o = Make(name, root, centre, size);
    auto* image = o.AddComponent<Image>();
    image->color = {0.1f, 0.1f, 0.1f, alpha};
    image->raycastTarget = blocks;
    return o;
  }
  SceneObject Label(const char* name, SceneObject parent, Vec2 centre, const char* text, Vec2 size = {300, 40}) {
    SceneObject o = Make(name, parent, centre, size);
    auto* t = o.AddComponent<Text>();
    t->text = text;
    t->fontSize = 30;
    return o;
  }
  SceneObject Btn(const char* name, SceneObject parent, Vec2 centre, Vec2 size = {200, 80}) {
    SceneObject o = Make(name, parent, centre, size);
    o.AddComponent<Image>()->color = {1, 0.6f, 0.1f, 1};
    o.AddComponent<Button>();
    Label((std::string(name) + "Text").c_str(), o, centre, "Go", size);
    return o;
  }
  std::vector<std::string> Audit(std::vector<ReservedRect> banners = {}) {
    return AuditLayout(e, CollectSceneUi(e).elements, banners, {1280, 720});
  }
};

// Canvas rects are y-down: a 300x250 banner in the top left corner.
const ReservedRect kCornerBanner{"banner slot 1", {0, 0, 300, 250}};

TEST(LayoutAudit, ABannerOverAClickableButtonOrATextIsAFaultAndClearSpaceIsNot) {
  Screen s;
  s.Btn("PlayBtn", s.root, {150, 600});  // top 80..160 in y-down: under the banner
  s.Label("Title", s.root, {640, 650}, "FARESTAGE");
  EXPECT_EQ(s.Audit({kCornerBanner}), (std::vector<std::string>{"banner slot 1 covers button PlayBtn",
                                                                "banner slot 1 covers text PlayBtnText \"Go\""}));
  // Moved right of the banner, and a text whose rect but not whose words
  // reach under it: clean.
  Screen clear;
  clear.Btn("PlayBtn", clear.root, {500, 600});
  clear.Label("Title", clear.root, {400, 690}, "Hi", {400, 40});
  EXPECT_EQ(clear.Audit({kCornerBanner}), std::vector<std::string>{});
}

TEST(LayoutAudit, WhatAnOpaquePanelHidesOrABlockingPanelDisablesIsNotCoveredByTheBanner) {
  Screen s;
  s.Btn("PlayBtn", s.root, {150, 600});
  // The loading screen: opaque, whole window, with its text in the middle.
  SceneObject loading = s.Panel("LoadingPanel", {640, 360}, {1280, 720}, 1);
  s.Label("LoadingText", loading, {640, 360}, "Loading...");
  EXPECT_TRUE(s.Audit({kCornerBanner}).empty());

  // A dimming pop-up leaves the button visible but not clickable: its label
  // under the banner is still a fault, the button itself no longer is.
  Screen dim;
  dim.Btn("PlayBtn", dim.root, {150, 600});
  dim.Panel("Dim", {640, 360}, {1280, 720}, 0.55f);
  EXPECT_EQ(dim.Audit({kCornerBanner}), (std::vector<std::string>{"banner slot 1 covers text PlayBtnText \"Go\""}));
}

TEST(LayoutAudit, OwnTextsAndButtonsOverEachOtherOrCutByAPanelAreFaults) {
  // A result title over the clock behind a dimming backdrop.
  Screen s;
  s.Label("VX_Timetext", s.root, {640, 620}, "03:01");
  SceneObject failed = s.Panel("failedP", {640, 360}, {1280, 720}, 0.55f);
  s.Label("Title", failed, {640, 615}, "Level failed", {700, 70});
  EXPECT_EQ(s.Audit(), (std::vector<std::string>{"text Title \"Level failed\" lies over text VX_Timetext \"03:01\""}));

  // An opaque box across half of a title: cut. Across all of it: hidden.
  Screen cut;
  cut.Label("Title", cut.root, {640, 600}, "FARESTAGE");
  cut.Panel("PrivacyBox", {640, 400}, {900, 400}, 0.97f);
  EXPECT_EQ(cut.Audit(), (std::vector<std::string>{"text Title \"FARESTAGE\" is cut by PrivacyBox"}));
  Screen hidden;
  hidden.Label("Title", hidden.root, {640, 600}, "FARESTAGE");
  hidden.Panel("Box", {640, 500}, {900, 400}, 0.97f);
  EXPECT_TRUE(hidden.Audit().empty());

  // A button's own label is not an overlap; two buttons over each other are.
  Screen buttons;
  buttons.Btn("RestartBtn", buttons.root, {500, 300});
  buttons.Btn("HomeBtn", buttons.root, {600, 300});
  std::vector<std::string> found = buttons.Audit();
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0], "button HomeBtn lies over button RestartBtn");
}

TEST(LayoutAudit, ModalBoxMayCoverPartOfADimmedButtonAndNothingMayLeaveTheWindow) {
  Screen s;
  s.Btn("NoThanksBtn", s.root, {640, 300});
  s.Panel("Dim", {640, 360}, {1280, 720}, 0.55f);
  s.Panel("Box", {640, 422.5f}, {600, 195}, 0.97f);  // over the button's top edge, not its label
  EXPECT_EQ(s.Audit(), std::vector<std::string>{});

  Screen off;
  off.Btn("Edge", off.root, {1250, 360});
  EXPECT_EQ(off.Audit(), (std::vector<std::string>{"button Edge lies partly outside the window"}));
}

TEST(LayoutAudit, TextInkIsPlacedByAlignmentAndWrapsInItsRect) {
  UiElement e;
  e.kind = UiElement::Kind::Text;
  e.screenRect = {100, 100, 400, 200};
  e.fontSizePx = 20;
  e.text = "word";
  e.textAlign = TextAlign::UpperLeft;
  Rect ink = TextInkRect(e);
  EXPECT_FLOAT_EQ(ink.x, 100);
  EXPECT_FLOAT_EQ(ink.y, 100);
  EXPECT_FLOAT_EQ(ink.height, 20);
  EXPECT_GT(ink.width, 30);
  EXPECT_LT(ink.width, 70);
  e.textAlign = TextAlign::LowerRight;
  ink = TextInkRect(e);
  EXPECT_FLOAT_EQ(ink.x + ink.width, 500);
  EXPECT_FLOAT_EQ(ink.y + ink.height, 300);
  // Too long for one line of the rect: two lines, none wider than it.
  e.text = "a sentence long enough to need a second line here";
  ink = TextInkRect(e);
  EXPECT_FLOAT_EQ(ink.height, 40);
  EXPECT_LE(ink.width, 400);
  // A character of several UTF-8 bytes (an arrow icon) is one glyph wide,
  // not one per byte.
  e.text = "\u21B7";
  const float arrow = TextInkRect(e).width;
  e.text = "W";
  EXPECT_GT(arrow, TextInkRect(e).width * 0.9f);
  EXPECT_LT(arrow, TextInkRect(e).width * 2);
}

}  // namespace
}  // namespace fs
