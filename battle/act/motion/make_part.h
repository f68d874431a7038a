#pragma once
// The part factory of the motion table: the part of an event's kind, read from its items.
#include <cstdint>
#include <memory>

namespace velkor {
class value_cursor_t;
}

namespace velkor::battle::act {

class part_t;

// Null for the kinds that make no part (0, 6, 7, 8, 10, 11, 13 and above 31).
std::shared_ptr<part_t> make_part(std::int32_t kind, value_cursor_t& items, std::uint32_t modifiers);

}  // namespace velkor::battle::act
