// Which buttons the pointer clicks and holds, through the null painter (the
// same routing the ImGui painter uses), and the UI scale.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/ui_painter.h"

namespace fs {
namespace {

UiElement Button(std::uint64_t id, Rect r, int order = 0) {
  UiElement e;
  e.kind = UiElement::Kind::Button;
  e.screenRect = r;
  e.id = id;
  e.order = order;
  return e;
}

// A 1280 x 720 window, so canvas units are pixels.
class UiInput : public ::testing::Test {
 protected:
  UiInteraction Frame(Vec2 mouse, bool down) {
    InputState input;
    input.widthPx = m_width;
    input.heightPx = m_height;
    input.mousePositionPx = mouse;
    bool wasDown = m_down;
    input.mouse.down[0] = down;
    input.mouse.pressed[0] = down && !wasDown;
    input.mouse.released[0] = !down && wasDown;
    m_down = down;
    return m_painter.Draw(m_elements, input);
  }
  // Press and release at one place over two frames; returns the release frame.
  UiInteraction Click(Vec2 at) {
    Frame(at, true);
    return Frame(at, false);
  }

  std::vector<UiElement> m_elements;
  NullUiPainter m_painter;
  int m_width = 1280, m_height = 720;
  bool m_down = false;
};

using Ids = std::vector<std::uint64_t>;

TEST_F(UiInput, OnlyTheTopMostButtonUnderThePointerClicks) {
  // Listed top first, but the lower order is drawn and hit underneath.
  m_elements = {Button(2, {50, 50, 100, 100}, 5), Button(1, {0, 0, 200, 200}, 0)};
  EXPECT_EQ(Click({60, 60}).clicked, Ids{2});
  EXPECT_EQ(Click({10, 10}).clicked, Ids{1});
  EXPECT_TRUE(Click({500, 500}).clicked.empty());
  // Equal orders: the later one in the list is on top.
  m_elements = {Button(1, {0, 0, 200, 200}), Button(2, {0, 0, 200, 200})};
  EXPECT_EQ(Click({10, 10}).clicked, Ids{2});
}

TEST_F(UiInput, BlockingPanelsAndDisabledButtonsStopClicks) {
  UiElement panel;
  panel.kind = UiElement::Kind::Image;
  panel.screenRect = {0, 0, 400, 400};
  panel.order = 1;
  UiElement label = panel;
  label.kind = UiElement::Kind::Text;
  label.order = 2;
  m_elements = {Button(1, {0, 0, 100, 100}), label};
  // A label over a button lets the click through...
  EXPECT_EQ(Click({10, 10}).clicked, Ids{1});
  // ...a pop-up background does not.
  panel.blocksInput = true;
  m_elements = {Button(1, {0, 0, 100, 100}), panel, Button(3, {200, 200, 50, 50}, 2)};
  UiInteraction blocked = Click({10, 10});
  EXPECT_TRUE(blocked.clicked.empty());
  EXPECT_TRUE(blocked.pointerOverUi);
  EXPECT_EQ(Click({210, 210}).clicked, Ids{3});
  // A non-interactable button on top absorbs the click without firing.
  m_elements = {Button(1, {0, 0, 100, 100}), Button(4, {0, 0, 100, 100}, 1)};
  m_elements[1].interactable = false;
  EXPECT_TRUE(Click({10, 10}).clicked.empty());
}

TEST_F(UiInput, ClickNeedsPressAndReleaseOnTheSameButton) {
  m_elements = {Button(1, {0, 0, 100, 100}), Button(2, {200, 0, 100, 100})};
  Frame({10, 10}, true);
  EXPECT_TRUE(Frame({210, 10}, false).clicked.empty());  // released over another
  Frame({500, 500}, true);
  EXPECT_TRUE(Frame({10, 10}, false).clicked.empty());  // pressed on nothing
  // Pressed and released within a single poll.
  InputState quick;
  quick.widthPx = 1280;
  quick.heightPx = 720;
  quick.mousePositionPx = {10, 10};
  quick.mouse.pressed[0] = quick.mouse.released[0] = true;
  EXPECT_EQ(m_painter.Draw(m_elements, quick).clicked, Ids{1});
}

TEST_F(UiInput, HeldButtonsStayHeldUntilReleaseLikePedals) {
  m_elements = {Button(1, {0, 0, 100, 100})};
  EXPECT_EQ(Frame({10, 10}, true).held, Ids{1});
  EXPECT_EQ(Frame({12, 10}, true).held, Ids{1});
  // Sliding off the pedal keeps it pressed; letting go releases it.
  EXPECT_EQ(Frame({300, 300}, true).held, Ids{1});
  UiInteraction up = Frame({300, 300}, false);
  EXPECT_TRUE(up.held.empty());
  EXPECT_TRUE(up.clicked.empty());
  // A button disabled mid-press lets go and never clicks.
  Frame({10, 10}, true);
  m_elements[0].interactable = false;
  EXPECT_TRUE(Frame({10, 10}, true).held.empty());
  m_elements[0].interactable = true;
  EXPECT_TRUE(Frame({10, 10}, false).clicked.empty());
}

// Touch: each finger is a pointer of its own, so two thumbs hold two pads
// at once; a pad follows the finger on and off, a pressed button (the
// wheel) keeps the finger that took it and reports where it is.
TEST(UiInputTouch, FingersHoldPadsEachOnTheirOwn) {
  UiElement left = Button(1, {0, 500, 150, 150});
  UiElement pedal = Button(2, {1100, 500, 150, 150});
  UiElement wheel = Button(3, {400, 400, 200, 200});
  left.holdWhileUnder = pedal.holdWhileUnder = true;
  const std::vector<UiElement> elements = {left, pedal, wheel};
  NullUiPainter painter;
  InputState in;
  in.widthPx = 1280;
  in.heightPx = 720;
  auto poll = [&](std::vector<Finger> fingers) {
    in.fingers = std::move(fingers);
    return painter.Draw(elements, in);
  };
  auto sorted = [](Ids ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  const struct {
    const char* what;
    std::vector<Finger> fingers;
    Ids held;
  } steps[] = {
      {"two thumbs down", {{7, {50, 550}, true, true, false}, {8, {1150, 550}, true, true, false}}, {1, 2}},
      {"the steering thumb slides off", {{7, {300, 550}, true, false, false}, {8, {1150, 560}, true, false, false}}, {2}},
      {"and back on", {{7, {100, 560}, true, false, false}, {8, {1150, 560}, true, false, false}}, {1, 2}},
      {"the pedal thumb lifts", {{7, {100, 560}, true, false, false}, {8, {1150, 560}, false, false, true}}, {1}},
      {"a third finger on the same pad", {{7, {100, 560}, true, false, false}, {9, {20, 600}, true, true, false}}, {1}},
      {"all lifted", {}, {}},
  };
  for (const auto& step : steps) EXPECT_EQ(sorted(poll(step.fingers).held), step.held) << step.what;

  // The wheel stays with its finger off its rect; the hold says where it is.
  poll({{5, {500, 420}, true, true, false}});
  UiInteraction dragged = poll({{5, {700, 500}, true, false, false}});
  EXPECT_EQ(dragged.held, Ids{3});
  ASSERT_TRUE(HeldAt(dragged, 3).has_value());
  EXPECT_EQ(*HeldAt(dragged, 3), (Vec2{700, 500}));
  EXPECT_FALSE(HeldAt(dragged, 1).has_value());
  // A finger gone without a lift (its device unplugged) holds nothing.
  EXPECT_TRUE(poll({}).held.empty());
  EXPECT_TRUE(poll({{6, {50, 550}, true, true, false}}).held == Ids{1});
}

TEST(UiInputTouch, ATapClicksAndTheMouseIsOneMorePointer) {
  const std::vector<UiElement> elements = {Button(1, {0, 0, 100, 100}), Button(2, {200, 0, 100, 100})};
  NullUiPainter painter;
  InputState in;
  in.widthPx = 1280;
  in.heightPx = 720;
  // A tap shorter than a poll: down and up in one.
  in.fingers = {{1, {50, 50}, false, true, true}};
  EXPECT_EQ(painter.Draw(elements, in).clicked, Ids{1});
  // A finger pressed on one button and lifted on another clicks neither,
  // while the mouse clicks its own.
  in.fingers = {{2, {50, 50}, true, true, false}};
  in.mousePositionPx = {250, 50};
  in.mouse.Set(0, true);
  EXPECT_EQ(painter.Draw(elements, in).held, (Ids{2, 1}));
  in.mouse.ClearEdges();
  in.mouse.Set(0, false);
  in.fingers = {{2, {250, 50}, false, false, true}};
  EXPECT_EQ(painter.Draw(elements, in).clicked, Ids{2});
}

TEST_F(UiInput, RectsFollowTheWindowScale) {
  // Half-size window: the canvas button at x 400..600 sits at 200..300 px.
  m_width = 640;
  m_height = 360;
  m_elements = {Button(1, {400, 200, 200, 100})};
  EXPECT_EQ(Click({250, 120}).clicked, Ids{1});
  EXPECT_TRUE(Click({450, 250}).clicked.empty());
}

TEST(UiScale, FitsTheReferenceLayoutAndGrowsTheCanvasInTheSpareDirection) {
  struct Case {
    int w, h;
    float factor;
    Vec2 canvas;
  };
  const Case cases[] = {
      {1280, 720, 1.0f, {1280, 720}},
      {1920, 1080, 1.5f, {1280, 720}},
      {2560, 720, 1.0f, {2560, 720}},  // ultra-wide: wider canvas, same height
      {1280, 1024, 1.0f, {1280, 1024}},
      {320, 180, 0.25f, {1280, 720}},
      {0, 0, 1.0f / 1280, {1280, 1280}},  // minimised: no division by zero
  };
  for (const Case& c : cases) {
    UiScale s = UiScale::ForWindow(c.w, c.h);
    EXPECT_FLOAT_EQ(s.Factor(), c.factor) << c.w << "x" << c.h;
    EXPECT_NEAR(s.CanvasSize().x, c.canvas.x, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(s.CanvasSize().y, c.canvas.y, 0.01f) << c.w << "x" << c.h;
  }
  UiScale half = UiScale::ForWindow(640, 360);
  EXPECT_EQ(half.ToScreen({100, 50, 20, 10}), (Rect{50, 25, 10, 5}));
}

}  // namespace
}  // namespace fs
