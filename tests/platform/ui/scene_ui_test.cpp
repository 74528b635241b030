/*
 * Builds small UI scenes and follows them from anchored rects to pressed buttons. CollectSceneUi
 * flattens the live objects into elements and buttons, the null painter turns the elements and the
 * mouse state into clicks, and ApplyUiClicks passes those to the listeners and returns how many it
 * pressed. Clicks belong to the list they were drawn from, so a list is collected, drawn and
 * applied together in each poll.
 */
#include "platform/ui/scene_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "platform/ui/ui_painter.h"
#include "support/engine_fixture.h"

namespace fs {
namespace {

// Anchors are fractions of the parent's rect, measured from its lower left. With equal anchors
// `size` is the object's own size; with anchors apart it is added to the span between them, so {0,
// 0} to {1, 1} with size {0, 0} fills the parent.
SceneObject Panel(Engine& e, const char* name, SceneObject parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos,
                  Vec2 size) {
  SceneObject o = e.CreateObject(name, parent);
  auto* rt = o.AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return o;
}

TEST(SceneUi, AnchoredRectsResolveInCanvasUnitsWithYDown) {
  testing::EngineFixture f;
  Engine& e = f.engine();
  // A full-screen panel, a button anchored to its lower-right corner.
  SceneObject panel = Panel(e, "MainP_VX", {}, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // The anchor is the corner at (1280, 720) in y-down units. Going 100 left and 60 up puts the
  // centre at (1180, 660), and half of 160x80 back from there gives the top left corner (1100,
  // 620).
  SceneObject btn = Panel(e, "Playbtn", panel, {1, 0}, {1, 0}, {-100, 60}, {160, 80});
  Rect p = CanvasRectOf(panel);
  EXPECT_EQ(p, (Rect{0, 0, 1280, 720}));
  Rect b = CanvasRectOf(btn);
  EXPECT_FLOAT_EQ(b.x, 1280 - 100 - 80);
  EXPECT_FLOAT_EQ(b.y, 720 - 60 - 40);
  EXPECT_FLOAT_EQ(b.width, 160);
  EXPECT_FLOAT_EQ(b.height, 80);
}

// The window collects into the same SceneUi every frame; what it holds must
// match a fresh collection whatever changed in between.
TEST(SceneUi, CollectingIntoLastFramesListMatchesAFreshOne) {
  testing::EngineFixture f;
  Engine& e = f.engine();
  SceneObject panel = Panel(e, "levelP", {}, {0, 0}, {1, 1}, {}, {});
  SceneObject title = Panel(e, "Title", panel, {0, 1}, {1, 1}, {0, -40}, {0, 80});
  auto* text = title.AddComponent<Text>();
  text->text = "Drive the passengers to the end point before the time runs out";
  SceneObject go = Panel(e, "Gobtn", panel, {0.5f, 0}, {0.5f, 0}, {0, 60}, {200, 100});
  go.AddComponent<Button>();
  go.AddComponent<Image>()->color = Color{0, 1, 0, 1};
  SceneObject hint = Panel(e, "Hint", panel, {0, 0}, {0, 0}, {100, 100}, {100, 40});
  hint.AddComponent<Text>()->text = "GO";

  // The sizes are compared first so that one index is valid in both lists. Buttons are compared by
  // count alone.
  auto same = [](const SceneUi& a, const SceneUi& b) {
    if (a.elements.size() != b.elements.size() || a.buttons.size() != b.buttons.size()) return false;
    for (size_t i = 0; i < a.elements.size(); ++i) {
      const UiElement &x = a.elements[i], &y = b.elements[i];
      if (x.kind != y.kind || !(x.screenRect == y.screenRect) || x.text != y.text || x.id != y.id ||
          x.order != y.order || !(x.object == y.object) || x.blocksInput != y.blocksInput)
        return false;
    }
    return true;
  };
  SceneUi reused;
  // The changes add up: each starts from the state the one before it left, so the reused list has
  // to shrink, grow and change its texts. The last one shows `go` again as well, because an
  // earlier step hid it.
  const std::function<void()> changes[] = {
      [] {},
      [&] { text->text = "Short"; },
      [&] { hint.SetActive(false); },
      [&] { text->text = "A much longer instruction than before, one character at a time"; },
      [&] { hint.SetActive(true); go.SetActive(false); },
      [&] { panel.SetActive(false); },
      [&] { panel.SetActive(true); go.SetActive(true); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    changes[i]();
    CollectSceneUi(e, {1280, 720}, reused);
    EXPECT_TRUE(same(reused, CollectSceneUi(e))) << "after change " << i;
  }
}

TEST(SceneUi, ClicksReachOnlyShownInteractableButtonsAndPopupsBlockWhatIsBehind) {
  testing::EngineFixture f;
  Engine& e = f.engine();
  SceneObject menu = Panel(e, "MainP_VX", {}, {0, 0}, {1, 1}, {}, {});
  SceneObject play = Panel(e, "Playbtn", menu, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 100});
  int plays = 0;
  auto* button = play.AddComponent<Button>();
  button->AddListener([&] { ++plays; });
  play.AddComponent<Image>()->color = Color{0, 0.5f, 1, 1};

  NullUiPainter painter;
  InputState input;
  input.widthPx = 1280;
  input.heightPx = 720;
  // A press and a release at p, as two polls.
  auto clickAt = [&](Vec2 p) {
    int pressed = 0;
    input.mousePositionPx = p;
    for (bool down : {true, false}) {
      // Last poll's edges go before the new state is set, so the first pass holds just the press
      // and the second just the release.
      input.mouse.ClearEdges();
      input.mouse.Set(static_cast<std::size_t>(MouseButton::Left), down);
      SceneUi ui = CollectSceneUi(e);
      pressed += ApplyUiClicks(ui, painter.Draw(ui.elements, input));
    }
    return pressed;
  };
  EXPECT_EQ(clickAt({640, 360}), 1);
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(clickAt({10, 10}), 0);

  // A pop-up's blocking background over everything.
  SceneObject popup = Panel(e, "NoInternetPopup", {}, {0, 0}, {1, 1}, {}, {});
  auto* bg = popup.AddComponent<Image>();
  bg->raycastTarget = true;
  EXPECT_EQ(clickAt({640, 360}), 0);
  // One cause at a time: the pop-up is hidden before the button is disabled, and the button is
  // enabled again before its parent is hidden.
  popup.SetActive(false);
  button->interactable = false;
  EXPECT_EQ(clickAt({640, 360}), 0);
  button->interactable = true;
  menu.SetActive(false);
  EXPECT_EQ(clickAt({640, 360}), 0);
  EXPECT_EQ(plays, 1);
}

}  // namespace
}  // namespace fs
