#pragma once
// SoundAnimal_VX: an animal by the road. It sits on an object with a box
// trigger; when the bus (a collider tagged "Player") drives in, the trigger
// switches itself off so this happens once, and the animal and its sound
// appear. Any collider that enters, bus or not, hides the sound 5 s of game
// time later; the animal stays.

#include "platform/engine/component.h"

class SoundAnimal_VX : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "SoundAnimal_VX"; }

  // Scene settings.
  fs::SceneObject sound;
  fs::SceneObject Bear;

  void OnTriggerEnter(fs::Collider& other) override;

 private:
  void HideSounds();
};
