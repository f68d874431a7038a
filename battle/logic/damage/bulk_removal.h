#pragma once
// Units taken off the floor in bulk: every floor object of information kind 4 with its actor,
// and, for the debug console's victory word, every enemy with its defeat presentation.
#include <cstdint>
#include <vector>

#include "battle/act/order.h"

namespace velkor::battle {
class system_t;
}

namespace velkor::battle::logic {

// The serials of the removed objects in list order; the floor revision moves on only when one
// was removed.
std::vector<std::int32_t> remove_kind4_objects(system_t& system);
// The same, with one actor deletion order per removed object.
void append_kind4_removal(system_t& system, act::orders_t& orders);

// The kind-4 objects go, then every ordinary enemy and after them every boss, each taken off
// the unit map before its defeat is processed (kind 6 for an ordinary enemy, 0 for a boss).
act::orders_t defeat_all_enemies(system_t& system);

}  // namespace velkor::battle::logic
