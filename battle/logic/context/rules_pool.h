#pragma once
// What the rules make and drop again for every use of every turn (its actions, its targets'
// snapshots, their hit verdicts, the scopes the uses run in) takes its blocks from one pool of
// the process, which keeps them for the next use: a turn in steady state asks the heap for none
// of them. Never destroyed, since a scope may still be held while the process ends.
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>

#include "vlib/kept_pool.h"

namespace velkor::battle::logic {

struct rules_pool_tag;
inline std::pmr::memory_resource* rules_pool() { return kept_pool<rules_pool_tag>(); }

template <class T, class... Args>
std::shared_ptr<T> make_rules_pooled(Args&&... args) {
  return make_shared_in<T>(rules_pool(), std::forward<Args>(args)...);
}

// Lets a class's own new and delete take its blocks from the rules' pool.
using rules_pooled_t = kept_pool_new_t<rules_pool_tag>;

}  // namespace velkor::battle::logic
