#pragma once
// One action per effect record by its kind, and the actions a use gets: its records' actions,
// then those the execution adds by itself.
#include <cstdint>
#include <memory>

#include "battle/logic/action.h"

namespace velkor::battle::logic {

// The action of one effect record of the kinds built so far; null for every other kind.
std::unique_ptr<action_t> make_action(const info::skillinf_t& record, use_t& use, touched_items_t& touched,
                                      const info::skillinf_t* lead);

// The lead record of a skill: its first effect record when that one has kind 1.
const info::skillinf_t* lead_record(std::int32_t skill_id);

// Step 1 of a use: the actions of the skill's effect records in order, then the built-in
// condition follow-ups (kinds 28, 60, 64) under their conditions.
void create_actions(use_t& use, touched_items_t& touched);

}  // namespace velkor::battle::logic
