#pragma once
// The unit records a selector id offers as candidates (a companion that joins, a unit that is
// called), with their weights: the battle parameter table's weighted unit list of the id.
#include <cstdint>
#include <functional>
#include <vector>

#include "vlib/random/random_draws.h"

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::battle::logic {

using info_candidate_t = data::weighted_entry_t<const info::unitinf_t*>;
using info_candidates_t = std::vector<info_candidate_t>;

// The weighted unit records listed for an id (bit 0x800000 already cleared): by default the
// battle parameter table's first "deliverable" list of the id; tests put in their own.
using info_candidate_source_t = std::function<info_candidates_t(std::int32_t)>;
info_candidate_source_t& info_candidate_source();

struct info_candidate_list_t {
  info_candidates_t entries;
  double total = 0.0;
};

// The candidates of the selector (bit 0x800000 ignored) without every entry whose record is the
// excluded id, in their order; an excluded id of 0 removes nothing.
info_candidate_list_t collect_info_candidates(std::int32_t selector, std::int32_t excluded);

}  // namespace velkor::battle::logic
