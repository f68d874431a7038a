#pragma once
// The skill a computer-controlled unit (an enemy or a companion) uses in its turn: its skill
// list cut down and ordered, one candidate picked, aimed and executed with its chained skills.
#include <cstdint>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/npc/relocation_guard.h"

namespace velkor::battle::unit {
class unit_t;
}
namespace velkor::battle::logic {
class warpable_t;
}

namespace velkor::battle::npc {

// `mode` 0..2 as the NPC turn has it; `direction` -1 lets the routine search the directions;
// `min_candidates` 2 or 3. `relocation` (may be empty) is released just before the execution.
// Returns 0 when nothing was used, else the non-zero result of the skill's execution; the
// controller's skill and search generators advance by one step only when a skill was used.
std::int32_t use_npc_skill(act::orders_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& unit,
                           unit::unit_t* player, std::int32_t mode, logic::warpable_t& warp, bool blind,
                           relocation_slot_t& relocation, std::int32_t direction,
                           std::uint32_t min_candidates);

}  // namespace velkor::battle::npc
