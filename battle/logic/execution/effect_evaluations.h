#pragma once
// How useful an effect record would be against a candidate, for the decisions of computer
// units: one evaluation per effect kind that the decision weighs. The codes: 0 wanted, 1 listed,
// 2 indifferent, 3 rejected.
#include <cstdint>

#include "vlib/records/fld_table_records.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// (user, candidate, effect record, extra value of the decision).
using effect_evaluation_t = std::int32_t (*)(unit::unit_t& user, unit::unit_t& candidate,
                                             const info::skillinf_t& record, std::int32_t extra);

// The evaluation of the record's kind; null for a kind that is not evaluated (the record counts
// as rejected).
effect_evaluation_t evaluation_for_kind(std::int32_t kind);

}  // namespace velkor::battle::logic
