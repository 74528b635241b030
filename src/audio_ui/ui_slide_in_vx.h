#pragma once
// UI_SlideIn_VX: slides a panel in from one screen edge each time it is
// shown, and CloseWindow sends it up and away. Every frame the panel covers a
// fixed share f = 3s^2 - 2s^3 (s = `smooth` clamped to 0..1) of the
// remaining way to its target along the slide axis, so the slide eases out,
// depends on the frame rate and ignores the time scale. Screen sizes are the
// engine's screen width and height in pixels, added to anchored positions
// unchanged.

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ui_components.h"

enum class SlideType : int32_t {
  FromBottom = 0,
  FromTop = 1,
  FromLeft = 2,
  FromRight = 3,
};

class UI_SlideIn_VX : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "UI_SlideIn_VX"; }

  // Scene settings.
  SlideType slideType = SlideType::FromBottom;
  float smooth = 0.2f;
  fs::Vec2 tempPosition;  // kept for the scenes; nothing reads it

  // Takes the resting place from the element's rectangle transform.
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // Moves the panel one screen away along its slide axis (from where it
  // stands now) and places it there; it then slides back to its target.
  void OpenWindow();
  // Button handler: the target's y becomes 1.25 screen heights, so a panel
  // that slides along y leaves upwards. Panels that slide along x only ever
  // move along x, so for them nothing visible changes.
  void CloseWindow();

  // The share of the remaining way covered per frame, for a smoothing value.
  static float FrameShare(float smoothValue);

 private:
  void Place();

  fs::Ref<fs::RectTransform> rectObject;
  fs::Vec2 anchoredPosition;
  fs::Vec2 startingPosition;
};
