#pragma once
// The first half of an NPC's skill choice: its skill list cut down by its passives, the call's
// mode, the reach of its targets and its memory, then ordered by its own generator.
#include <cstdint>

#include "battle/npc/skill_choice.h"

namespace velkor::battle::npc {

// Fills the candidates, the generator copies and the directions; false when the call ends here
// with nothing used (the changes to the controller's memory stay).
bool build_skill_candidates(skill_choice_t& choice);

// One passive-123 record: a skill of the list replaced by another (or dropped), when the
// record's selector (r2 + 0.1, truncated: 0 always, 1 by the stage, 2 and 3 by a unit's
// presence) says so. Never stops the walk.
bool apply_skill_replacement(skill_choice_t& choice, const info::passiveinf_t& record);

// The skill-set step: the first kind-40 candidate gives way to up to four skills of its record,
// appended with flag 1.
void expand_skill_set(skill_choice_t& choice);

// The priority passes; whether the controller's memory of the last skill is kept as it is.
bool order_by_priority(skill_choice_t& choice);

}  // namespace velkor::battle::npc
