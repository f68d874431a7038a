/*
 * Dispatches one unit's turn by its kind and, after an enemy has acted, clears the targets held by
 * its two step tactics.
 */
#include "battle/npc/npc_turn.h"

#include "battle/act/order.h"
#include "battle/core/unit_kinds.h"
#include "battle/npc/enemy_turn.h"
#include "battle/npc/valet_turn.h"
#include "battle/unit/enemy.h"
#include "battle/unit/valet.h"

namespace velkor::battle::npc {

std::int32_t run_npc_turn(const turn::npc_call_t& call) {
  ++act::event_serial();
  if (is_enemy_kind(call.unit)) {
    auto* enemy = static_cast<unit::enemy_unit_t*>(&call.unit);
    const std::int32_t result = run_enemy_turn(call);
    // Both -1 and a skill result count as having acted; on 0 the chosen foes stay for the next
    // call.
    if (result != 0) {
      if (logic::ai_t* ai = enemy->get_ai()) {
        ai->side_step.release_after_turn();
        ai->back_step.release_after_turn();
      }
    }
    return result;
  }
  if (is_companion_kind(call.unit)) return run_valet_turn(call);
  return 0;
}

void install_npc_turns() { turn::turn_services().run_npc_turn = run_npc_turn; }

}  // namespace velkor::battle::npc
