// The free lists behind Sequence::promise_type's operator new: coroutine
// frames by size class, per thread, handed back to the heap when the thread
// ends. Frames above the largest class go to the heap directly.

#include <cstddef>
#include <new>

#include "platform/engine/sequence.h"

namespace fs {

namespace {

constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 16;  // frames up to 1 KiB

struct FreeFrame {
  FreeFrame* next;
};

class FramePool {
 public:
  ~FramePool() {
    for (FreeFrame*& head : m_heads)
      while (head) {
        FreeFrame* next = head->next;
        ::operator delete(head);
        head = next;
      }
  }

  static std::size_t ClassOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes; }

  void* Take(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c == 0 || c > kClasses) return ::operator new(size);
    if (FreeFrame* f = m_heads[c - 1]) {
      m_heads[c - 1] = f->next;
      return f;
    }
    return ::operator new(c * kClassBytes);
  }

  void Give(void* frame, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (c == 0 || c > kClasses) {
      ::operator delete(frame);
      return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = m_heads[c - 1];
    m_heads[c - 1] = f;
  }

 private:
  FreeFrame* m_heads[kClasses] = {};
};

FramePool& Pool() {
  thread_local FramePool pool;
  return pool;
}

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) { return Pool().Take(size); }

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept { Pool().Give(frame, size); }

}  // namespace fs
