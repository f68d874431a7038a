#pragma once
// The rule objects of one skill or item use: one action per effect record, driven by the skill
// execution through the before-compute, hit-check, compute and after-compute phases.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <set>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/context/rules_pool.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/context/use_context.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::logic {

using touched_items_t = std::set<data::item_t*>;

// Effect record flags the phases read.
inline bool needs_hit_check(const info::skillinf_t& record) { return (record.flags_85 & 0x10) != 0; }
inline bool is_reflectable(const info::skillinf_t& record) { return (record.flags_84 & 0x20) != 0; }
inline bool is_condition_only(const info::skillinf_t& record) { return (record.flags_84 & 0x04) != 0; }
// The record's target mask against the unit's side flags.
bool effect_applies(const info::skillinf_t& record, const unit::unit_t& unit);

// The process-wide serial counter of actions: each action takes the next value, 1 after -1.
std::int32_t& action_serial_counter();

// The effect records the execution adds by itself (kinds 28, 60, 64, 74), made once each; the
// same records as `builtin_effect_record`.
const info::skillinf_t& built_in_record(std::int32_t kind);

class action_t : public rules_pooled_t {
 public:
  action_t(act::action_t* act, target_entry_t* user, touched_items_t* touched, use_context_t* context,
           const info::skillinf_t* record, const info::skillinf_t* lead);
  action_t(const action_t&) = delete;
  action_t& operator=(const action_t&) = delete;
  virtual ~action_t();

  virtual bool apply(act::subject_t& subject, target_entry_t& target);
  virtual bool compute(act::subject_t& subject, target_entry_t& target, const targets_t& targets);

  system_t* world = nullptr;
  act::action_t* act;
  target_entry_t* user;
  use_context_t* context;
  const info::skillinf_t* record;
  const info::skillinf_t* lead;
  touched_items_t* touched;
  std::int32_t serial;
  // Its nodes come from the turn's pool: every attack of every turn fills one.
  std::pmr::map<std::int32_t, std::int32_t> reflection_cache;
};

class has_global_before_compute_t {
 public:
  virtual ~has_global_before_compute_t() = default;
  virtual bool before_compute(const targets_t& targets) = 0;
  virtual bool wants_state() const { return true; }
};

class has_global_after_compute_t {
 public:
  virtual ~has_global_after_compute_t() = default;
  virtual void after_compute(const targets_t& targets, std::int32_t progress) = 0;
};

class has_is_hit_t {
 public:
  virtual bool is_hit(target_entry_t& target) = 0;

 protected:
  ~has_is_hit_t() = default;
  // The first verdict for a unit holds for the rest of the use: 0 is a hit.
  bool cached_hit(const unit::unit_t* unit, const std::function<std::int32_t()>& verdict);

  std::pmr::map<const unit::unit_t*, std::int32_t> verdicts{rules_pool()};
};

// One use as the phases see it. The condition requirements come from the user's passives of
// kinds 116 (every one held) and 130 (at least one held) for the used skill.
struct use_t {
  act::action_t* act = nullptr;
  target_entry_t* user = nullptr;
  targets_t targets;
  use_context_t* context = nullptr;
  std::vector<std::unique_ptr<action_t>> actions;
  std::vector<std::int32_t> required_all;
  std::vector<std::int32_t> required_any;
};

// The hit check's walk over the actions whose record applies to the target: the first sets level
// 2, the first needing a check sets 0, and a passed check (or one without a test) sets 2 and
// ends the walk.
std::int32_t walk_hit_check(const std::vector<std::unique_ptr<action_t>>& actions, target_entry_t& target);

// Runs the phases over every target; returns the progress code (2 when some target got past
// the execution's own blocking checks, else 1).
std::int32_t run_phases(use_t& use);
// The before-compute phase alone: the act order's outcome from 0, the actions in list order on
// one target vector, which they may extend.
void run_before_compute(use_t& use);

// The direction from the target's area centre toward the user's; the opposite of the user's
// facing when both areas are equal.
std::int32_t direction_to_user(const unit::unit_t& target, const unit::unit_t& user);

}  // namespace velkor::battle::logic
