/*
 * Copies out a level root's checkpoint list, so changes to the returned vector leave the
 * component's own untouched.
 */
#include "level/check_point_handling.h"

#include "platform/engine/engine.h"

std::vector<fs::SceneObject> CheckPointsOf(fs::SceneObject levelRoot) {
  const CheckPointHandling* handling = levelRoot.GetComponent<CheckPointHandling>();
  return handling ? handling->CheckPoints : std::vector<fs::SceneObject>{};
}
