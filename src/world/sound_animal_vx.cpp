/*
 * On entry, turns off the trigger box and shows the animal and sound for the bus, then schedules
 * the hiding.
 */
#include "world/sound_animal_vx.h"

#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"

namespace {

constexpr float kHideSoundSeconds = 5.0f;

fs::Collider* BoxCollider(fs::SceneObject object) {
  // Takes the first box in component order, passing over other shapes; with none, the caller skips
  // the switch-off.
  for (fs::Component* c : object.Components())
    if (auto* collider = dynamic_cast<fs::Collider*>(c); collider && collider->shape == fs::ColliderShape::Box)
      return collider;
  return nullptr;
}

}  // namespace

void SoundAnimal_VX::OnTriggerEnter(fs::Collider& other) {
  if (other.Tag() == "Player") {
    if (fs::Collider* box = BoxCollider(Object())) box->SetEnabled(false);
    Bear.SetActive(true);
    sound.SetActive(true);
  }
  Invoke([this] { HideSounds(); }, kHideSoundSeconds);
}

void SoundAnimal_VX::HideSounds() { sound.SetActive(false); }
