// Bullet's memory: blocks handed to Bullet hold what was asked for, never overlap a
// block in use, and come back for the next request of their size without a trip to
// the heap; blocks made ahead serve the requests they were made for.

#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/physics/bullet_memory.h"

namespace fs::test {
namespace {

struct Live {
  unsigned char* p;
  std::size_t size;
  unsigned char mark;
};

TEST(BulletMemory, BlocksHoldTheirSizeApartAndAreReusedForTheSameSize) {
  bullet_memory::Install();
  // Each side of every class edge, the coarse classes, and past the largest kept.
  const std::size_t sizes[] = {0, 1, 15, 16, 17, 48, 100, 4095, 4096, 4097, 8192, 8193, 70000, 1 << 20, (1 << 20) + 1};
  std::vector<Live> live;
  unsigned char mark = 1;
  for (int round = 0; round < 3; ++round)
    for (std::size_t size : sizes) {
      auto* p = static_cast<unsigned char*>(btAlignedAlloc(size, 16));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
      std::memset(p, mark, size);
      live.push_back({p, size, mark++});
    }
  // Every block still holds its own mark: none was handed out twice or overlaps.
  for (const Live& l : live)
    for (std::size_t i = 0; i < l.size; ++i) ASSERT_EQ(l.p[i], l.mark) << "block of " << l.size << " at byte " << i;

  // Freed and asked for again, the kept sizes come back from what was freed.
  for (const Live& l : live) btAlignedFree(l.p);
  const std::size_t before = bullet_memory::HeapTakes();
  std::vector<void*> again;
  for (int round = 0; round < 3; ++round)
    for (std::size_t size : sizes)
      if (size <= (1 << 20)) again.push_back(btAlignedAlloc(size, 16));
  EXPECT_EQ(bullet_memory::HeapTakes(), before);
  for (void* p : again) btAlignedFree(p);

  // Beyond the largest kept size each request is a block of its own.
  void* huge = btAlignedAlloc((1 << 20) + 1, 16);
  EXPECT_EQ(bullet_memory::HeapTakes(), before + 1);
  btAlignedFree(huge);
}

TEST(BulletMemory, BlocksMadeAheadServeTheirRequestsAndAlignmentBeyondTheBlocksIsKept) {
  bullet_memory::Install();
  // A size no other test asks for, so none is kept yet.
  const std::size_t size = 3008;
  bullet_memory::Prime({{size, 20}, {size - 8, 12}});  // same class: 32 in all
  const std::size_t before = bullet_memory::HeapTakes();
  std::vector<void*> blocks;
  for (int i = 0; i < 32; ++i) blocks.push_back(btAlignedAlloc(size, 16));
  EXPECT_EQ(bullet_memory::HeapTakes(), before) << "the 32 made ahead";
  blocks.push_back(btAlignedAlloc(size, 16));
  EXPECT_EQ(bullet_memory::HeapTakes(), before + 1) << "the 33rd is new";
  for (void* p : blocks) btAlignedFree(p);
  // Priming counts the blocks in use too: 33 are made, so this makes none.
  bullet_memory::Prime({{size, 33}});
  EXPECT_EQ(bullet_memory::HeapTakes(), before + 1);

  void* wide = btAlignedAlloc(200, 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
  std::memset(wide, 7, 200);
  btAlignedFree(wide);
}

}  // namespace
}  // namespace fs::test
