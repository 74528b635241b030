#pragma once
// Reads of the level scene's per-level and per-bus lists by a number that
// came from the prefs store. A saved level or bus number can be anything (an
// old save, a hand edit), so such a read never goes past its list: outside it
// yields the element type's empty value (a dead object handle, 0, "").

#include <cstddef>
#include <vector>

template <class T>
T ElementOr(const std::vector<T>& list, long long index, T fallback = T{}) {
  if (index < 0 || static_cast<unsigned long long>(index) >= list.size()) return fallback;
  return list[static_cast<size_t>(index)];
}
