#pragma once
// The units placed on the floor during the current turn (companions that joined, called units),
// in the order they came; the turn code reads and clears the list after every turn.
#include <memory>
#include <vector>

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

std::vector<std::shared_ptr<unit::unit_t>>& new_units();

}  // namespace velkor::battle::logic
