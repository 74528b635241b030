#pragma once
// A handle to one running tween, passed by value. It holds a generational id
// and a weak link to the tweens' storage, so it stays safe to use after the
// tween has ended, was killed, or its Tweener is gone: it then reads
// inactive and every call on it does nothing.

#include <functional>
#include <memory>

#include "platform/tween/tween_pool.h"
#include "platform/tween/tween_target.h"

namespace fs {

class TweenHandle {
 public:
  TweenHandle() = default;

  bool IsActive() const;
  // Stops the tween where it stands; its setter and completion are not
  // called again.
  void Kill() const;

  // The settings return the handle so they chain after creation:
  //   tweener.ShakeScale(...).SetLoops(-1).SetUpdate(true);
  // Changing them on a tween that is already running takes effect from its
  // next step.

  // Total number of plays (1: once, the default; -1: endless). An endless
  // tween never completes.
  TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
  // true: advances with the unscaled delta, so it keeps moving at time
  // scale 0 (menus, pause screens); false (default): stands still then.
  TweenHandle SetUpdate(bool independentOfTimeScale) const;
  // Called once, during Tweener::Step, after the final value is set. Not
  // called for a killed tween or an endless one. The handle already reads
  // inactive inside the callback.
  TweenHandle OnComplete(std::function<void()> callback) const;

  bool operator==(const TweenHandle& other) const;

 private:
  friend class Tweener;
  TweenHandle(std::weak_ptr<tween_detail::TweenPool> pool, tween_detail::TweenId id)
      : m_pool(std::move(pool)), m_id(id) {}

  tween_detail::Tween* Live() const;

  std::weak_ptr<tween_detail::TweenPool> m_pool;
  tween_detail::TweenId m_id;
};

}  // namespace fs
