#pragma once
// Pools of blocks kept for the life of the process. What a frame or a turn makes and drops again
// (orders, nodes, motions, a use's actions) takes its blocks from one, which keeps them for the
// next ones, so that a steady turn asks the heap for none. A pool is never destroyed, since what
// it gave may still be held while the process ends. Each `Tag` names one pool.
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>

namespace velkor {

template <class Tag>
std::pmr::memory_resource* kept_pool() {
  static std::pmr::synchronized_pool_resource* const pool = new std::pmr::synchronized_pool_resource();
  return pool;
}

template <class T, class... Args>
std::shared_ptr<T> make_shared_in(std::pmr::memory_resource* pool, Args&&... args) {
  return std::allocate_shared<T>(std::pmr::polymorphic_allocator<T>(pool), std::forward<Args>(args)...);
}

// Lets a class's own new and delete take its blocks from the pool `Tag` names.
template <class Tag>
struct kept_pool_new_t {
  static void* operator new(std::size_t size) { return kept_pool<Tag>()->allocate(size); }
  static void operator delete(void* block, std::size_t size) { kept_pool<Tag>()->deallocate(block, size); }
};

}  // namespace velkor
