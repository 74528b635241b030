/*
 * Draws the replay viewer's bar as UI elements and tells which of its buttons lies under a point.
 * Nothing is kept between calls: drawing and hit testing both work out the button rects from the
 * canvas size, so they agree as long as both are given the same canvas. Acting on a button is left
 * to the caller, which passes in the state to show.
 */
#include "app/replay_viewer_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/ui/ui_icons.h"

namespace fs::app {

namespace {

// Apart from the game's and the other overlays' ids.
constexpr uint64_t kFirstId = 1ull << 41;
// Over the game's UI and the save notice.
constexpr int kOrder = 1100;

// The height holds three rows, measured from the panel's top: time and track down to 36, buttons
// from 42 to 90, legend from 94 to 116. A taller row has to move the ones below it.
constexpr float kWidth = 920, kHeight = 120, kBottomMargin = 12;
constexpr Color kPanel{0.05f, 0.06f, 0.1f, 0.78f};
constexpr Color kButton{0.22f, 0.26f, 0.36f, 1};
constexpr Color kButtonOn{0.96f, 0.62f, 0.1f, 1};
constexpr Color kText{1, 1, 1, 1};
constexpr Color kDarkText{0.1f, 0.1f, 0.12f, 1};
constexpr Color kLegend{0.8f, 0.84f, 0.92f, 1};

struct Slot {
  std::optional<ViewerAction> action;  // none: the speed's label
  float width;
};

// Left to right along the buttons' row.
constexpr Slot kSlots[] = {
    {ViewerAction::Restart, 100}, {ViewerAction::Back, 90},   {ViewerAction::PlayPause, 110},
    {ViewerAction::On, 90},       {ViewerAction::Slower, 90}, {std::nullopt, 70},
    {ViewerAction::Faster, 90},   {ViewerAction::FreeCamera, 150},
};
constexpr float kGap = 12;

Rect Panel(Vec2 canvas) { return {canvas.x * 0.5f - kWidth * 0.5f, canvas.y - kBottomMargin - kHeight, kWidth, kHeight}; }

// The rect of each slot, in kSlots' order.
std::vector<Rect> SlotRects(Vec2 canvas) {
  // Starting at minus one gap cancels the gap counted after the last slot. The widths sum to 790
  // and seven gaps add 84, so the row is 874 wide and starts 23 inside the 920 panel; wider slots
  // use up that margin.
  float total = -kGap;
  for (const Slot& s : kSlots) total += s.width + kGap;
  const Rect panel = Panel(canvas);
  float x = panel.x + (panel.width - total) * 0.5f;
  std::vector<Rect> rects;
  for (const Slot& s : kSlots) {
    rects.push_back({x, panel.y + 42, s.width, 48});
    x += s.width + kGap;
  }
  return rects;
}

UiElement Box(Rect rect, Color color, int order) {
  UiElement e;
  e.kind = UiElement::Kind::Image;
  e.screenRect = rect;
  e.color = color;
  e.order = order;
  return e;
}

UiElement Label(Rect rect, std::string text, float sizePx, TextAlign align, Color color, int order) {
  UiElement e;
  e.kind = UiElement::Kind::Text;
  e.screenRect = rect;
  // A text element's colour is its text's.
  e.color = color;
  e.textColor = color;
  e.text = std::move(text);
  e.fontSizePx = sizePx;
  e.textAlign = align;
  e.order = order;
  return e;
}

// %g drops trailing zeros: 0.25 gives "0.25x" and 1.0 gives "1x".
std::string SpeedText(double speed) {
  char text[16];
  std::snprintf(text, sizeof text, "%gx", speed);
  return text;
}

std::string ButtonText(ViewerAction action, const ViewerBarState& state) {
  switch (action) {
    case ViewerAction::Restart: return "Restart";
    case ViewerAction::Back: return "-5 s";
    // The icon shows what a press will do, so a replay that has ended offers play even when it is
    // not paused.
    case ViewerAction::PlayPause: return std::string(state.paused || state.ended ? icons::kRight : icons::kPause);
    case ViewerAction::On: return "+5 s";
    case ViewerAction::Slower: return "Slower";
    case ViewerAction::Faster: return "Faster";
    case ViewerAction::FreeCamera: return "Free camera";
  }
  // Reached only by a value outside the enumerators, which gets an empty label.
  return {};
}

}  // namespace

// Rounds to whole tenths before splitting, so a carry reaches the minutes: 59.96 becomes 600
// tenths and reads "1:00.0", never "0:60.0". Negative times read as zero.
std::string MinutesSeconds(double seconds) {
  const int tenths = int(std::lround(std::max(0.0, seconds) * 10));
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

void AddViewerBar(std::vector<UiElement>& out, Vec2 canvas, const ViewerBarState& state) {
  const Rect panel = Panel(canvas);
  out.push_back(Box(panel, kPanel, kOrder));
  // The time played, and the run as a track filled so far.
  const std::string time = MinutesSeconds(state.elapsedSeconds) + " / " + MinutesSeconds(state.totalSeconds);
  out.push_back(Label({panel.x + 20, panel.y + 8, 190, 28}, time, 18, TextAlign::MiddleLeft, kText, kOrder + 1));
  const Rect track{panel.x + 220, panel.y + 18, panel.width - 240, 8};
  out.push_back(Box(track, {1, 1, 1, 0.18f}, kOrder + 1));
  // The fill has the track's full rect and one order higher; only fillAmount shortens it, 30 s of
  // 120 s giving 0.25. An empty recording has a total of 0 and skips the division.
  UiElement fill = Box(track, kButtonOn, kOrder + 2);
  fill.fillAmount = state.totalSeconds > 0 ? float(std::clamp(state.elapsedSeconds / state.totalSeconds, 0.0, 1.0)) : 0;
  out.push_back(fill);

  const std::vector<Rect> rects = SlotRects(canvas);
  for (size_t i = 0; i < rects.size(); ++i) {
    // SlotRects returns one rect per slot in the same order, so one index serves both lists.
    const Slot& slot = kSlots[i];
    if (!slot.action) {
      out.push_back(Label(rects[i], SpeedText(state.speed), 22, TextAlign::MiddleCenter, kText, kOrder + 1));
      continue;
    }
    const bool on = *slot.action == ViewerAction::FreeCamera && state.freeCamera;
    UiElement b = Box(rects[i], on ? kButtonOn : kButton, kOrder + 1);
    b.kind = UiElement::Kind::Button;
    // The id comes from the action, not the position, so reordering the slots leaves each button's
    // id unchanged.
    b.id = kFirstId + uint64_t(*slot.action);
    b.text = ButtonText(*slot.action, state);
    b.textColor = on ? kDarkText : kText;
    b.fontSizePx = 20;
    out.push_back(b);
  }
  out.push_back(Label({panel.x, panel.y + 94, panel.width, 22},
                      "Space pause   1-5 or Up/Down speed   Left/Right 5 s   R restart   "
                      "F free camera (drag, wheel, W A S D)   Esc quit",
                      14, TextAlign::MiddleCenter, kLegend, kOrder + 1));
}

// The speed label, the gaps and the rest of the panel all give nullopt. The viewer then sees no
// button pressed, so with the free camera on, a drag begun there turns the camera.
std::optional<ViewerAction> ViewerActionAt(Vec2 canvas, Vec2 point) {
  const std::vector<Rect> rects = SlotRects(canvas);
  for (size_t i = 0; i < rects.size(); ++i)
    if (kSlots[i].action && rects[i].Contains(point)) return kSlots[i].action;
  return std::nullopt;
}

}  // namespace fs::app
