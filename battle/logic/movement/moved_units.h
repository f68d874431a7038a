#pragma once
// The units whose cell or presence changed during a turn; the turn code's cell-index update
// consumes the list and clears it.
#include <memory>
#include <vector>

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

std::vector<std::weak_ptr<unit::unit_t>>& moved_unit_list();
void mark_moved(const std::shared_ptr<unit::unit_t>& unit);

}  // namespace velkor::battle::logic
