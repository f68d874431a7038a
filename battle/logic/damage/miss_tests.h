#pragma once
// Whether an attack or a curse misses a target: 1 the target escapes, 0 the effect lands. The
// first answer for a target holds for the rest of the action; an answer decided by the target
// record's own flags, or by a failed precondition, is not kept.
#include <cstdint>
#include <functional>
#include <map>
#include <memory_resource>

#include "vlib/records/fld_table_records.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

class action_t;
class target_entry_t;

using verdict_cache_t = std::pmr::map<const unit::unit_t*, std::int32_t>;

// What the rules engine decides about an action's targets before a guard is tried. Until the
// target references of the skill execution land, no action is exempt and every target is of
// class 0.
struct miss_test_links_t {
  std::function<std::int32_t(const action_t&)> guard_exemption;
  std::function<std::int32_t(const action_t&, const target_entry_t&)> classify_target;
};
miss_test_links_t& miss_test_links();

// `attack` is the attack record's parameter block (the record's bytes from offset 32 on): guard
// allowed (byte 0 bit 0), sure hit (byte 1 bit 3), miss percent (signed byte 9).
std::int32_t attack_miss_test(const action_t& action, const std::uint8_t* attack, verdict_cache_t& cache,
                              target_entry_t& target);
// The curse's rate is the effect record's first factor (NaN: no roll, the curse lands).
std::int32_t curse_miss_test(const info::skillinf_t& record, verdict_cache_t& cache, target_entry_t& target);

// A rate roll on the first or the second rate stream (by the target record's selector): 0 when
// the rate beats the draw, 1 when not; no draw at 1.0 or more, nor at 0.0 or less.
std::int32_t rate_roll(const target_entry_t& target, double rate);

}  // namespace velkor::battle::logic
