#pragma once
// SplashManager: a splash screen that loads "MainScene" after 5 s of game
// time (standing still while the time scale is 0). It must not come before
// the privacy gate, which alone initialises the advertising SDK.

#include <string_view>

#include "platform/engine/engine.h"

class SplashManager : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "SplashManager"; }

  void Start() override;
  fs::Sequence LoadMenu();
};
