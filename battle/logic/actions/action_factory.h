#pragma once
// One action per effect record by its kind, and the actions a use gets: its records' actions,
// then those the execution adds by itself.
#include <cstdint>
#include <memory>

#include "battle/logic/actions/action.h"

namespace velkor::battle::logic {

// The action of one effect record by its kind; null for a kind without a class (0, 1, 10, 33,
// 39, 40, 43, 44, 46, 48, 50, 53, 54, 57, 60, 64, 74, 85, above 91, negative) and for the kinds
// whose classes this build does not have yet. Nothing is logged.
std::unique_ptr<action_t> make_action(const info::skillinf_t& record, use_t& use, touched_items_t& touched,
                                      const info::skillinf_t* lead);

// The factory's makers of kinds 28 and 91, the arguments as the action base takes them.
std::unique_ptr<action_t> make_inflict_action(act::action_t* act, target_entry_t* user, touched_items_t* touched,
                                              use_context_t* context, const info::skillinf_t* record,
                                              const info::skillinf_t* lead);
std::unique_ptr<action_t> make_nothing_action(act::action_t* act, target_entry_t* user, touched_items_t* touched,
                                              use_context_t* context, const info::skillinf_t* record,
                                              const info::skillinf_t* lead);

// The header record of a skill: its head record when that one has kind 1 (a throw).
const info::skillinf_t* lead_record(std::int32_t skill_id);

// Step 1 of a use: the actions of the skill's effect records in order, then the built-in
// condition follow-ups (kinds 28, 60, 64) under their conditions.
void create_actions(use_t& use, touched_items_t& touched);

}  // namespace velkor::battle::logic
