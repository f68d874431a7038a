#pragma once
// The vital appendix (kind 80): raises or lowers the party's lasting bonus to the player's
// maximum HP and TP.
#include "battle/logic/actions/action.h"

namespace velkor::battle::logic {

// Both bonuses stay within this many points either way.
inline constexpr double kVitalBonusLimit = 99999.0;

class append_vital_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(target_entry_t& target) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

}  // namespace velkor::battle::logic
