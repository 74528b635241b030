#pragma once
// RearView_VX: the bus's reversing camera, an addition of ours beside the
// game's bus behaviours. While the bus backs up it shows its rear camera,
// which the renderer draws as an inset over the driver's view, and the guide
// lines on the ground behind the bumper that only that camera sees; a short
// while after the bus stops backing up it hides them again, so a halt in the
// middle of a manoeuvre does not blink the view away. Game time, so the
// view stays as it is at pause. On the bus's own object.

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"

class RearView_VX : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "RearView_VX"; }

  // Backing up at least this fast shows the view.
  static constexpr float kReversingMps = 0.3f;
  // Shown this long after the bus last backed up that fast.
  static constexpr float kHoldSeconds = 1.5f;

  // Scene settings: the rear camera's object and the guide lines' root,
  // both children of the bus, hidden until the bus reverses.
  fs::SceneObject Camera;
  fs::SceneObject Guides;

  void Update() override;
  void OnDisable() override;

  [[nodiscard]] bool Shown() const { return m_shown; }

 private:
  void Show(bool shown);

  bool m_shown = false;
  float m_sinceReversingSeconds = 0;
};
