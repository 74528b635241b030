#pragma once
// The sound setting that the level scene's horn button follows. The menu
// controller owns it (its sound toggle); the level reads it through this
// interface, so the level needs nothing of the menus.
//
// The provider is the menu controller of the last menu visit. Like the
// controllers' Instance, it is set when the controller is created and never
// cleared, so a level still reads the setting after the menu scene is gone.
// Per engine, main thread only.

#include <memory>

#include "platform/engine/engine.h"

namespace shared {

class HornSetting {
 public:
  virtual ~HornSetting() = default;
  virtual bool HornSoundOn() const = 0;
};

// Called from the provider's Awake.
template <class T>
void ProvideHornSetting(T& self) {
  std::shared_ptr<HornSetting> setting = std::static_pointer_cast<T>(self.shared_from_this());
  self.GetEngine().template SetInstance<HornSetting>(std::move(setting));
}

// The setting of the last provider. A level started without any menu visit
// (a scenario that opens the level scene directly) counts the horn as on.
inline bool HornSoundOn() {
  if (!fs::Engine::HasCurrent()) return true;
  std::shared_ptr<HornSetting> setting = fs::Engine::Current().GetInstance<HornSetting>();
  return setting ? setting->HornSoundOn() : true;
}

}  // namespace shared
