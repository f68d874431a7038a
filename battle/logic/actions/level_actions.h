#pragma once
// Level changes (kind 8), curses (kind 9), curse removal (79), the hunger reset (83), the two
// skill follow-ups (84, 86).
#include <cstdint>
#include <string>

#include "battle/logic/actions/action.h"
#include "battle/logic/orders/show_log.h"

namespace velkor::battle::logic {

// A battle message with its unit tag filled with the unit's name, as a log text.
log_text_t unit_line(std::int32_t message_id, const unit::unit_t& unit);

struct level_change_t {
  log_text_t text;
  std::int32_t from = 0;
  std::int32_t to = 0;
  bool changed = false;
  std::int32_t kind = 0;  // the level result's kind
};
// The level moves by delta (at least 1); the HP rises with the gauge maximum's whole points.
level_change_t change_level(unit::unit_t& unit, std::int32_t delta);

class level_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(target_entry_t& target) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  std::int32_t delta_for(const unit::unit_t& unit) const;
};

class curse_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(target_entry_t& target) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  // NaN: the switch mode.
  float chance() const { return record->factors[0]; }
};

class decurse_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

class reset_hunger_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

class handover_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const targets_t& targets, std::int32_t progress) override;
};

class ensuite_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const targets_t& targets, std::int32_t progress) override;
};

std::int32_t curse_suitability(const unit::unit_t& user, const unit::unit_t& target, const info::skillinf_t& record);

}  // namespace velkor::battle::logic
