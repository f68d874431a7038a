/*
 * Stages whichever of the move, fling and pop-up records an action carries, in that order and on
 * the same chains; the move and fling also get the two log key halves.
 */
#include "battle/act/action.h"
#include "battle/act/sequence/action_handovers.h"
#include "battle/act/sequence/action_sequence_steps.h"
#include "battle/act/stagings/stagings.h"
#include "battle/core/event_serial.h"

namespace velkor::battle::act {

void stage_records(Interface::interface_t& iface, anchor_pair_t& chains, action_t& action, const timing_t& timing) {
  const log_key_halves_t key = split_log_key(action.sequence);
  if (action.move) stage_move(*action.move, iface, chains, timing, key.low, key.high);
  if (action.fling) stage_fling(*action.fling, iface, chains, timing, key.low, key.high);
  // The skill bit becomes the late flag, which lengthens the first wait from 0.2 to 0.35 seconds.
  if (action.pop_values) stage_pop_ups(*action.pop_values, iface, chains, action.user.area, skill_bit(action, 0x55, 3));
}

}  // namespace velkor::battle::act
