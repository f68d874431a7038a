#pragma once
// Every motion a figure plays makes a player, its lists and the store of what its events keep
// alive, and every passive request a record: they take their blocks from one pool of the process,
// which keeps the blocks of the motions played for the next ones, so that a fight in steady state
// asks the heap for none. Never destroyed, since a figure may still be held while the process ends.
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>

#include "vlib/kept_pool.h"

namespace velkor::puppet {

struct motion_pool_tag;
inline std::pmr::memory_resource* motion_pool() { return kept_pool<motion_pool_tag>(); }

template <class T, class... Args>
std::shared_ptr<T> make_pooled(Args&&... args) {
  return make_shared_in<T>(motion_pool(), std::forward<Args>(args)...);
}

// Lets a class's own new and delete take its blocks from the motion pool.
using motion_pooled_t = kept_pool_new_t<motion_pool_tag>;

}  // namespace velkor::puppet
