#pragma once
// GarageTurntable: turns its object slowly about the vertical axis, so the
// bus shown in the garage can be seen from every side. It counts real time,
// so the display keeps turning behind the no-internet pop-up (time scale 0).

#include <string_view>

#include "platform/engine/engine.h"

class GarageTurntable : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "GarageTurntable"; }

  float degreesPerSecond = 18.0f;

  void Update() override;

 private:
  float m_angleDegrees = 0;
};
