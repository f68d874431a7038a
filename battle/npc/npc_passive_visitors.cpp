/*
 * Each function here judges or harvests one passive record, reading its integer values p1 to p4
 * and real values r1 to r3 by number. The boolean answer steers the walk that calls it: true ends
 * the walk, false asks for the next record. Results that must outlast a single record go into the
 * caller's set, vector, flag or maximum.
 */
#include "battle/npc/npc_passive_visitors.h"

#include <algorithm>
#include <cmath>

#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/passives/target_passives.h"
#include "battle/unit/enemy.h"
#include "vlib/math/rounding.h"

namespace velkor::battle::npc {

namespace {

constexpr std::int32_t kAbsent = static_cast<std::int32_t>(0x80000000u);

std::int32_t id_or_zero(std::int32_t value) { return value == kAbsent ? 0 : value; }

std::int32_t real_id_or_zero(float value) { return std::isnan(value) ? 0 : truncate_to_int32(value); }

}  // namespace

bool names_skill(const info::passiveinf_t& record, std::int32_t skill_id) {
  return logic::passive_value(record, 2) == skill_id;
}

bool names_skill_for(const info::passiveinf_t& record, std::int32_t skill_id, const unit::unit_t& candidate) {
  if (!names_skill(record, skill_id)) return false;
  // Both sides are reduced to bool before the comparison, so any non-zero p3 asks for the
  // condition: p3 = 5 accepts a candidate that has it, p3 = 0 one that lacks it.
  return candidate.has_condition(logic::passive_value(record, 1)) == (logic::passive_value(record, 3) != 0);
}

bool hides_object(const info::passiveinf_t& record, std::int32_t skill_id, std::int32_t object_info_id,
                  bool& found) {
  if (logic::passive_value(record, 1) != skill_id) return false;
  bool match = false;
  // An absent value compares as 0, so an object id of 0 matches a record with an unfilled slot.
  for (int number = 2; number <= 4; ++number)
    match = match || id_or_zero(logic::passive_value(record, number)) == object_info_id;
  for (int number = 1; number <= 3; ++number)
    match = match || real_id_or_zero(logic::passive_real(record, number)) == object_info_id;
  if (match) found = true;
  return match;
}

bool collect_once_only(const info::passiveinf_t& record, std::set<std::int32_t>& ids) {
  ids.insert(logic::passive_value(record, 1));
  return false;
}

data::passive_predicate_t forward_each(const std::function<void(const info::passiveinf_t&)>& step) {
  // The predicate keeps its own copy of `step`, but whatever `step` captured by reference must
  // still outlive the walk.
  return [step](const info::passiveinf_t& record) {
    step(record);
    return false;
  };
}

bool shies_from_combat(const info::passiveinf_t& record, std::int32_t side_word,
                       const unit::npc_status_t* status) {
  if (logic::passive_value(record, 1) == 0) return true;
  if (status == nullptr) return false;
  if ((side_word & 0x200) == 0 && !status->carried.empty()) return true;
  return status->money_set && std::max(0, status->money) > 0;
}

bool collect_nonzero_first(const info::passiveinf_t& record, std::vector<std::int32_t>& ids) {
  if (const std::int32_t id = logic::passive_value(record, 1); id != 0) ids.push_back(id);
  return false;
}

bool raise_to_first_real(const info::passiveinf_t& record, double& maximum) {
  // The running maximum has to be the first argument: std::max returns it when the comparison with
  // a NaN second argument is false.
  maximum = std::max(maximum, static_cast<double>(logic::passive_real(record, 1)));
  return false;
}

}  // namespace velkor::battle::npc
