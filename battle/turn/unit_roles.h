#pragma once
// The flag bytes the turn code reads: the role byte (bit 0 the player, the lead of its side;
// bit 1 a companion), the lowest byte of a unit's type, beside the rules' side byte
// (`logic::side_byte_b`, non-zero on the enemy side); and the fixture and interrupt bits of its
// current information record.
#include <cstdint>

#include "battle/logic/context/target_entry.h"
#include "battle/unit/object.h"

namespace velkor::battle::turn {

inline bool is_lead(const unit::unit_t& unit) { return (unit.type & 0x01) != 0; }
inline bool is_companion_role(const unit::unit_t& unit) { return (unit.type & 0x02) != 0; }
inline bool has_fixture_bit(const unit::unit_t& unit) {
  return (unit::info_byte(unit.info, 0x46) & 0x02) != 0;
}
inline bool has_interrupt_bit(const unit::unit_t& unit) {
  return (unit::info_byte(unit.info, 0x45) & 0x40) != 0;
}

}  // namespace velkor::battle::turn
