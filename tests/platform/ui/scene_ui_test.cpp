#include "platform/ui/scene_ui.h"

#include <gtest/gtest.h>

#include "platform/ui/ui_painter.h"
#include "support/engine_fixture.h"

namespace fs {
namespace {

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
  SceneObject btn = Panel(e, "Playbtn", panel, {1, 0}, {1, 0}, {-100, 60}, {160, 80});
  Rect p = CanvasRectOf(panel);
  EXPECT_EQ(p, (Rect{0, 0, 1280, 720}));
  Rect b = CanvasRectOf(btn);
  EXPECT_FLOAT_EQ(b.x, 1280 - 100 - 80);
  EXPECT_FLOAT_EQ(b.y, 720 - 60 - 40);
  EXPECT_FLOAT_EQ(b.width, 160);
  EXPECT_FLOAT_EQ(b.height, 80);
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
