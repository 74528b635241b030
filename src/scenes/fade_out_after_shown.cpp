/*
 * Fades an object's text and image by scaling the alphas stored in Awake, not the current ones, so
 * each showing starts from the same opacity.
 */
#include "scenes/fade_out_after_shown.h"

#include <algorithm>

#include "platform/engine/ui_components.h"

void FadeOutAfterShown::Awake() {
  if (auto* text = Object().GetComponent<fs::Text>()) m_textAlpha = text->color.a;
  if (auto* image = Object().GetComponent<fs::Image>()) m_imageAlpha = image->color.a;
}

void FadeOutAfterShown::OnEnable() {
  m_shownSeconds = 0;
  SetAlpha(1);
}

void FadeOutAfterShown::Update() {
  m_shownSeconds += GetEngine().GetTime().UnscaledDeltaTime();
  const float fading = m_shownSeconds - holdSeconds;
  if (fading <= 0) return;
  // A fade time of zero or less hides at once and never reaches the division below.
  if (fadeSeconds <= 0 || fading >= fadeSeconds) {
    SetAlpha(1);
    Object().SetActive(false);
    return;
  }
  // With the default times, 0.9 s after showing gives fading = 0.2 and half the stored alpha.
  SetAlpha(1 - fading / fadeSeconds);
}

void FadeOutAfterShown::SetAlpha(float share) {
  share = std::clamp(share, 0.0f, 1.0f);
  if (auto* text = Object().GetComponent<fs::Text>()) text->color.a = m_textAlpha * share;
  if (auto* image = Object().GetComponent<fs::Image>()) image->color.a = m_imageAlpha * share;
}
