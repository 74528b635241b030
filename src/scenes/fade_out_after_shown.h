#pragma once
// FadeOutAfterShown: each time its object is shown, keeps it up for
// `holdSeconds`, fades its text and image out over `fadeSeconds` and hides
// it: a cue such as the countdown's "GO!" that should not linger behind
// play or over the panels that come later. Counts real time, as the UI's
// other motions do, so a pause right after the cue does not keep it up.

#include <string_view>

#include "platform/engine/engine.h"

class FadeOutAfterShown : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "FadeOutAfterShown"; }

  float holdSeconds = 0.7f;
  float fadeSeconds = 0.4f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void SetAlpha(float share);

  float m_textAlpha = 1, m_imageAlpha = 1;
  float m_shownSeconds = 0;
};
