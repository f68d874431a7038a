/*
 * Filters an id's weighted units and totals the weights that remain, through a replaceable source.
 */
#include "battle/logic/context/info_candidates.h"

#include "battle_records/bt_param.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::logic {

info_candidate_source_t& info_candidate_source() {
  // The id's first weighted unit list: no caller picks another element.
  static info_candidate_source_t source = [](std::int32_t id) {
    return param_deliverable_units(find_bt_param(id), 0).entries;
  };
  return source;
}

info_candidate_list_t collect_info_candidates(std::int32_t selector, std::int32_t excluded) {
  info_candidate_list_t list;
  // Calling an empty std::function would throw, so a cleared source yields an empty list.
  if (!info_candidate_source()) return list;
  const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(selector) & ~0x800000u);
  for (info_candidate_t& entry : info_candidate_source()(id)) {
    if (entry.value == nullptr || (excluded != 0 && entry.value->id == excluded)) continue;
    // Summed after the filter, so the total matches the entries returned and an excluded unit
    // leaves no gap in a weighted draw.
    list.total += entry.weight;
    list.entries.push_back(entry);
  }
  return list;
}

}  // namespace velkor::battle::logic
