#pragma once
// The passive filter of skill candidates: passives 87 (every unit) and 117, 162, 165 and 122
// (bosses) exclude skills by condition, HP ratio, reservation or a roll kept for the turn, either
// outright or once the skill has been used. An NPC's skill choice runs it over its candidates,
// the skill execution over the reaction skills passive 140 offers; the follow-up check then
// tests each reaction skill against the NPC's memory of used skills.
#include <cstdint>
#include <set>
#include <vector>

#include "battle_records/mastered_skills.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

struct skill_exclusions_t {
  std::set<std::int32_t> outright;
  std::set<std::int32_t> once_used;
};

// The exclusions the unit's passives make now. A passive-122 roll of an NPC boss is drawn from
// its `skill_rng` once per skill and kept in `turn_pairs`.
skill_exclusions_t collect_skill_exclusions(unit::unit_t& unit);

// The candidate's skill id; 0 without an entry.
std::int32_t candidate_skill_id(const info::skill_ref_t& candidate);

// Removes the excluded candidates, keeping the order of the rest. An NPC marks its once-only
// memory as tracked and loses a once-used exclusion only when it has used that skill.
void filter_skill_candidates(unit::unit_t& unit, std::vector<info::skill_ref_t>& candidates);

// The same exclusions over passive-140 records (the skill key is p1).
void filter_reaction_passives(unit::unit_t& unit, std::vector<const info::passiveinf_t*>& passives);

// Whether the reaction skill `key` with requirement `requirement` (p2 of its record) may follow:
// always for 0 or a unit that is not an NPC; otherwise only once used (positive) or only while
// unused (negative). An NPC's once-only memory becomes tracked.
bool follow_up_allowed(unit::unit_t& unit, std::int32_t key, std::int32_t requirement);

}  // namespace velkor::battle::logic
