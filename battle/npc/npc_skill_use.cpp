#include "battle/npc/npc_skill_use.h"

#include "battle/logic/movement/warpable.h"
#include "battle/npc/skill_candidates.h"
#include "battle/npc/skill_pick_loop.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"

namespace velkor::battle::npc {

std::int32_t use_npc_skill(act::orders_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& unit,
                           unit::unit_t* player, std::int32_t mode, logic::warpable_t& warp, bool blind,
                           relocation_slot_t& relocation, std::int32_t direction,
                           std::uint32_t min_candidates) {
  skill_choice_t choice(orders, action, unit, player, mode, warp, blind, relocation, direction,
                        min_candidates);
  // Only a unit with an AI controller has the memory and generators the choice runs on.
  if (choice.ai == nullptr) return 0;
  if (!build_skill_candidates(choice)) return 0;
  return run_skill_pick_loop(choice);
}

}  // namespace velkor::battle::npc
