#pragma once
// The presentation of a level change: its lines (the rise or fall and the skills learned on
// the way) as suborders of a running log order or as orders of their own.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle/stratum/grid.h"
#include "vlib/records/game_records_level.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

struct level_texts_t {
  std::vector<std::wstring> lines;
  // The companions that learned skills: serial to area.
  std::map<std::int32_t, grid_rect_t> learned;
};

level_texts_t compose_level_texts(const info::level_result_t& result, const unit::unit_t& unit,
                                  std::int32_t level_before);

// Nothing for a result of kind 0.
void emit_level_up_to_log(act::log_t& log, const unit::unit_t& unit, const info::level_result_t& result,
                          std::int32_t level_before, bool flag);
void emit_level_up_to_orders(act::orders_t& orders, const unit::unit_t& unit, const unit::unit_t& source,
                             const info::level_result_t& result, const unit::unit_t* second,
                             std::int32_t level_before, bool flag);

}  // namespace velkor::battle::logic
