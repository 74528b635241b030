#pragma once
// Working lists for the engine's passes that make a list, run hooks over it
// and let it go within one call (the components of an object being shown,
// the objects a SetActive reaches, a snapshot for an event), kept from call
// to call so that a frame in which objects come and go takes nothing from
// the heap once the lists have reached their size.
//
// The passes nest: a hook run from one list shows another object, whose pass
// needs a list of its own while the first is still being walked. Each depth
// of nesting has its own list, and a list that grows never moves the others.
//
//   ScratchLists<ObjectId>::Lease on(m_objectLists);
//   on->push_back(id);   // empty when taken; emptied again when the lease ends
//
// A lease empties its list when it ends, in the list's order, so whatever the
// list held (shared owners of components) is let go exactly when a local
// vector would have been. Main thread only, like the engine.

#include <cstddef>
#include <memory>
#include <vector>

namespace fs {

template <class T>
class ScratchLists {
 public:
  class Lease {
   public:
    explicit Lease(ScratchLists& owner) : m_owner(owner), m_list(owner.Take()) {}
    ~Lease() {
      m_list.clear();
      --m_owner.m_depth;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    std::vector<T>& operator*() const { return m_list; }
    std::vector<T>* operator->() const { return &m_list; }

   private:
    ScratchLists& m_owner;
    std::vector<T>& m_list;
  };

  // The first depths exist from the start: one first reached in play (a
  // hook that shows an object from an event) should cost nothing either.
  ScratchLists() {
    m_lists.reserve(kDepthRoom);
    while (m_lists.size() < kDepthRoom) AddList();
  }
  ScratchLists(const ScratchLists&) = delete;
  ScratchLists& operator=(const ScratchLists&) = delete;

  // Lists in use right now (the nesting depth).
  size_t InUse() const { return m_depth; }

 private:
  std::vector<T>& Take() {
    if (m_depth == m_lists.size()) AddList();
    return *m_lists[m_depth++];
  }
  void AddList() {
    m_lists.push_back(std::make_unique<std::vector<T>>());
    m_lists.back()->reserve(kListRoom);
  }

  static constexpr size_t kDepthRoom = 8;
  static constexpr size_t kListRoom = 32;

  // Each list on its own, so that adding a depth moves none in use.
  std::vector<std::unique_ptr<std::vector<T>>> m_lists;
  size_t m_depth = 0;
};

}  // namespace fs
