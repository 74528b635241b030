#include "platform/tween/tween_handle.h"

namespace fs {

tween_detail::Tween* TweenHandle::Live() const {
  std::shared_ptr<tween_detail::TweenPool> pool = m_pool.lock();
  // The pool is owned by the Tweener alone, so the pointer stays valid after
  // the shared_ptr here goes out of scope as long as that Tweener lives,
  // which is all the main-thread callers below rely on.
  return pool ? pool->Find(m_id) : nullptr;
}

bool TweenHandle::IsActive() const { return Live() != nullptr; }

void TweenHandle::Kill() const {
  if (std::shared_ptr<tween_detail::TweenPool> pool = m_pool.lock()) pool->Kill(m_id);
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
  if (tween_detail::Tween* tween = Live()) {
    tween->loops = count < 0 ? -1 : count;
    tween->loopType = type;
  }
  return *this;
}

TweenHandle TweenHandle::SetUpdate(bool independentOfTimeScale) const {
  if (tween_detail::Tween* tween = Live()) tween->independentOfTimeScale = independentOfTimeScale;
  return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
  if (tween_detail::Tween* tween = Live()) tween->onComplete = std::move(callback);
  return *this;
}

bool TweenHandle::operator==(const TweenHandle& other) const {
  return m_id.index == other.m_id.index && m_id.generation == other.m_id.generation &&
         !m_pool.owner_before(other.m_pool) && !other.m_pool.owner_before(m_pool);
}

}  // namespace fs
