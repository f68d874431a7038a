/*
 * Gives names to single bits of the condition and unit records, so that rules ask a question
 * instead of repeating a mask. Each test stands alone: a condition may answer yes to several, and
 * no test changes a record.
 */
#pragma once
// The flags of a condition record by what they mean, and the unit-record flags the condition
// rules read. One place fixes which bit is which.
#include <cstdint>

#include "vlib/records/fld_table_records.h"

namespace velkor::battle::logic::condition_flags {

inline constexpr std::int32_t kEndless = 0x7fffffff;
// The cast is needed because 0x80000000 does not fit a signed 32-bit integer; the result is the
// lowest one, -2147483648, and so compares unequal to every other id.
inline constexpr std::int32_t kWildcard = static_cast<std::int32_t>(0x80000000u);

inline bool immune_companions(const info::conditioninf_t& c) { return (c.flags_50 & 0x04) != 0; }
inline bool generic(const info::conditioninf_t& c) { return (c.flags_50 & 0x08) != 0; }
inline bool hostile(const info::conditioninf_t& c) { return (c.flags_51 & 0x01) != 0; }
inline bool counted_as_bad(const info::conditioninf_t& c) { return (c.flags_51 & 0x02) != 0; }
inline bool repeat_guard_1(const info::conditioninf_t& c) { return (c.flags_51 & 0x10) != 0; }
// Independent of the next test: a byte 51 of 0x60 permits copying both within a side and across
// sides, and 0x20 only within.
inline bool copy_within_side(const info::conditioninf_t& c) { return (c.flags_51 & 0x20) != 0; }
inline bool copy_across_sides(const info::conditioninf_t& c) { return (c.flags_51 & 0x40) != 0; }
inline bool repeat_guard_2(const info::conditioninf_t& c) { return (c.flags_51 & 0x80) != 0; }
inline bool no_duration_bonus(const info::conditioninf_t& c) { return (c.flags_52 & 0x01) != 0; }
inline bool removes_dormancy(const info::conditioninf_t& c) { return (c.flags_52 & 0x02) != 0; }
inline bool mode3_boss_side(const info::conditioninf_t& c) { return (c.flags_52 & 0x08) != 0; }
inline bool blocked_by_passive_38(const info::conditioninf_t& c) { return (c.flags_52 & 0x10) != 0; }
inline bool marks_target(const info::conditioninf_t& c) { return (c.flags_52 & 0x20) != 0; }
inline bool reflectable(const info::conditioninf_t& c) { return c.reflects[0] != 0; }

// Unit records: immune to every condition; shows presentation codes.
inline bool record_immune(const info::unitinf_t* record) {
  // The byte is read by its offset, so the record's layout must keep it at 75. A missing record
  // counts as not immune.
  return record != nullptr && (reinterpret_cast<const std::uint8_t*>(record)[75] & 0x01) != 0;
}
inline bool record_shows_codes(const info::unitinf_t* record) {
  return record != nullptr && (reinterpret_cast<const std::uint8_t*>(record)[70] & 0x20) != 0;
}

}  // namespace velkor::battle::logic::condition_flags
