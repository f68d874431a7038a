#pragma once
// Every motion a figure plays makes a player, its lists and the store of what its events keep
// alive, and every passive request a record: they take their blocks from one pool of the process,
// which keeps the blocks of the motions played for the next ones, so that a fight in steady state
// asks the heap for none. Never destroyed, since a figure may still be held while the process ends.
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>

namespace velkor::puppet {

inline std::pmr::memory_resource* motion_pool() {
  static std::pmr::synchronized_pool_resource* const pool = new std::pmr::synchronized_pool_resource();
  return pool;
}

template <class T, class... Args>
std::shared_ptr<T> make_pooled(Args&&... args) {
  return std::allocate_shared<T>(std::pmr::polymorphic_allocator<T>(motion_pool()), std::forward<Args>(args)...);
}

// Lets a class's own new and delete take its blocks from the motion pool.
struct motion_pooled_t {
  static void* operator new(std::size_t size) { return motion_pool()->allocate(size); }
  static void operator delete(void* block, std::size_t size) { motion_pool()->deallocate(block, size); }
};

}  // namespace velkor::puppet
