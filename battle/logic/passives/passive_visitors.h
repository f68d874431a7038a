#pragma once
// The passive visitors of the seal, recovery and evasion questions: each takes one passive
// record of its kind; a test answers true to end the walk, an accumulator always answers false
// and leaves its result in the caller's variable.
#include <cstdint>
#include <set>

#include "vlib/records/fld_table_records.h"

namespace velkor::battle::logic {

// The seal word of a passive-25 record and the real parameters r1 to r3 (NaN when absent).
std::int32_t seal_word(const info::passiveinf_t& record);
float passive_real(const info::passiveinf_t& record, int number);

// Kind 25 tests: the seal forbids item use (bit 8), or moving (bit 1).
bool seal_forbids_items(const info::passiveinf_t& record);
bool seal_forbids_moving(const info::passiveinf_t& record);
// Kind 25 accumulators: ORs the seal word into `mask`; clears the seal's bits of `keep` from
// `mask` (0x0F3A or 0x0F38 as the caller asks).
bool or_seal_word(const info::passiveinf_t& record, std::int32_t& mask);
bool clear_sealed_bits(const info::passiveinf_t& record, std::uint16_t& mask, std::uint16_t keep);

// Kind 45: the skill fails the seal test with p1 (`same_side`) or p2; a match sets `refused`.
bool refuses_recovery(const info::passiveinf_t& record, const info::skillinf_t& skill, bool same_side,
                      bool& refused);
// Kind 160: p2 joins `ids` when the skill fails the seal test with p1, or passes it while the
// seal's bit 4 and the skill's byte 81 bit 4 are both set.
bool collect_sealed_ids(const info::passiveinf_t& record, const info::skillinf_t& skill,
                        std::set<std::int32_t>& ids);
// Kind 3: a record of the condition (or of every generic condition, p1 absent) adds its real
// parameter of `side` (0 to 2) to `resistance`; it ends the walk when that value alone is 1.0
// or more.
bool add_condition_resistance(const info::passiveinf_t& record, const info::conditioninf_t& condition,
                              std::int32_t side, double& resistance);
// Kind 105: the larger of r1 (attack flag bit 0) and r2 (bit 1), from 0, added to `sum`.
bool add_evasion(const info::passiveinf_t& record, std::uint8_t attack_flags, double& sum);

}  // namespace velkor::battle::logic
