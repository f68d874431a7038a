#pragma once
// The action of effect kind 2: the damage of a hit, gang attacks of adjacent companions,
// reflection back on the user, subduing, the log lines and the reaction cues.
#include <cstdint>

#include "battle/logic/actions/action.h"
#include "battle/logic/passives/passive_source.h"

namespace velkor::battle::logic {

class attack_t : public action_t, public has_is_hit_t, public has_global_before_compute_t {
 public:
  attack_t(act::action_t* act, target_entry_t* user, touched_items_t* touched, use_context_t* context,
           const info::skillinf_t* record, const info::skillinf_t* lead);

  bool compute(act::subject_t& subject, target_entry_t& target, const targets_t& targets) override;
  bool is_hit(target_entry_t& target) override;
  bool before_compute(const targets_t& targets) override;
  bool wants_state() const override { return false; }

  // The record's bytes from offset 32 on.
  const std::uint8_t* parameters;

 private:
  std::int32_t reflection_check(const target_entry_t& target);
};

struct damage_hit_t {
  double victim_hp = 0.0;
  double amount = 0.0;
  bool standard = false;
  bool critical = false;
  bool strong = false;
  bool scaled_chance = false;
  bool reflected = false;
};

// Lowers the victim's HP by the amount, decides death and subduing, writes the log lines and
// the reaction cues. Returns true.
bool apply_damage(action_t& action, act::subject_t& snapshot, target_entry_t& victim, target_entry_t& source,
                  passive_source_t& source_passives, const damage_hit_t& hit);

}  // namespace velkor::battle::logic
