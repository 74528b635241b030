#pragma once
// Bullet's memory. Bullet makes and drops small objects all through a level: tree
// nodes as its broadphase moves boxes between its two trees, pair caches and child
// arrays as bodies come near each other and part, and every Bullet object of a body
// or collider made mid-level (a car or a walker coming into play). Each of those was
// a trip to the heap in the middle of a frame. Here every block Bullet frees is kept
// by its size for the next one of that size, and the blocks a body or collider needs
// can be made ahead, when the game knows it will need them.
//
// Blocks are never handed back to the heap: what is kept is what the busiest moment
// needed. Installed once for the process, before the first Bullet object (the
// physics world does it); safe from any thread. Under AddressSanitizer a kept block
// is poisoned until it is handed out again, so a use after free still shows.

#include <cstddef>
#include <initializer_list>

namespace fs::bullet_memory {

// Points Bullet's allocator here. Every call after the first does nothing.
void Install();

struct Need {
  std::size_t size;   // bytes, as Bullet asks for them (sizeof the object or array)
  std::size_t count;  // how many may be in use at once
};
// Makes blocks until each size has at least its count (those in use included; needs
// that fall in the same size class add up). Sizes beyond the kept classes are left.
void Prime(std::initializer_list<Need> needs);

// Blocks taken from the heap so far, kept or handed straight through.
std::size_t HeapTakes();

}  // namespace fs::bullet_memory
