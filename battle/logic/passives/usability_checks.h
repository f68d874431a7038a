#pragma once
// The questions asked before a unit moves, acts or uses a skill or an item: whether it is held,
// whether its seals (the word of its passive-25 entries) forbid the kind of action, and whether
// the player can pay for a skill.
#include <cstdint>

#include "vlib/records/fld_table_records.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// 0 not held; 1 immobile; 6 an enemy while time stands still; with passive 54, 2 free of the
// two conditions, 3 under 0x24000004, 4 under 0x24000002, 5 under both.
std::int32_t hold_reason(const unit::unit_t& unit);
bool may_move(const unit::unit_t& unit);
// False once the unit's seals together cover bits 3, 4, 5 and 8 to 11.
bool may_act(const unit::unit_t& unit);
bool seal_allows(const info::skillinf_t& record, std::int32_t seal);
bool skill_usable_now(const unit::unit_t& unit, const info::skillinf_t& record);
// What `skill_usable_now` reads of the unit alone, for a caller that asks it of many skills while
// nothing changes the unit; `skill_usable_with` answers as `skill_usable_now` does.
struct usability_facts_t {
  bool may_act = false;
  bool sealed = false;
  std::int32_t seal = 0;
  bool passive40 = false;
  bool hug_linked = false;
};
usability_facts_t usability_facts(const unit::unit_t& unit);
bool skill_usable_with(const usability_facts_t& facts, const unit::unit_t& unit,
                       const info::skillinf_t& record);
// Usable now, and the player's MP covers the cost (127: all of it, at least 1).
bool skill_affordable(const unit::unit_t& unit, const info::skillinf_t& record);
bool check_skill_usable(const unit::unit_t& unit, const info::skillinf_t& record, bool skip_unit_checks);
bool may_use_items(const unit::unit_t& unit);
// Not held, and no seal refuses the unit's standard attack.
bool can_standard_attack(const unit::unit_t& unit);

// The fixture bit of the unit's current record; immobile when it lacks the interrupt bit in its
// base record, and an enemy also under condition 0x24000019.
bool is_fixture(const unit::unit_t& unit);
bool is_immobile(const unit::unit_t& unit);
// A unit holding or held in a hug.
bool hug_linked(const unit::unit_t& unit);

}  // namespace velkor::battle::logic
