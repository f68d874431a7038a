#pragma once
// The usage rule a skill's btParam entry may carry ("usage-rate"): whether a computer-controlled
// unit wants the skill now, judged from its hit points, its distance to the player, its living
// allies and the traps on the floor. Every roll of one test compares with the same uniform value.
#include <cstdint>

#include "vlib/records/fld_table_records.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// The counts the rule's arrays are indexed by.
unsigned distance_to_player_index(const unit::unit_t& unit);
// Living units of the unit's side, the unit included; 0 for a unit of neither side.
unsigned living_allies_index(const unit::unit_t& unit);
// Traps of information kind 4 on the unit's floor, and those of them that show.
unsigned trap_count_index(const unit::unit_t& unit);
unsigned revealed_trap_count_index(const unit::unit_t& unit);

// 0 wanted, 1 not now. An extra value of 1 answers 0 and any other non-zero one 1 without a test.
std::int32_t usage_rate_test(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                             std::int32_t extra);

}  // namespace velkor::battle::logic
