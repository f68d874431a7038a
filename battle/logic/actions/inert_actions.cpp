/*
 * Answers true for each target without reading it, so these effects count as successful.
 */
#include "battle/logic/actions/inert_actions.h"

namespace velkor::battle::logic {

bool hit_t::is_hit(target_entry_t&) { return true; }
bool hit_t::apply(act::subject_t&, target_entry_t&) { return true; }
bool nothing_t::apply(act::subject_t&, target_entry_t&) { return true; }

}  // namespace velkor::battle::logic
