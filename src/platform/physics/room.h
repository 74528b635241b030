#pragma once
// Room for `count` elements in a list (a std::vector or a Bullet array), grown
// by half again when short: the physics is given room as components are added
// one by one, and reserving exactly each time would copy the list each time.

#include <algorithm>

namespace fs {

template <class List, class Count>
void Room(List& list, Count count) {
  const auto have = static_cast<Count>(list.capacity());
  if (have < count) list.reserve(std::max(count, static_cast<Count>(have + have / 2)));
}

}  // namespace fs
