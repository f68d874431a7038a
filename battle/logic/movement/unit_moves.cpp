/*
 * Carries out position changes caused by rules and keeps what depends on a position in step: the
 * hug partner, the act record's snapshots and the moved-unit list. A unit off the floor keeps its
 * size but has a negative corner, and the put-back code recognises it by that sign and looks for a
 * free cell outward from the stored return cell. The park and return functions wrap this for an
 * act record or an order list and end hugs on the way. Floor objects are erased from the cell
 * index by record id.
 */
#include "battle/logic/movement/unit_moves.h"

#include <algorithm>

#include "battle/act/orders/actors/movement_orders.h"
#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/movement/moved_units.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/unit/placement_changes.h"
#include "vlib/log.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kHugCondition = 0x24000007;

std::int32_t unit_size(const unit::unit_t& unit) { return unit.area.x1 - unit.area.x0; }

// The x extent serves for both sides, so the resulting area is square.
void set_area(unit::unit_t& unit, std::int32_t x, std::int32_t z) {
  const std::int32_t size = unit_size(unit);
  unit::set_area(unit, {x, z, x + size, z + size});
}

// The direction of a vector between twice-centres, as the grid turns angles into directions.
std::int32_t direction_between(const grid_rect_t& from, const grid_rect_t& to) {
  // The sum of two edges is twice the centre, which keeps centres between cells exact: from 0..1
  // to 2..4 gives 6 - 1 = 5, meaning 2.5 cells.
  const grid_point_t vector{(to.x0 + to.x1) - (from.x0 + from.x1), (to.z0 + to.z1) - (from.z0 + from.z1)};
  // Coinciding centres have no direction; the caller tests for a facing of at least 0 before
  // turning a unit.
  if (vector.x == 0 && vector.z == 0) return -1;
  return angle_to_dir(grid_vector_angle(vector));
}

}  // namespace

void move_area_to(unit::unit_t& unit, grid_point_t cell) { set_area(unit, cell.x, cell.z); }

void hug_follow(unit::unit_t& unit, const on_move_t& on_move) {
  if (!unit.hug) return;
  std::shared_ptr<unit::unit_t> partner = unit::get_hug_partner(*unit.hug);
  if (!partner || partner.get() == &unit) return;
  // Written even when the partner turns out to need no move, so the holder's cell is current on
  // every path from here.
  unit.hug->holder_cell = {unit.area.x0, unit.area.z0};
  const grid_point_t from{partner->area.x0, partner->area.z0};
  grid_point_t cell{unit.area.x0, unit.area.z0};
  // Ties go to the first cell in z, then x order, because only a strictly smaller distance
  // replaces the best. For a holder over 0..2 on both axes and a partner at (3, 0), the squared
  // distances are 9, 4, 10 and 5, so the partner goes to (1, 0).
  if (unit_size(unit) > 1) {
    std::int64_t best = -1;
    for (std::int32_t z = unit.area.z0; z < unit.area.z1; ++z) {
      for (std::int32_t x = unit.area.x0; x < unit.area.x1; ++x) {
        const std::int64_t dx = x - from.x;
        const std::int64_t dz = z - from.z;
        const std::int64_t d = dx * dx + dz * dz;
        if (best < 0 || d < best) {
          best = d;
          cell = {x, z};
        }
      }
    }
  }
  if (cell == from) return;
  // Copied before the move, since the callback is given the area the partner left.
  const grid_rect_t old_area = partner->area;
  move_area_to(*partner, cell);
  unit.hug->partner_cell = cell;
  if (on_move) on_move(*partner, old_area);
}

void refresh_snapshot(act::action_t& act, unit::unit_t& unit, const grid_rect_t& old_area) {
  bool shown = false;
  for (act::subject_t& subject : act.subjects) {
    // The loop goes on after a match, so a unit listed as several subjects is updated in each of
    // them.
    if (subject.serial != unit.serial) continue;
    subject.area = unit.area;
    shown = true;
  }
  if (act.user.serial == unit.serial) {
    act.user.area = unit.area;
    shown = true;
  }
  if (!shown) {
    act.moved_areas.try_emplace(unit.serial, old_area);
    act.moved_areas[unit.serial] = unit.area;
  }
  mark_moved(unit.shared_unit());
}

void lift_off_floor(remembered_areas_t& remembered, const std::shared_ptr<unit::unit_t>& unit) {
  // A second lift would remember the parked area in place of the real one, and the unit could not
  // be restored.
  if (!unit || remembered.count(unit) != 0) return;
  remembered.emplace(unit, unit->area);
  set_area(*unit, -1, -1);
}

bool end_hug(act::action_t* act, unit::unit_t* unit, std::int32_t default_timing) {
  if (unit == nullptr) return false;
  // The ids are copied before the removal because the hook describes the change by comparing the
  // lists before and after. Without an act or a hook the condition is still removed, only
  // unreported. The result is true for any non-null unit, whether or not it had the condition.
  const std::vector<std::int32_t> before = unit->get_condition_ids();
  if (unit->remove_condition(kHugCondition).changed && act != nullptr && rule_hooks().compose_change_log)
    rule_hooks().compose_change_log(*act, *unit, before, unit->get_condition_ids(), default_timing);
  return true;
}

bool end_hug(act::orders_t& orders, unit::unit_t* unit) {
  if (unit == nullptr) return false;
  const std::vector<std::int32_t> before = unit->get_condition_ids();
  if (unit->remove_condition(kHugCondition).changed && rule_hooks().compose_change_orders)
    rule_hooks().compose_change_orders(orders, *unit, before, unit->get_condition_ids());
  return true;
}

// Asks the world first, then looks for another unit covering the cell. The unit itself is passed
// over, so it never blocks its own cell.
bool cell_is_free(system_t& world, const unit::unit_t& unit, grid_point_t cell) {
  const std::int32_t size = unit_size(unit);
  if (!world.can_enter(cell, unit.info != nullptr ? unit.info->id : 0, size, 2, false)) return false;
  for (const auto& [serial, other] : world.units) {
    if (!other || other.get() == &unit) continue;
    const grid_rect_t& a = other->area;
    if (cell.x >= a.x0 && cell.x < a.x1 && cell.z >= a.z0 && cell.z < a.z1) return false;
  }
  return true;
}

put_back_t put_back(system_t& world, unit::unit_t& unit, const grid_rect_t* around) {
  put_back_t result;
  // A negative corner marks a unit off the floor, whether it was lifted to -1 or parked at -100. A
  // unit still on the floor skips the placement and can only be turned.
  if (unit.area.x0 < 0 || unit.area.z0 < 0) {
    const grid_point_t relocation{world.follow_ups.relocation_x, world.follow_ups.relocation_z};
    // The return cell comes from the unit's reservation, which a save holds: one that is no cell
    // of the grid has no neighbours to search (they would lie beyond the coordinates' range).
    const grid_size_t grid = current_grid_size();
    if (relocation.x < 0 || relocation.z < 0 || static_cast<std::uint32_t>(relocation.x) >= grid.width ||
        static_cast<std::uint32_t>(relocation.z) >= grid.height) {
      LogPrintf("put_back: error. The return cell (%d, %d) lies off the %ux%u grid; unit %d stays off the floor.",
                relocation.x, relocation.z, grid.width, grid.height, unit.serial);
      return result;
    }
    grid_point_t wanted = relocation;
    std::int32_t dir = unit.dir;
    // With an area given, the unit aims for its middle cell, so 4..7 gives 4 + 3 / 2 = 5. The
    // direction from the return cell to that middle then orients the ring search; otherwise the
    // unit's own facing does.
    if (around != nullptr) {
      wanted = {around->x0 + (around->x1 - around->x0) / 2, around->z0 + (around->z1 - around->z0) / 2};
      if (!(wanted == relocation))
        dir = angle_to_dir(grid_vector_angle({wanted.x - relocation.x, wanted.z - relocation.z}));
    }
    // Stays the wanted cell when that one is free, and also when none of the 99 ring offsets leads
    // to a free cell, so the unit is placed in either case.
    grid_point_t chosen = wanted;
    if (!cell_is_free(world, unit, wanted)) {
      for (std::int32_t index = 1; index <= 99; ++index) {
        const grid_point_t offset = ring_offset(index, dir >= 0 && dir <= 7 ? dir : 0);
        const grid_point_t cell{wanted.x + offset.x, wanted.z + offset.z};
        if (cell_is_free(world, unit, cell)) {
          chosen = cell;
          break;
        }
      }
    }
    move_area_to(unit, chosen);
    result.placed = true;
  }
  // Runs for units that were on the floor all along as well, and compares with the area the unit
  // has now, after any placement.
  if (around != nullptr && !(*around == unit.area)) {
    const std::int32_t facing = direction_between(unit.area, *around);
    if (facing >= 0 && facing != unit.dir) {
      unit.dir = facing;
      result.turned = true;
    }
  }
  return result;
}

// An empty `unit` in the result means the serial was not found. A found unit that could not be
// placed comes back with `unit` set and `placed` false.
put_back_t find_and_put_back(system_t& world, std::int32_t serial, const grid_rect_t* around) {
  auto found = world.units.find(serial);
  if (found == world.units.end() || !found->second) return {};
  std::shared_ptr<unit::unit_t> unit = found->second;
  put_back_t result = put_back(world, *unit, around);
  result.unit = unit;
  return result;
}

void park_user(act::action_t& act, target_entry_t& entry) {
  if (!entry.unit || act.world == nullptr || act.world->units.count(entry.unit->serial) == 0) return;
  end_hug(&act, entry.unit.get(), 5);
  // The action keeps where the unit stood, not where it is parked: what the presentation plays
  // over the user (a burrow's blast) belongs to the cell it left.
  act.user.facing = entry.unit->dir;
  act.user.area = entry.unit->area;
  set_area(*entry.unit, -100, -100);
}

void return_user(act::action_t& act, std::int32_t serial) {
  if (act.world == nullptr) return;
  // The aim area serves as the surroundings, so a parked user lands in its middle, or on the
  // nearest ring cell that is free, and turns towards its centre.
  const put_back_t result = find_and_put_back(*act.world, serial, &act.aim_area);
  if (!result.unit) return;
  end_hug(&act, result.unit.get(), 5);
  if (result.placed) act.user.area = result.unit->area;
  if (result.turned) {
    act.user.facing = result.unit->dir;
    act.user_facing_changed = true;
  }
}

void queue_immediate_move(act::orders_t& orders, const unit::unit_t& unit) {
  orders.push_back(std::make_shared<act::imm_move_t>(unit.serial, grid_point_t{unit.area.x0, unit.area.z0}, unit.dir));
}

void return_units(act::orders_t& orders, std::int32_t serial, system_t& world, unit::unit_t* second) {
  const put_back_t result = find_and_put_back(world, serial, nullptr);
  if (result.unit) {
    end_hug(orders, result.unit.get());
    if (result.placed || result.turned) queue_immediate_move(orders, *result.unit);
    // The second unit may be the one just returned; going on would queue another move order for
    // it.
    if (second == result.unit.get()) return;
  }
  if (second != nullptr) {
    put_back(world, *second, nullptr);
    queue_immediate_move(orders, *second);
  }
}

removed_objects_t remove_floor_objects(system_t& world, std::int32_t record_id) {
  removed_objects_t result;
  std::vector<cell_index_t::entry_t>& entries = world.lowers.entries;
  // Erasing yields the next position, so the iterator advances by itself only past entries that
  // stay. Entries without an object are dropped on the way but not reported, and they alone do not
  // lead to `touch`.
  for (auto at = entries.begin(); at != entries.end();) {
    if (!at->object) {
      at = entries.erase(at);
      continue;
    }
    if (at->object->info != nullptr && at->object->info->id == record_id) {
      result.serials.push_back(at->object->serial);
      at = entries.erase(at);
      continue;
    }
    ++at;
  }
  result.removed = !result.serials.empty();
  if (result.removed) world.lowers.touch();
  return result;
}

removed_objects_t remove_floor_objects_with_orders(system_t& world, std::int32_t record_id, act::orders_t& orders) {
  removed_objects_t result = remove_floor_objects(world, record_id);
  for (std::int32_t serial : result.serials) orders.push_back(make_del_unit_actor(serial));
  return result;
}

}  // namespace velkor::battle::logic
