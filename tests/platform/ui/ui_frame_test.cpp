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

// A screen of buttons moved through with keys and the pad, drawn by the
// null painter each frame as the window would.
struct KeyScreen {
  testing::EngineFixture f;
  UiFrame ui{f.engine()};
  NullUiPainter painter;
  InputState input;
  std::vector<std::string> pressed;

  KeyScreen() {
    input.widthPx = 1280;
    input.heightPx = 720;
    ui.SetNavigation(true);
  }
  Engine& e() { return f.engine(); }
  // A button centred at `centre` (canvas units, y down) under `parent`.
  SceneObject MakeButton(const std::string& name, Vec2 centre, SceneObject parent = {}) {
    SceneObject o = e().CreateObject(name, parent);
    auto* rt = o.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = {centre.x, 720 - centre.y};
    rt->sizeDelta = {160, 70};
    o.AddComponent<Image>();
    o.AddComponent<Button>()->AddListener([this, name] { pressed.push_back(name); });
    return o;
  }
  // A full-screen backdrop that takes every click, as a pop-up's.
  SceneObject MakePopup(const std::string& name) {
    SceneObject o = e().CreateObject(name);
    auto* rt = o.AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    o.AddComponent<Image>()->raycastTarget = true;
    return o;
  }
  void Frame() {
    ui.SetInput(input, {1280, 720});
    f.Step();
    input.keys.ClearEdges();
    input.gamepad.buttons.ClearEdges();
    input.mouse.ClearEdges();
    ui.Drawn(painter.Draw(ui.Compose({1280, 720}), input));
  }
  void Tap(Key key) {
    input.keys.Set(static_cast<std::size_t>(key), true);
    Frame();
    input.keys.Set(static_cast<std::size_t>(key), false);
    Frame();
  }
  void TapPad(GamepadButton button) {
    input.gamepad.connected = true;
    input.gamepad.buttons.Set(static_cast<std::size_t>(button), true);
    Frame();
    input.gamepad.buttons.Set(static_cast<std::size_t>(button), false);
    Frame();
  }
  std::string Focus() {
    SceneObject o = e().Handle(ui.FocusedObject());
    return o.IsAlive() ? std::string(o.Name()) : "-";
  }
  // The focus outline is drawn over everything else.
  bool Outlined() {
    for (const UiElement& el : ui.Compose({1280, 720}))
      if (el.kind == UiElement::Kind::Image && el.order == 1 << 30) return true;
    return false;
  }
};

class BackRecorder final : public UiOverlay {
 public:
  std::vector<bool> taken;
  void Input(Engine&, const UiFrameInput& frame) override { taken.push_back(frame.backTaken); }
  void AddElements(Engine&, const SceneUi&, std::vector<UiElement>&, Vec2) override {}
};

TEST(UiFrameKeys, EscapeAndPadBPressTheTopmostWayBackAndSayTheyDid) {
  KeyScreen s;
  BackRecorder recorder;
  s.ui.AddOverlay(&recorder);
  s.MakeButton("Play", {640, 360});
  s.MakeButton("ScreenBack", {1100, 650}).GetComponent<Button>()->goesBack = true;
  s.Frame();
  s.Tap(Key::Escape);
  EXPECT_EQ(s.pressed, std::vector<std::string>{"ScreenBack"});

  // A pop-up over the screen: its own way back, not the one it covers.
  SceneObject popup = s.MakePopup("Popup");
  s.MakeButton("PopupYes", {500, 400}, popup);
  s.MakeButton("PopupNo", {780, 400}, popup).GetComponent<Button>()->goesBack = true;
  s.Frame();
  recorder.taken.clear();
  s.Tap(Key::Escape);
  s.TapPad(GamepadButton::B);
  EXPECT_EQ(s.pressed, (std::vector<std::string>{"ScreenBack", "PopupNo", "PopupNo"}));
  EXPECT_EQ(recorder.taken, (std::vector<bool>{true, false, true, false}))
      << "the overlays hear that the press went back, on its frame only";

  // While the keys drive (navigation off), Escape is theirs.
  s.ui.SetNavigation(false);
  recorder.taken.clear();
  s.Tap(Key::Escape);
  EXPECT_EQ(s.pressed.size(), 3u);
  EXPECT_EQ(recorder.taken, (std::vector<bool>{false, false}));
}

TEST(UiFrameKeys, FocusStartsOnTheScreensFirstButtonNeverOnASkippedOneAndFollowsNewScreens) {
  KeyScreen s;
  s.MakeButton("Horn", {640, 360}).GetComponent<Button>()->keyNavigation = KeyNavigation::Skip;
  s.MakeButton("Near", {640, 460});
  SceneObject go = s.MakeButton("Go", {640, 650});
  go.GetComponent<Button>()->keyNavigation = KeyNavigation::First;
  s.Frame();
  EXPECT_EQ(s.Focus(), "-") << "no focus before a key is used";
  s.Tap(Key::Down);
  EXPECT_EQ(s.Focus(), "Go") << "the first press shows where the focus starts";
  s.Tap(Key::Up);
  EXPECT_EQ(s.Focus(), "Near");
  s.Tap(Key::Up);
  EXPECT_EQ(s.Focus(), "Near") << "the skipped button never takes the focus";
  s.Tap(Key::Enter);
  EXPECT_EQ(s.pressed, std::vector<std::string>{"Near"});

  // The screen changes under the focus: with the keys in use, the new
  // screen's starting button takes it without a press.
  s.e().Find("Near").SetActive(false);
  s.Frame();
  s.Frame();
  EXPECT_EQ(s.Focus(), "Go");
}

// A side action (Watch replay under a result panel's offer) is there before
// the offer has slid in: the focus waits for the offer rather than start on
// it, and the arrows still reach it.
TEST(UiFrameKeys, FocusNeverStartsOnASideActionButTheArrowsReachIt) {
  KeyScreen s;
  s.MakeButton("Watch", {640, 650}).GetComponent<Button>()->keyNavigation = KeyNavigation::NeverFirst;
  s.Frame();
  s.Tap(Key::Down);
  EXPECT_EQ(s.Focus(), "-") << "the side action alone is no place to start";
  s.MakeButton("Offer", {640, 400});
  s.Frame();
  s.Frame();
  EXPECT_EQ(s.Focus(), "Offer");
  s.Tap(Key::Down);
  EXPECT_EQ(s.Focus(), "Watch");
  s.Tap(Key::Enter);
  EXPECT_EQ(s.pressed, std::vector<std::string>{"Watch"});
}

TEST(UiFrameKeys, TheOutlineShowsOnlyWhileKeysAreInUse) {
  KeyScreen s;
  s.MakeButton("Play", {640, 360});
  s.Frame();
  EXPECT_FALSE(s.Outlined());
  s.Tap(Key::Down);
  EXPECT_TRUE(s.Outlined());
  // The mouse moves: the pointer takes over and the outline goes.
  s.input.mouseSeen = true;
  s.input.mousePositionPx = {100, 100};
  s.Frame();
  EXPECT_EQ(s.Focus(), "-");
  EXPECT_FALSE(s.Outlined());
  s.Frame();
  EXPECT_FALSE(s.Outlined()) << "a still mouse does not bring the focus back";
  s.Tap(Key::Right);
  EXPECT_TRUE(s.Outlined());
  // Driving: no outline stays on a button meanwhile; back in the menus the
  // focus is where it was.
  const std::string before = s.Focus();
  s.ui.SetNavigation(false);
  s.Frame();
  EXPECT_FALSE(s.Outlined());
  s.ui.SetNavigation(true);
  s.Frame();
  EXPECT_TRUE(s.Outlined());
  EXPECT_EQ(s.Focus(), before);
}

}  // namespace
}  // namespace fs
