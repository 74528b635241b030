/*
 * Start picks one effect from actionType and sets it going once; after that the tween engine or
 * the repeating timer keeps it running without an update method here. The three tweened effects
 * look up the tween service when they start and give up silently if it is absent, while the blink
 * needs only the timer. DoScale stands apart from that choice and works with any actionType.
 */
#include "audio_ui/ui_action_manager_vx.h"

#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"
#include "platform/tween/engine_tweens.h"

namespace {

constexpr float kBlinkSeconds = 0.2f;
constexpr float kPulseScale = 1.01f;
constexpr float kPulseSeconds = 0.1f;
constexpr float kPulseResetSeconds = 0.2f;
constexpr fs::Vec3 kPunch{10, 0, 0};

fs::TweenTarget PositionTarget(fs::EngineTweens& tweens, fs::SceneObject object) {
  if (auto* rect = object.GetComponent<fs::RectTransform>())
    return tweens.AnchoredPosition(object, fs::Ref<fs::RectTransform>(rect));
  return tweens.LocalPosition(object);
}

}  // namespace

void UIActionManager_VX::Start() {
  switch (actionType) {
    case ActionType::ShakeScale:
      ShakeScale();
      break;
    case ActionType::ShakePosition:
      ShakePosition();
      break;
    case ActionType::PUNCH:
      Punch();
      break;
    case ActionType::BLINKEYE:
      // The first toggle comes after 0.2 s and then one every 0.2 s, so a full off-and-on cycle
      // takes 0.4 s.
      Invoke([this] { BlinkEye(); }, kBlinkSeconds, kBlinkSeconds);
      break;
    case ActionType::DONOTHING:
    // A scene number outside the enum also ends here and leaves the element still.
    default:
      break;
  }
}

void UIActionManager_VX::ShakeScale() {
  auto* tweens = GetEngine().Service<fs::EngineTweens>();
  if (!tweens) return;
  tweens->Tweens()
      .ShakeScale(tweens->LocalScale(Object()), Duration, Strength, Vibrato, Randomness, /*fadeOut=*/true)
      .SetLoops(-1)
      .SetUpdate(true);
}

void UIActionManager_VX::ShakePosition() {
  auto* tweens = GetEngine().Service<fs::EngineTweens>();
  if (!tweens) return;
  tweens->Tweens()
      .ShakePosition(PositionTarget(*tweens, Object()), Duration, Strength, Vibrato, Randomness,
                     /*snapping=*/false, /*fadeOut=*/true)
      .SetLoops(-1)
      .SetUpdate(true);
}

void UIActionManager_VX::Punch() {
  auto* tweens = GetEngine().Service<fs::EngineTweens>();
  if (!tweens) return;
  tweens->Tweens()
      .PunchPosition(PositionTarget(*tweens, Object()), kPunch, PDuration, PVibrato, PElasticity,
                     /*snapping=*/false)
      .SetLoops(-1)
      .SetUpdate(true);
}

void UIActionManager_VX::BlinkEye() {
  // Only the image component is switched, so the object itself stays active.
  if (auto* image = Object().GetComponent<fs::Image>()) image->SetEnabled(!image->Enabled());
}

void UIActionManager_VX::DoScale() {
  // The pulse tween needs the tweens; the snap back does not, so a press
  // without them still leaves the parent at its rest scale.
  if (auto* tweens = GetEngine().Service<fs::EngineTweens>()) {
    fs::SceneObject parent = Object().Parent();
    tweens->Tweens().ScaleTo(tweens->LocalScale(parent), fs::Vec3{kPulseScale, kPulseScale, kPulseScale},
                             kPulseSeconds);
  }
  // The delay must stay longer than the 0.1 s pulse, or the tween would still be writing the scale
  // after the reset. With presses at 0 and 0.15 s, the first reset lands at 0.2 s, inside the
  // second pulse, and the second at 0.35 s settles the parent.
  Invoke([this] { ResetScale(); }, kPulseResetSeconds);
}

void UIActionManager_VX::ResetScale() { Object().Parent().SetLocalScale(fs::Vec3::One()); }
