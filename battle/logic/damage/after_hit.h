#pragma once
// What a hit queues on its victim for the execution to carry out: a split into copies, or
// reinforcements called by repeated hits.
#include <cstdint>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/context/target_entry.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::logic {

class action_t;
struct passive_source_t;

// The records as the target entry keeps them; null when none was queued.
split_record_t* split_record_of(const target_entry_t& entry);
reinforcement_record_t* reinforcement_record_of(const target_entry_t& entry);

// The victim's passive 55 breaks its conditions on being hurt (0x24000002 kept when the attack's
// flags C bit 4 says so), 0x24000019 always ends, and the hug partner's passive 73 may let go.
// Returns whether a condition of the victim was removed.
bool break_conditions_on_damage(act::action_t* act, unit::unit_t& victim_unit, target_entry_t& victim,
                                const std::uint8_t* parameters);

// The victim's passive 46 strikes back at the attacker with the entry's skill.
void counter_attack(action_t& action, target_entry_t& victim, target_entry_t& attacker, double amount);

// The attacker's passive 19 heals it by a share of the damage; at least 1 once anything drains.
void drain_hp_on_hit(const action_t& action, target_entry_t& attacker, target_entry_t& victim, bool standard,
                     const passive_source_t& source, bool scaled_chance, double amount);

// The attacker's passive 53 drains the player's TP; other victims keep theirs.
void drain_tp_on_hit(const action_t& action, act::subject_t& snapshot, target_entry_t& attacker,
                     target_entry_t& victim, const passive_source_t& source, double amount);

void queue_split(const action_t& action, target_entry_t& victim, double amount);
void queue_reinforcements(const action_t& action, target_entry_t& victim, double amount);

}  // namespace velkor::battle::logic
