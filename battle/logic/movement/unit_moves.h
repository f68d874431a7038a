#pragma once
// What keeps the battle consistent when a rule moves a unit: the hug partner follows, the act
// record's snapshots take the new areas, the cell index learns of the move; units lifted off
// the floor and put back; floor objects removed by record id.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/logic/context/target_entry.h"

namespace velkor::battle::logic {

using remembered_areas_t = std::map<std::shared_ptr<unit::unit_t>, grid_rect_t>;
using on_move_t = std::function<void(unit::unit_t&, const grid_rect_t&)>;

// The unit's area moved to a cell, its size kept.
void move_area_to(unit::unit_t& unit, grid_point_t cell);

// The partner of the unit's hug moves along: onto the unit's cell, or for a larger unit onto
// the cell of its area nearest to the partner.
void hug_follow(unit::unit_t& unit, const on_move_t& on_move);
// Every snapshot of the unit takes its new area; without one, the record's moved-unit map.
void refresh_snapshot(act::action_t& act, unit::unit_t& unit, const grid_rect_t& old_area);
// Remembers the unit's area once and parks it just off the floor.
void lift_off_floor(remembered_areas_t& remembered, const std::shared_ptr<unit::unit_t>& unit);
// Removes the hug condition; the change goes to the act record's log with a variant, or (the
// order-list form) into orders.
bool end_hug(act::action_t* act, unit::unit_t* unit, std::int32_t variant);
bool end_hug(act::orders_t& orders, unit::unit_t* unit);

struct put_back_t {
  bool turned = false;
  bool placed = false;
  std::shared_ptr<unit::unit_t> unit;
};
bool cell_is_free(system_t& world, const unit::unit_t& unit, grid_point_t cell);
put_back_t put_back(system_t& world, unit::unit_t& unit, const grid_rect_t* around);
put_back_t find_and_put_back(system_t& world, std::int32_t serial, const grid_rect_t* around);

void park_user(act::action_t& act, target_entry_t& entry);
void return_user(act::action_t& act, std::int32_t serial);
void return_units(act::orders_t& orders, std::int32_t serial, system_t& world, unit::unit_t* second);
void queue_immediate_move(act::orders_t& orders, const unit::unit_t& unit);

struct removed_objects_t {
  std::vector<std::int32_t> serials;
  bool removed = false;
};
removed_objects_t remove_floor_objects(system_t& world, std::int32_t record_id);
removed_objects_t remove_floor_objects_with_orders(system_t& world, std::int32_t record_id, act::orders_t& orders);

}  // namespace velkor::battle::logic
