#pragma once
// ScreenFade: a short fade through black wherever the window's picture is
// cut from one screen to another: a scene load, a full-screen panel (a
// loading screen) coming up or going away. The new picture starts black and
// clears over kSeconds of real time, so nothing jumps in at once. It is a
// UI overlay of the window only: it draws one veil over the scene's UI,
// takes no input and changes nothing in the game, so headless runs and
// their traces never see it.

#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/ui_frame.h"

namespace fs {

class ScreenFade final : public UiOverlay {
 public:
  static constexpr double kSeconds = 0.25;

  void Input(Engine&, const UiFrameInput&) override {}
  void AddElements(Engine& engine, const SceneUi& ui, std::vector<UiElement>& out, Vec2 canvas) override;

  // The veil's opacity this frame, 0 when there is none (after AddElements).
  [[nodiscard]] float Opacity() const { return m_opacity; }

 private:
  // What fills the picture: the scene and the opaque full-screen panel on top.
  struct Screen {
    int scene = -1;
    ObjectId panel;
    bool operator==(const Screen&) const = default;
  };
  bool m_started = false;
  Screen m_screen;
  double m_cutAt = 0;
  float m_opacity = 0;
};

}  // namespace fs
