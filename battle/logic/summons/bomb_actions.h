#pragma once
// Bombs (kind 45): units of one kind brought onto the floor around the user, on cells picked by
// their distance from it and kept apart from other special units; and the evaluation that stops
// computer-controlled users once the floor holds enough special hostile units.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/actions/action.h"
#include "battle/logic/summons/unit_calling.h"

namespace velkor::battle::logic {

class take_bomb_t : public base_call_t, public has_global_before_compute_t {
 public:
  using base_call_t::base_call_t;
  bool before_compute(const targets_t& targets) override;

  // The units the last use placed, in placing order.
  called_units_t placed;
};

// 2 when more living special hostile units stand on the floor than the record's limit
// (offset 44), else 0.
std::int32_t evaluate_take_bomb(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                                std::int32_t extra);

}  // namespace velkor::battle::logic
