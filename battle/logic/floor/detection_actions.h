#pragma once
// Effects on what the floor shows and holds as a whole: detection switched on (16) and off (67),
// floor objects cleared and hit enemies hidden (19), and the retreat from the floor (17).
#include <cstdint>

#include "battle/logic/actions/action.h"

namespace velkor::battle {
class combined_flags_t;
}

namespace velkor::battle::logic {

// The detection word that only jamming clears; the timed entries are the condition record's
// added entries {turns left, bits}.
std::uint32_t& permanent_detection(combined_flags_t& flags);

class detector_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

class jamming_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

class remove_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

class retreat_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

// The decision's weight of a detection record: 2 (indifferent) when the permanent detection
// already holds every bit, else 0 (wanted).
std::int32_t evaluate_detection(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                                std::int32_t extra);

}  // namespace velkor::battle::logic
