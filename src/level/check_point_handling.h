#pragma once
// CheckPointHandling: the ordered checkpoint list of one level, placed on the
// level's root object. Pure scene data; the level controller copies the list
// when the level is prepared (PlayerHandler_VX::SetCheckPoints) and shows the
// checkpoints one at a time.

#include <vector>

#include "platform/engine/component.h"

class CheckPointHandling : public fs::Component {
 public:
  std::string_view TypeName() const override { return "CheckPointHandling"; }

  // Scene setting: the level's checkpoints in passing order; each is an
  // object whose trigger zone is tagged "CP".
  std::vector<fs::SceneObject> CheckPoints;
};

// The checkpoint list of a level root, shown or hidden; empty when the root
// is dead or carries no CheckPointHandling.
std::vector<fs::SceneObject> CheckPointsOf(fs::SceneObject levelRoot);
