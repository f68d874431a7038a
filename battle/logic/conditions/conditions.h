#pragma once
// The condition machinery every condition action shares: the landing test, the chance and
// resistance rolls, reflection, the duration rule, adding a condition with its side effects,
// and the log of the change.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/logic/actions/action.h"
#include "battle/logic/orders/show_log.h"

namespace velkor::battle::logic {

inline constexpr std::int32_t kConditionUnset = static_cast<std::int32_t>(0x80000000u);

struct add_condition_result_t {
  bool added = false;
  std::vector<std::int32_t> before;
  std::vector<std::int32_t> after;
  std::int32_t hug_dir = -1;
};

// The per-side table index for a condition: side 1 counts as 2 for a mode-3 condition while
// the game mode is 3.
std::int32_t condition_side(const unit::unit_t& unit, const info::conditioninf_t& condition);
// Both the player, both companions, or both others.
bool same_side(const unit::unit_t& a, const unit::unit_t& b);
// a + b; a sum past the 32-bit range becomes endless (or the lowest value).
std::int32_t add_duration(std::int32_t a, std::int64_t b);
// The duration rule: from the record (duration unset), then delta, side bonus and doubling.
std::int32_t condition_duration(const unit::unit_t& target, const info::conditioninf_t& condition, std::int32_t slot,
                                std::int32_t duration, std::int32_t delta, const unit::unit_t* user);
add_condition_result_t add_condition(unit::unit_t& unit, const info::conditioninf_t& condition, std::int32_t slot,
                                     std::int32_t duration, std::int32_t delta, const unit::unit_t* user);

// A log line of a battle message by its template, the unit's name filled.
std::string compose_condition_line(std::int32_t condition_id, const unit::unit_t& unit, bool newly);
// The message number and presentation code (0 none) of a condition's log line; 0 when none.
std::pair<std::int32_t, std::int32_t> condition_line_entry(std::int32_t condition_id);

class base_add_condition_t : public action_t {
 public:
  using action_t::action_t;

  // 1 lands whatever the resistance, 0 lands unless resisted, -1 fails.
  virtual std::int32_t chance_roll(target_entry_t& target, const info::conditioninf_t& condition);

  bool can_land(const target_entry_t& target, const info::conditioninf_t* condition) const;
  bool resist_roll(target_entry_t& target, const info::conditioninf_t& condition, bool force);
  bool is_hit_condition(target_entry_t& target, const info::conditioninf_t* condition);
  // 0 none, 1 always, 2 by chance; judged once per unit.
  std::int32_t reflection_check(const target_entry_t& target);
  bool inflict(act::subject_t& subject, target_entry_t& target, const info::conditioninf_t& condition,
               std::int32_t slot, std::int32_t duration, std::int32_t delta, bool log, const log_text_t& lead,
               const log_text_t& success);
  bool inflict(act::subject_t& subject, target_entry_t& target, const info::conditioninf_t& condition,
               std::int32_t duration, std::int32_t delta, bool log) {
    return inflict(subject, target, condition, 0, duration, delta, log, {}, {});
  }
  bool inflict_list(act::subject_t& subject, target_entry_t& target, target_entry_t& user,
                    const std::vector<const info::conditioninf_t*>& conditions, act::subject_t* reflection_subject);
  void reflection_line(act::subject_t& subject, const target_entry_t& target);
  void log_condition_change(act::subject_t& subject, target_entry_t& target, std::int32_t condition_id,
                            const std::vector<std::int32_t>& before, bool log);

 protected:
  // A line to the world's log callback, else to the act record.
  void emit_line(const log_text_t& text);

  std::pmr::map<const unit::unit_t*, std::int32_t> condition_verdicts{rules_pool()};
  // The entry in the user's role: the action's user, or a reflecting target.
  target_entry_t* acting_ = nullptr;
};

}  // namespace velkor::battle::logic
