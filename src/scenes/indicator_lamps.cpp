/*
 * On drawn frames, matches both arrow colours to the indicator lamps of the bus that the handler
 * currently has.
 */
#include "scenes/indicator_lamps.h"

#include "level/player_handler_vx.h"
#include "platform/engine/ui_components.h"
#include "world/bus_lights.h"

namespace scenes {

void IndicatorLamps::Update() {
  // Only a colour to the eye: headless there is nothing to light.
  if (!GetEngine().FramesDrawn()) return;
  PlayerHandler_VX* h = handler.Get();
  world::BusLights* lights = h ? h->Bus().GetComponent<world::BusLights>() : nullptr;
  auto show = [&](fs::SceneObject arrow, fs::SceneObject lamp) {
    auto* text = arrow.GetComponent<fs::Text>();
    if (!text) return;
    // With no handler or no BusLights, both arrows fall back to kOff; lights is tested first, so
    // BlinkLit is reached only when it is not null.
    const bool on = lights && lamp.ActiveSelf();
    text->color = !on ? kOff : lights->BlinkLit() ? kLit : kDark;
  };
  show(LeftArrow, lights ? lights->leftIndicator : fs::SceneObject{});
  show(RightArrow, lights ? lights->rightIndicator : fs::SceneObject{});
}

}  // namespace scenes
