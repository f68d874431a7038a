#include "battle/logic/targets/unit_area_search.h"

#include <tuple>

#include "battle/core/system.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/unit/controllers.h"

namespace velkor::battle::logic {
namespace {

// The turn order of the player's side: the player {-1, false}, signed, before every companion.
std::tuple<bool, std::int64_t> turn_key(const unit::unit_t& unit) {
  if ((unit.type & 1) != 0) return {false, -1};
  const valet_order_key key =
      unit.owner != nullptr ? unit.owner->order_key_of(unit) : valet_order_key{0x7FFFFFFFu, false};
  return {key.late, static_cast<std::int64_t>(key.order)};
}

bool still_to_come(const unit::unit_t& self, const unit::unit_t& unit) {
  if ((unit.type & 2) == 0 || (self.type & 0xFF) == 0 || hug_linked(unit)) return false;
  if ((unit.log && unit.log->moved) || (unit.ai && (unit.ai->moved || unit.ai->acted))) return false;
  return turn_key(self) < turn_key(unit);
}

}  // namespace

bool blocks_placement(const unit::unit_t& self, const unit::unit_t& unit, const grid_rect_t& rect) {
  // The overlap first: both tests only read, and most units stand off the rectangle.
  return &unit != &self && rect_intersects(unit.area, rect) && !still_to_come(self, unit);
}

unit_position_t find_blocking_unit(unit_position_t first, unit_position_t last, const unit::unit_t& self,
                                   const grid_rect_t& rect) {
  return find_unit_at_point(first, last,
                            [&](const unit::unit_t& unit) { return blocks_placement(self, unit, rect); });
}

}  // namespace velkor::battle::logic
