#pragma once
// The second half of an NPC's skill choice: the candidates tried in their order (use rate,
// directions, main target) until one is executed, then its chained skills and the controller's
// memory and generators.
#include <cstdint>
#include <functional>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/npc/skill_choice.h"

namespace velkor::battle::logic {
class use_context_t;
class skill_targets_t;
struct use_flags_t;
}  // namespace velkor::battle::logic

namespace velkor::battle::npc {

// The skill execution as the choice calls it, in the order of the rules engine's arguments after
// the unit: turned, the use context, the pre-use flags (null: rolled there), the forced flag,
// the mode-2 flag, the use flags byte, the evaluation cache, the fixed targets, the warping and
// the two passive filter modes.
struct skill_execution_t {
  act::orders_t& orders;
  std::shared_ptr<act::action_t>& action;
  unit::unit_t& unit;
  std::uint8_t turned;
  logic::use_context_t& context;
  const logic::use_flags_t* pre_use_flags;
  std::int32_t forced;
  std::int32_t mode_two;
  std::uint8_t use_flags;
  const void* evaluation_cache;
  std::shared_ptr<logic::skill_targets_t> fixed_targets;
  std::shared_ptr<logic::warping_t> warping;
  std::int32_t filter_116;
  std::int32_t filter_130;
};
using skill_executor_t = std::function<std::int32_t(skill_execution_t&)>;

// The rules engine's execution; a test puts its recorder here and the old one back.
skill_executor_t& npc_skill_executor();

// Steps 20 to 40: 0 when no candidate could be used, else the chosen skill's execution result.
std::int32_t run_skill_pick_loop(skill_choice_t& choice);

// Step 21's roll of a candidate's use rate, on the call's search copy (a boss through its
// controller's choice memory).
bool roll_use_rate(skill_choice_t& choice, const info::skill_ref_t& candidate, const info::skillinf_t& record);

}  // namespace velkor::battle::npc
