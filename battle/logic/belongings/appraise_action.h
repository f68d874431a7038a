#pragma once
// The appraisal (kind 36): identifies one unidentified bag entry on a roll, or every one when
// the record's chance is NaN.
#include <cstdint>

#include "battle/logic/actions/action.h"
#include "battle/logic/damage/miss_tests.h"

namespace velkor::battle::logic {

// 1 the target escapes, 0 the appraisal lands. A target below 1 HP, a fixture, or (unless the
// chance is NaN) a bag with nothing to identify escapes without the answer being kept.
std::int32_t appraise_miss_test(const info::skillinf_t& record, verdict_cache_t& cache,
                                target_entry_t& target);

class appraise_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(target_entry_t& target) override;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  // NaN: identify everything.
  float chance() const { return record->factors[0]; }

 private:
  bool identify_all(act::subject_t& subject, target_entry_t& target);
  void note_identified(data::item_t& item);
};

}  // namespace velkor::battle::logic
