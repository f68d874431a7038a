/*
 * Maps an effect kind number to the function that judges how useful such an effect would be
 * against a candidate. Evaluations that already have the common signature are returned directly,
 * while the others go through small adapters that drop the parameters their test does not take.
 * The lookup keeps no state and runs no evaluation itself: the caller gets a plain function
 * pointer, tests it for null and then calls it with the user, candidate, record and extra value.
 */
#include "battle/logic/execution/effect_evaluations.h"

#include "battle/logic/floor/detection_actions.h"
#include "battle/logic/summons/bomb_actions.h"
#include "battle/logic/execution/effect_evaluation_calls.h"
#include "battle/logic/movement/knockback.h"
#include "battle/logic/actions/level_actions.h"
#include "battle/logic/conditions/reactions.h"
#include "battle/logic/damage/recovery.h"
#include "battle/logic/belongings/steal_action.h"
#include "battle/logic/movement/swap_action.h"
#include "battle/logic/belongings/take_action.h"
#include "battle/logic/summons/unit_calling.h"
#include "battle/logic/actions/trap_actions.h"
#include "battle/logic/context/usage_rate.h"

namespace velkor::battle::logic {
namespace {

// The suitability tests of the kinds that take no extra value.
template <auto test>
std::int32_t evaluate_suitability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                                  std::int32_t) {
  // The test is a template argument, so each instantiation is a plain function of its own whose
  // address fits effect_evaluation_t; a lambda capturing the test would not convert to that
  // pointer type.
  return test(user, candidate, record);
}

std::int32_t evaluate_push(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                           std::int32_t) {
  return evaluate_knockback(user, candidate, record);
}

// Neither the record nor the extra value reaches the swap test, so two records of kind 49 cannot
// be told apart here.
std::int32_t evaluate_position_swap(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&,
                                    std::int32_t) {
  return evaluate_swap(user, candidate);
}

std::int32_t evaluate_theft(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                            std::int32_t extra) {
  // The extra value is passed on, unlike in the other adapters, so the theft check can see what
  // earlier candidates of a direction group led to.
  return steal_t::ai_check(user, candidate, record, extra);
}

std::int32_t evaluate_money_taking(unit::unit_t& user, unit::unit_t& candidate,
                                   const info::skillinf_t& record, std::int32_t) {
  return take_t::ai_check(user, candidate, record);
}

}  // namespace

effect_evaluation_t evaluation_for_kind(std::int32_t kind) {
  switch (kind) {
    case 2:
      return evaluate_suitability<attack_suitability>;
    case 3:
      return evaluate_suitability<repair_suitability>;
    case 4:
      return evaluate_suitability<condition_suitability>;
    case 5:
      return evaluate_suitability<cure_suitability>;
    case 7:
      return evaluate_suitability<warp_suitability>;
    case 9:
      return evaluate_suitability<curse_suitability>;
    case 16:
      return evaluate_detection;
    case 21:
      return evaluate_push;
    case 22:
      return evaluate_combine;
    case 23:
      return evaluate_suitability<oust_suitability>;
    case 29:
      return evaluate_forget_item;
    case 31:
      return evaluate_alert;
    case 32:
      return evaluate_drop_items;
    case 37:
      return evaluate_theft;
    case 41:
      return e_summon_t::ai_check;
    case 45:
      return evaluate_take_bomb;
    case 49:
      return evaluate_position_swap;
    case 52:
      return evaluate_dealert;
    case 56:
      return evaluate_loss;
    case 59:
      return evaluate_add_trap;
    case 61:
      return evaluate_suitability<copy_suitability>;
    case 62:
      return evaluate_money_taking;
    case 63:
      return evaluate_always_wanted;
    case 65:
      return usage_rate_test;
    case 73:
      return y_summon_t::ai_check;
    case 77:
      return z_summon_t::ai_check;
    case 81:
      return evaluate_anacoustic;
    case 82:
      return evaluate_deanacoustic;
    // A kind becomes weighed only once it has a case above; calling through this null would crash.
    default:
      return nullptr;
  }
}

}  // namespace velkor::battle::logic
