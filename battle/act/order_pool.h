#pragma once
// Orders the rules leave for every unit on every turn (an enemy's upkeep start, a step) take
// their blocks from one pool of the process, which keeps the blocks of the orders played for the
// next turn's: a turn in steady state asks the heap for none of them. The pool is never
// destroyed, since an order may still be held by the view while the process ends.
#include <memory>
#include <memory_resource>
#include <utility>

#include "vlib/kept_pool.h"

namespace velkor::battle::act {

struct order_pool_tag;
inline std::pmr::memory_resource* order_pool() { return kept_pool<order_pool_tag>(); }

template <class Order, class... Args>
std::shared_ptr<Order> make_pooled_order(Args&&... args) {
  return make_shared_in<Order>(order_pool(), std::forward<Args>(args)...);
}

}  // namespace velkor::battle::act
