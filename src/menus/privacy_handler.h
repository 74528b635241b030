#pragma once
// PrivacyHandler: turns the button on its own object into a link to the ad
// manager's privacy-policy page. Before its first frame it takes that button
// and adds one click listener; an object without a button gets nothing.

#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"

class PrivacyHandler : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "PrivacyHandler"; }

  fs::Ref<fs::Button> PrivacyPolicyBtn;

  void Start() override;
};
