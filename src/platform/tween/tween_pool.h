#pragma once
// Storage of running tweens behind generational ids, and the per-frame step.
// Internal to the tween package: games use Tweener and TweenHandle.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/tween/ease.h"
#include "platform/tween/offset_path.h"
#include "platform/tween/tween_target.h"

namespace fs::tween_detail {

struct TweenId {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
};

struct Tween {
  uint64_t targetKey = 0;
  std::function<void(Vec3)> set;
  Vec3 start;
  // A plain tween moves from start to `end` along `ease`; a shake or punch
  // (non-empty path) moves through start + path offsets instead.
  Vec3 end;
  Ease ease = Ease::Linear;
  OffsetPath path;
  bool usePath = false;
  // A shake's path is drawn when it first moves: one killed before that (a
  // restarted shake) costs no drawing at all.
  bool shakePending = false;
  ShakeSettings shake;
  uint32_t shakeSeed = 0;
  bool snapping = false;
  double durationSeconds = 0;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  bool independentOfTimeScale = false;
  std::function<void()> onComplete;

  double elapsedSeconds = 0;  // within the current loop
  uint64_t completedLoops = 0;

  Vec3 ValueAt(float t) const;
};

class TweenPool {
 public:
  TweenId Add(Tween tween);
  // The live tween with this id, or nullptr once it has ended or been killed.
  Tween* Find(TweenId id);
  const Tween* Find(TweenId id) const;

  void Kill(TweenId id);
  void KillAll();
  void KillTarget(uint64_t targetKey);

  // Tweens added while stepping start moving on the next step; tweens killed
  // while stepping are not called again, even later in the same step.
  void Step(float scaledDeltaSeconds, float unscaledDeltaSeconds);

  size_t ActiveCount() const { return m_activeCount; }

 private:
  // A slot keeps its tween's storage from one tween to the next.
  struct Slot {
    uint32_t generation = 1;
    bool live = false;
    std::unique_ptr<Tween> tween;
  };
  static void Release(Slot& slot);

  bool IsLive(TweenId id) const;
  void Retire(TweenId id);
  // Returns false once the tween is done; the caller retires it then.
  bool Advance(TweenId id, Tween& tween, double deltaSeconds);
  void Compact();

  std::vector<Slot> m_slots;
  std::vector<uint32_t> m_freeSlots;
  // Live tweens in creation order, so a later tween on the same target has
  // the last word in a frame. Holds stale ids until the next compaction.
  std::vector<TweenId> m_order;
  // Killed during a step: their storage is freed only after the step, since
  // one of their callbacks may be running right now.
  std::vector<uint32_t> m_graveyard;
  size_t m_activeCount = 0;
  bool m_stepping = false;
};

}  // namespace fs::tween_detail
