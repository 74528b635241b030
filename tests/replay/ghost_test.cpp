// The ghost: the best win driven again beside the player's bus, see-through
// and touching nothing, off when the player says so.

#include <gtest/gtest.h>

#include "platform/engine/physics_components.h"
#include "platform/engine/render_components.h"
#include "replay/bus_state.h"
#include "replay/ghost.h"
#include "replay/record_support.h"

namespace fs::replay {
namespace {

using testing_support::AutopilotWin;
using testing_support::RecordLevel;

// A look for the ghost: one box, as the game's bus builder would add many.
void Look(Engine& e, SceneObject root, int) {
  SceneObject body = e.CreateObject("Body", root);
  body.AddComponent<MeshRenderer>()->material->color = {1, 0.8f, 0.1f, 1};
}

TEST(Ghost, FollowsTheBestRunWithinCentimetresAndTouchesNothing) {
  const std::vector<Replay> first = RecordLevel(2, 3, AutopilotWin(2, 3));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(first[0].outcome, Outcome::Won);
  const Replay best = first[0];

  // The same drive again with the ghost of the first: the autopilot drives
  // exactly as before, so the ghost must sit on the bus all the way.
  float worstM = 0;
  int compared = 0;
  bool sawGhost = false;
  std::unique_ptr<Ghost> ghost;
  testing_support::RunHooks hooks;
  hooks.setup = [&](Engine& engine, app::GameServices& services) {
    ghost = std::make_unique<Ghost>(services.Recorder(), [&](int mode, int level) -> std::optional<Replay> {
      if (mode == best.mode && level == best.level) return best;
      return std::nullopt;
    }, Look);
    ghost->Install(engine);
  };
  hooks.eachFrame = [&](Engine& engine) {
    if (!ghost->Shown()) return;
    sawGhost = true;
    const SceneObject g = ghost->Object();
    // Nothing to collide with, and drawn see-through.
    EXPECT_TRUE(g.GetComponentsInChildren<Collider>(true).empty());
    for (MeshRenderer* r : g.GetComponentsInChildren<MeshRenderer>(true)) EXPECT_LT(r->material->color.a, 1.0f);
    const std::optional<Pose> bus = BusPose(engine);
    if (!bus || ghost->Done()) return;
    worstM = std::max(worstM, Length(g.Position() - bus->position));
    ++compared;
  };
  const std::vector<Replay> second = RecordLevel(2, 3, AutopilotWin(2, 3), hooks);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(sawGhost);
  EXPECT_GT(compared, 600);
  EXPECT_LT(worstM, 0.03f);
  // It changed nothing: the second drive is the first, step for step.
  EXPECT_EQ(second[0].inputs, best.inputs);
  EXPECT_EQ(second[0].hashes, best.hashes);
  ghost.reset();
}

TEST(Ghost, StaysAwayWhenTurnedOffOrWithoutAWin) {
  const std::vector<Replay> won = RecordLevel(2, 3, AutopilotWin(2, 3));
  ASSERT_EQ(won.size(), 1u);
  struct Case {
    const char* name;
    bool off;
    bool haveBest;
  };
  for (const Case c : {Case{"turned off", true, true}, Case{"never won", false, false}}) {
    std::unique_ptr<Ghost> ghost;
    bool shown = false;
    testing_support::RunHooks hooks;
    hooks.setup = [&](Engine& engine, app::GameServices& services) {
      if (c.off) services.Prefs().SetInt(kGhostOffKey, 1);
      ghost = std::make_unique<Ghost>(services.Recorder(), [&](int, int) -> std::optional<Replay> {
        if (c.haveBest) return won[0];
        return std::nullopt;
      }, Look);
      ghost->Install(engine);
    };
    hooks.eachFrame = [&](Engine&) { shown = shown || ghost->Shown(); };
    (void)RecordLevel(2, 3, "wait 2\nautopilot on\ncall PlayerHandler_VX.OnclickStoryLine\nwait 20 game\n", hooks);
    EXPECT_FALSE(shown) << c.name;
    ghost.reset();
  }
}

}  // namespace
}  // namespace fs::replay
