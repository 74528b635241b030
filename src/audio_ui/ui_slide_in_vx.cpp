/*
 * Keeps two positions: startingPosition is where the panel is now, despite its name, and
 * anchoredPosition is where it is heading. Opening shifts the first, closing changes the second,
 * and Update blends the first towards the second before Place writes it to the transform. Awake
 * has to fill both before either is used.
 */
#include "audio_ui/ui_slide_in_vx.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace {

constexpr float kCloseHeights = 1.25f;

}  // namespace

float UI_SlideIn_VX::FrameShare(float smoothValue) {
  // A smoothing value that is not a number counts as 0 (no motion) rather
  // than sending the panel to a position that is not a number.
  float s = std::isnan(smoothValue) ? 0.0f : std::clamp(smoothValue, 0.0f, 1.0f);
  // Rises smoothly from 0 to 1: a value of 0.2 gives 0.12 - 0.016 = 0.104, while 1 reaches the
  // target in a single frame.
  return 3.0f * s * s - 2.0f * s * s * s;
}

void UI_SlideIn_VX::Awake() {
  rectObject = fs::Ref<fs::RectTransform>(Object().GetComponent<fs::RectTransform>());
  startingPosition = rectObject->anchoredPosition;
  anchoredPosition = startingPosition;
}

void UI_SlideIn_VX::OnEnable() { OpenWindow(); }

void UI_SlideIn_VX::OpenWindow() {
  const fs::Screen& screen = GetEngine().GetScreen();
  float width = float(screen.width);
  float height = float(screen.height);
  switch (slideType) {
    case SlideType::FromBottom:
      startingPosition.y -= height;
      break;
    case SlideType::FromTop:
      startingPosition.y += height;
      break;
    case SlideType::FromLeft:
      startingPosition.x -= width;
      break;
    case SlideType::FromRight:
      startingPosition.x += width;
      break;
  }
  Place();
}

void UI_SlideIn_VX::CloseWindow() { anchoredPosition.y = kCloseHeights * float(GetEngine().GetScreen().height); }

void UI_SlideIn_VX::Update() {
  float f = FrameShare(smooth);
  switch (slideType) {
    case SlideType::FromBottom:
    case SlideType::FromTop:
      // With f = 0.104, a panel 720 below its target is about 645 below after one frame.
      startingPosition.y = anchoredPosition.y * f + startingPosition.y * (1.0f - f);
      break;
    case SlideType::FromLeft:
    case SlideType::FromRight:
      startingPosition.x = anchoredPosition.x * f + startingPosition.x * (1.0f - f);
      break;
  }
  Place();
}

void UI_SlideIn_VX::Place() { rectObject->anchoredPosition = startingPosition; }
