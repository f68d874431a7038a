/*
 * Maps an effect kind to the function that judges a candidate for it. The local wrappers give
 * checks with differing parameter lists the one signature that callers store and call, dropping
 * the arguments a check does not take. The chosen function is returned, not run.
 */
#include "battle/logic/effect_evaluations.h"

#include "battle/logic/bomb_actions.h"
#include "battle/logic/detection_actions.h"
#include "battle/logic/knockback.h"
#include "battle/logic/steal_action.h"
#include "battle/logic/swap_action.h"
#include "battle/logic/take_action.h"
#include "battle/logic/trap_actions.h"
#include "battle/logic/usage_rate.h"

namespace velkor::battle::logic {
namespace {

std::int32_t evaluate_push(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                           std::int32_t) {
  return evaluate_knockback(user, candidate, record);
}

std::int32_t evaluate_position_swap(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&,
                                    std::int32_t) {
  return evaluate_swap(user, candidate);
}

// The one wrapper here that hands the extra value on, so the theft check can depend on earlier
// candidates in the same direction.
std::int32_t evaluate_theft(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                            std::int32_t extra) {
  return steal_t::ai_check(user, candidate, record, extra);
}

std::int32_t evaluate_money_taking(unit::unit_t& user, unit::unit_t& candidate,
                                   const info::skillinf_t& record, std::int32_t) {
  return take_t::ai_check(user, candidate, record);
}

}  // namespace

// A kind without an entry gives null, which evaluate_memoised turns into a rejection of the
// candidate.
effect_evaluation_t evaluation_for_kind(std::int32_t kind) {
  switch (kind) {
    case 16:
      return evaluate_detection;
    case 21:
      return evaluate_push;
    case 37:
      return evaluate_theft;
    case 45:
      return evaluate_take_bomb;
    case 49:
      return evaluate_position_swap;
    case 59:
      return evaluate_add_trap;
    case 62:
      return evaluate_money_taking;
    case 65:
      return usage_rate_test;
    default:
      return nullptr;
  }
}

}  // namespace velkor::battle::logic
