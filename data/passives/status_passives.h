#pragma once
// Status-bonus passives (kind 1) applied to a status vector or to one value, and the
// predicates that the passive queries visit records with.
#include <array>
#include <cstdint>
#include <map>

#include "data/passives/condition_map.h"
#include "data/passives/passive_table.h"

namespace velkor::data {

using status_vector_t = std::array<double, 4>;

// r[i] += n * (scale * s[i] + addend) for each kind-1 entry of index i; the scale term reads the
// input, never the running sum. Entries whose index is outside 0 to 3 are skipped.
status_vector_t apply_status_passives(const passive_table_t& table, const status_vector_t& status);
double apply_status_passive_0(const passive_table_t& table, double value);
status_vector_t status_with_unit_passives(const info::unitinf_t& unit, const learned_list_t& learned,
                                          const status_vector_t& status);
double value_with_unit_passives(const info::unitinf_t& unit, const learned_list_t& learned, double value);
double raise_by_mastered_passives(double value, int32_t unit_id, int32_t level, int32_t youriki_rank);

// Visitors that never stop the walk.
passive_predicate_t count_records_predicate(std::map<const info::passiveinf_t*, int32_t>& counts);
passive_predicate_t sum_scales_predicate(double& total);
passive_predicate_t sum_addends_predicate(double& total);

}  // namespace velkor::data
