#pragma once
// The passive visitors of the NPC turns: each takes one passive record of the walked kind and
// answers whether the walk ends there. Tests answer true on a match; collectors and appliers
// always answer false, so every record is seen, and leave their result in the caller's variables.
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "data/passives/passive_table.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::unit {
class unit_t;
struct npc_status_t;
}  // namespace velkor::battle::unit

namespace velkor::battle::npc {

// Kinds 116 and 130, skill choice: the record names the skill (p2).
bool names_skill(const info::passiveinf_t& record, std::int32_t skill_id);
// Kinds 116 and 130, target filters: the record names the skill and `candidate` (not the unit
// whose passives are walked) has condition p1 when p3 is set, lacks it when p3 is 0.
bool names_skill_for(const info::passiveinf_t& record, std::int32_t skill_id, const unit::unit_t& candidate);

// Kind 121: the record names the skill (p1) and one of its six ids is the object's information
// id: p2 to p4 (absent counts as 0) and r1 to r3 truncated (NaN counts as 0). A match sets
// `found`.
bool hides_object(const info::passiveinf_t& record, std::int32_t skill_id, std::int32_t object_info_id,
                  bool& found);

// Kind 141: p1 joins the once-only skill ids.
bool collect_once_only(const info::passiveinf_t& record, std::set<std::int32_t>& ids);

// Kind 123: every record goes to the skill choice's replacement step.
data::passive_predicate_t forward_each(const std::function<void(const info::passiveinf_t&)>& step);

// Kind 52: the unit shies from combat: p1 is 0; or it is no boss (bit 9 of `side_word`) and
// carries items; or it carries a set amount above 0. `status` null: an NPC without a status
// carries nothing.
bool shies_from_combat(const info::passiveinf_t& record, std::int32_t side_word,
                       const unit::npc_status_t* status);

// Step tactic data: the non-zero p1 values, and the largest r1 (NaN leaves `maximum`).
bool collect_nonzero_first(const info::passiveinf_t& record, std::vector<std::int32_t>& ids);
bool raise_to_first_real(const info::passiveinf_t& record, double& maximum);

}  // namespace velkor::battle::npc
