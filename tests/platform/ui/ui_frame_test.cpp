// The window's UI inside the engine's frame: clicks of a drawn frame are
// pressed in the next frame's poll step, before the overlays read the input
// and before any behaviour's Update; each click is pressed once.

#include "platform/ui/ui_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui_painter.h"
#include "support/engine_fixture.h"

namespace fs {
namespace {

std::vector<std::string>* g_log = nullptr;

class Logger : public Behaviour {
 public:
  void Update() override { g_log->push_back("Update"); }
};

class RecordingOverlay final : public UiOverlay {
 public:
  std::vector<std::string>& log;
  explicit RecordingOverlay(std::vector<std::string>& l) : log(l) {}
  void Input(Engine&, const UiFrameInput& frame) override {
    log.push_back("overlay clicked=" + std::to_string(frame.last.clicked.size()));
  }
  void AddElements(Engine&, const SceneUi&, std::vector<UiElement>& out, Vec2) override {
    UiElement e;
    e.kind = UiElement::Kind::Image;
    e.text = "overlay";
    out.push_back(e);
  }
};

TEST(UiFrame, ClicksArePressedOnceInsideTheNextFramesPollStep) {
  std::vector<std::string> log;
  g_log = &log;
  testing::EngineFixture f;
  Engine& e = f.engine();
  SceneObject play = e.CreateObject("Playbtn");
  auto* rt = play.AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  rt->sizeDelta = {200, 100};
  play.AddComponent<Image>();
  play.AddComponent<Button>()->AddListener([&] {
    log.push_back("click frame " + std::to_string(e.GetTime().FrameCount()));
  });
  e.CreateObject("logger").AddComponent<Logger>();
  f.Step();
  log.clear();

  UiFrame ui(e);
  RecordingOverlay overlay(log);
  ui.AddOverlay(&overlay);
  NullUiPainter painter;
  InputState input;
  input.widthPx = 1280;
  input.heightPx = 720;
  input.mousePositionPx = {640, 360};
  const uint64_t before = e.GetTime().FrameCount();
  for (bool down : {true, false}) {
    ui.SetInput(input, {1280, 720});
    f.Step();
    input.mouse.ClearEdges();
    input.mouse.Set(static_cast<std::size_t>(MouseButton::Left), down);
    const std::vector<UiElement>& drawn = ui.Compose({1280, 720});
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().text, "overlay") << "the overlays draw over the scene's UI";
    ui.Drawn(painter.Draw(drawn, input));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"overlay clicked=0", "Update", "overlay clicked=0", "Update"}))
      << "released after the second frame was drawn: nothing pressed yet";
  log.clear();
  ui.SetInput(input, {1280, 720});
  f.Step();
  ui.SetInput(input, {1280, 720});
  f.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"click frame " + std::to_string(before + 3), "overlay clicked=1", "Update",
                                           "overlay clicked=0", "Update"}));
  g_log = nullptr;
}

TEST(UiFrame, PressesAShownButtonByNameInThePollStep) {
  testing::EngineFixture f;
  Engine& e = f.engine();
  int presses = 0;
  SceneObject b = e.CreateObject("Nextbtn");
  b.AddComponent<Button>()->AddListener([&] { ++presses; });
  UiFrame ui(e);
  ui.Press("Nextbtn");
  EXPECT_EQ(presses, 0) << "waits for the frame";
  f.Step();
  EXPECT_EQ(presses, 1);
  f.Step();
  EXPECT_EQ(presses, 1);
  b.SetActive(false);
  ui.Press("Nextbtn");
  f.Step();
  EXPECT_EQ(presses, 1) << "a hidden button is not pressed";
}

}  // namespace
}  // namespace fs
