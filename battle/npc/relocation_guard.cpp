/*
 * Moves a boss to its reserved point and ties the way back to the lifetime of the returned guard.
 * Releasing or destroying the slot runs the destructor, which restores the old origin, so early
 * returns in a turn need no cleanup of their own.
 */
#include "battle/npc/relocation_guard.h"

#include "battle/logic/context/target_entry.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "data/sections/reserves.h"

namespace velkor::battle::npc {

namespace {

constexpr std::uint8_t kReservedBossBit = 0x02;
constexpr std::int32_t kPlaceReservation = 3;

void move_area_origin(unit::unit_t& unit, std::int32_t x, std::int32_t z) {
  const std::int32_t width = unit.area.x1 - unit.area.x0;
  const std::int32_t depth = unit.area.z1 - unit.area.z0;
  // A damaged save may hold any reserved point: the sums wrap rather than overflow.
  unit::set_area(unit, {x, z, unit::wrapping_add(x, width), unit::wrapping_add(z, depth)});
}

}  // namespace

relocation_guard_t::~relocation_guard_t() {
  // The guard holds only a weak reference: a unit destroyed meanwhile is skipped.
  if (const std::shared_ptr<unit::unit_t> held = unit.lock()) move_area_origin(*held, saved_x, saved_z);
}

relocation_slot_t make_reserved_relocation(unit::unit_t& unit) {
  if ((logic::side_byte_b(unit) & kReservedBossBit) == 0) return {};
  const auto [first, last] = data::reserves().records.equal_range(kPlaceReservation);
  for (auto at = first; at != last; ++at) {
    const auto* place = dynamic_cast<const data::reserve_t<3>*>(at->second.get());
    if (place == nullptr || place->unit != unit.serial) continue;
    // The guard must be built before the move, because it records the current origin; afterwards
    // it would save the reserved point.
    auto guard = std::make_unique<relocation_guard_t>(unit.shared_unit(), unit.area.x0, unit.area.z0);
    move_area_origin(unit, place->value, place->second_value);
    return guard;
  }
  return {};
}

void release_relocation(relocation_slot_t& slot) { slot.reset(); }

}  // namespace velkor::battle::npc
