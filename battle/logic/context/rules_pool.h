#pragma once
// What the rules make and drop again for every use of every turn (its actions, its targets'
// snapshots, their hit verdicts, the scopes the uses run in) takes its blocks from one pool of
// the process, which keeps them for the next use: a turn in steady state asks the heap for none
// of them. Never destroyed, since a scope may still be held while the process ends.
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>

namespace velkor::battle::logic {

inline std::pmr::memory_resource* rules_pool() {
  static std::pmr::synchronized_pool_resource* const pool = new std::pmr::synchronized_pool_resource();
  return pool;
}

template <class T, class... Args>
std::shared_ptr<T> make_rules_pooled(Args&&... args) {
  return std::allocate_shared<T>(std::pmr::polymorphic_allocator<T>(rules_pool()), std::forward<Args>(args)...);
}

// Lets a class's own new and delete take its blocks from the rules' pool.
struct rules_pooled_t {
  static void* operator new(std::size_t size) { return rules_pool()->allocate(size); }
  static void operator delete(void* block, std::size_t size) { rules_pool()->deallocate(block, size); }
};

}  // namespace velkor::battle::logic
