#pragma once
// The ghost: in a level the player has won before, the best win drives again
// as a translucent bus beside the player's. It follows the recorded poses
// step for step with the player's own attempt (the recorder's count of the
// bus's steps), so both start when the bus comes into play. It has no
// collider and no vehicle: nothing touches it and it changes nothing in the
// level. The setting "GhostOff" (1: off) in the saves turns it off; G in the
// window flips it (the window's runner calls Flip).
//
// Ownership: one per engine, installed once, outliving the engine like the
// recorder it reads. Main thread only.

#include <functional>
#include <optional>
#include <string_view>

#include "platform/engine/engine.h"
#include "replay/replay.h"
#include "replay/replay_recorder.h"
#include "state/prefs_keys.h"

namespace fs::replay {

inline constexpr std::string_view kGhostOffKey = prefs::kGhostOff;
// How see-through the ghost is drawn.
inline constexpr float kGhostAlpha = 0.35f;

class Ghost final : public EngineObserver, public FrameSystem {
 public:
  // The level's best win, if any.
  using BestFn = std::function<std::optional<Replay>(int mode, int level)>;
  // Builds the look of bus `bus` under `root`.
  using BuildFn = std::function<void(Engine&, SceneObject root, int bus)>;

  Ghost(const Recorder& recorder, BestFn best, BuildFn build);
  void Install(Engine& engine);

  // FrameSystem (after Update): the ghost where the best run was.
  void FrameStep(float gameDelta, float realDelta) override;
  void OnSceneLoaded(int buildIndex, std::string_view name) override;

  // Turns the ghost off or back on, and keeps the choice.
  void Flip();
  [[nodiscard]] bool Shown() const { return m_object.IsAlive() && m_object.ActiveSelf(); }
  [[nodiscard]] SceneObject Object() const { return m_object; }
  // The player's attempt has ended, or gone past the end of the best run.
  [[nodiscard]] bool Done() const;
  // Where the best run was before its step `step` (the last pose after its end).
  [[nodiscard]] std::optional<Pose> PoseAt(size_t step) const;

 private:
  [[nodiscard]] bool Off() const;

  const Recorder& m_recorder;
  BestFn m_best;
  BuildFn m_build;
  Engine* m_engine = nullptr;
  std::optional<Replay> m_run;
  SceneObject m_object;
};

}  // namespace fs::replay
