#include "battle/npc/npc_skill_use.h"

namespace velkor::battle::npc {

std::int32_t use_npc_skill(act::orders_t&, std::shared_ptr<act::action_t>&, unit::unit_t&, unit::unit_t*,
                           std::int32_t, logic::warpable_t&, bool, relocation_slot_t&,
                           std::int32_t, std::uint32_t) {
  return 0;
}

}  // namespace velkor::battle::npc
