#include "platform/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FS_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define FS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define FS_POISON(p, n) ((void)(p), (void)(n))
#define FS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace fs::bullet_memory {

namespace {

// Just before every block handed to Bullet: which class it came from, and where the
// memory begins (a block of its own) or the next kept block (in a class's list).
struct alignas(16) Header {
  uint32_t sizeClass;
  uint32_t unused;
  void* link;
};
static_assert(sizeof(Header) == 16);

// Sizes up to 4 KB in steps of 16 bytes, then powers of two up to 1 MB (arrays that
// grow by doubling: pairs, manifold lists). Larger ones go straight to the heap.
constexpr std::size_t kStep = 16;
constexpr std::size_t kFineLimit = 4096;
constexpr std::size_t kFineClasses = kFineLimit / kStep;
constexpr int kCoarseClasses = 8;  // 8 KB .. 1 MB
constexpr std::size_t kClasses = kFineClasses + kCoarseClasses;
constexpr uint32_t kOwnBlock = 0xFFFFFFFFu;

int ClassOf(std::size_t size) {
  if (size <= kFineLimit) return size == 0 ? 0 : int((size - 1) / kStep);
  std::size_t top = kFineLimit * 2;
  for (int i = 0; i < kCoarseClasses; ++i, top *= 2)
    if (size <= top) return int(kFineClasses) + i;
  return -1;
}

std::size_t ClassSize(int sizeClass) {
  if (std::size_t(sizeClass) < kFineClasses) return (std::size_t(sizeClass) + 1) * kStep;
  return kFineLimit << (sizeClass - int(kFineClasses) + 1);
}

struct Kept {
  Header* free = nullptr;
  std::size_t made = 0;
};

struct State {
  std::mutex mutex;
  std::array<Kept, kClasses> classes{};
  std::size_t heapTakes = 0;
};

// Never destroyed: Bullet objects may be freed during the program's exit.
State& Memory() {
  static State* state = new State;
  return *state;
}

// A new block of the class, from the heap. Called with the lock held.
Header* MakeBlock(State& s, int sizeClass) {
  auto* h = static_cast<Header*>(::operator new(sizeof(Header) + ClassSize(sizeClass)));
  h->sizeClass = uint32_t(sizeClass);
  h->link = nullptr;
  ++s.classes[std::size_t(sizeClass)].made;
  ++s.heapTakes;
  return h;
}

void Keep(Kept& k, Header* h, std::size_t size) {
  FS_POISON(h + 1, size);
  h->link = k.free;
  k.free = h;
}

void* Allocate(std::size_t size, int alignment) {
  State& s = Memory();
  const int sizeClass = alignment <= int(alignof(Header)) ? ClassOf(size) : -1;
  if (sizeClass < 0) {
    // Too large to keep, or aligned more finely than the blocks are: a block of its own.
    const std::size_t align = std::max<std::size_t>(std::size_t(alignment), alignof(Header));
    void* base = ::operator new(size + sizeof(Header) + align);
    auto at = (reinterpret_cast<uintptr_t>(base) + sizeof(Header) + align - 1) & ~uintptr_t(align - 1);
    auto* h = reinterpret_cast<Header*>(at) - 1;
    h->sizeClass = kOwnBlock;
    h->link = base;
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.heapTakes;
    return h + 1;
  }
  Header* h;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    Kept& k = s.classes[std::size_t(sizeClass)];
    h = k.free;
    if (h) {
      k.free = static_cast<Header*>(h->link);
    } else {
      h = MakeBlock(s, sizeClass);
    }
  }
  h->link = nullptr;
  FS_UNPOISON(h + 1, ClassSize(sizeClass));
  return h + 1;
}

void Free(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  if (h->sizeClass == kOwnBlock) {
    ::operator delete(h->link);
    return;
  }
  State& s = Memory();
  std::lock_guard<std::mutex> lock(s.mutex);
  Keep(s.classes[h->sizeClass], h, ClassSize(int(h->sizeClass)));
}

}  // namespace

void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    Memory();
    btAlignedAllocSetCustomAligned(Allocate, Free);
  });
}

void Prime(std::initializer_list<Need> needs) {
  std::array<std::size_t, kClasses> wanted{};
  for (const Need& n : needs) {
    const int sizeClass = ClassOf(n.size);
    if (sizeClass >= 0) wanted[std::size_t(sizeClass)] += n.count;
  }
  State& s = Memory();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (std::size_t c = 0; c < kClasses; ++c) {
    Kept& k = s.classes[c];
    while (k.made < wanted[c]) Keep(k, MakeBlock(s, int(c)), ClassSize(int(c)));
  }
}

std::size_t HeapTakes() {
  State& s = Memory();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.heapTakes;
}

}  // namespace fs::bullet_memory
