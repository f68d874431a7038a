#include "battle/npc/valet_turn.h"

namespace velkor::battle::npc {

std::int32_t run_valet_turn(const turn::npc_call_t&) { return 0; }

bool enemy_in_attack_reach(unit::unit_t&, const unit::vision_t&) { return false; }

}  // namespace velkor::battle::npc
