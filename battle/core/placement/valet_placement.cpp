// Companions called onto the floor beside the player, and the enemy status the view shows.
#include <cfloat>

#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/unit/creation.h"
#include "battle/unit/enemy.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "data/passives/condition_map.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {

// Gives an empty result when a unit with this id is already alive, when there is no player, or
// when no record exists. The record is filled in only together with a player, so callers test the
// record alone and may then dereference both.
callable_valet_t system_t::find_callable_valet(std::int32_t valet_id) {
  if (is_unit_alive(valet_id, false)) return {};
  std::shared_ptr<unit::player_unit_t> player = get_player();
  if (!player) return {};
  const info::unitinf_t* record = info::find_unitinf(valet_id);
  if (record == nullptr) return {};
  return {std::move(player), record};
}

bool system_t::can_call_valet(std::int32_t valet_id) { return find_callable_valet(valet_id).record != nullptr; }

placed_unit_t system_t::add_valet_unit(std::int32_t valet_id, std::int32_t stored_value, bool same_direction,
                                       const std::shared_ptr<void>& show_handle,
                                       const std::optional<grid_rect_t>& around,
                                       const std::shared_ptr<void>& cockpit_handle,
                                       const std::optional<grid_point_t>& fixed_point, std::int32_t, bool late,
                                       bool keep_hp) {
  const callable_valet_t callable = find_callable_valet(valet_id);
  if (callable.record == nullptr) return {};
  const unit::player_unit_t& player = *callable.player;
  const info::unitinf_t& record = *callable.record;

  grid_point_t point;
  // A fixed point is taken as it stands, without a search for a free cell. If either coordinate is
  // kInvalidCoordinate, the point counts as not given and the search below runs.
  if (fixed_point && fixed_point->x != kInvalidCoordinate && fixed_point->z != kInvalidCoordinate) {
    point = *fixed_point;
  } else {
    // This direction steers only the cell search; the unit's own arguments get player.dir whatever
    // same_direction says.
    const std::int32_t dir = same_direction ? player.dir : rotate_dir(player.dir, 2);
    const grid_rect_t beside = around ? *around : player.area;
    placement_query_t query;
    query.doorway_rule = (unit::info_byte(&record, 0x46) & 0x02) != 0 || record.kind == 3 || record.kind == 4 ||
                         record.kind == 5 || record.kind == 12;
    query.move_mode = record.kind;
    query.size = unit::info_int(&record, 16);
    query.kind_id = record.id;
    query.system = this;
    // Only the x0, z0 corner of the rectangle reaches the search. A failed search returns before
    // any unit is made or registered, so nothing has to be undone.
    const free_cell_t found = find_free_grid_around({beside.x0, beside.z0}, dir, query);
    if (!found.found) return {};
    point = {found.x, found.z};
  }

  unit::valet_args_t args;
  static_cast<unit::object_args_t&>(args) =
      make_object_args(this, *next_serial, &record, point, player.dir, seeds, 2, nullptr);
  // Takes one more than the order in the last key: an empty valet_order gives 0, and a last order
  // of 4 gives 5.
  args.order = valet_order.empty() ? 0 : valet_order.rbegin()->first.order + 1;
  args.late = late;
  args.stored_value = stored_value;
  const std::shared_ptr<unit::valet_unit_t> valet = make_valet_unit(args);
  if (!valet) return {};

  if (!keep_hp) valet->store_valet_hp(DBL_MAX);
  if (const data::condition_map_t* held = valet->get_conditions(); held != nullptr && !held->empty()) {
    // The form and inactive flags are read after the purge, so set_info works from the conditions
    // that remain. If the purge changed nothing, the info is left as it is.
    if (data::purge_conditions(*valet->get_conditions_mut()).changed)
      valet->set_info(valet->base_info, valet->has_condition(unit::kFormCondition) ? 1 : 0,
                      valet->has_condition(unit::kInactiveCondition), 0);
  }
  add_valet(valet);
  units[valet->serial] = valet;
  unit::note_unit_map_change();
  valet->register_awareness();

  // Each view command is pushed onto the node before it, so hide comes before show, and the
  // cockpit entry waits for cockpit_handle. The tail is tested again before the cockpit step
  // because the earlier calls replace it. The caller gets the last node and can chain further work
  // to it.
  std::shared_ptr<driver::node_t> tail = queue_unit_appearance(*valet);
  if (view && tail && show_handle) {
    tail = view->hide(*tail, valet->serial, show_handle, false, false, -1, 0.0);
    tail = view->show(*tail, valet->serial, show_handle, false, false, 0);
  }
  if (view && tail && cockpit_handle) {
    tail = view->wait_watch(*tail, cockpit_handle);
    tail = view->add_valet_cockpit(*tail, valet->serial, unit::info_int(valet->info, 0), valet->get_data()->level,
                                   valet->get_raw_hp(), valet->get_max_hp(),
                                   {static_cast<std::int32_t>(valet->order_key.order), valet->order_key.late});
  }
  valet->add_actor_entry(valet->attachment);
  return {valet, tail};
}

// Does nothing without an enemy, a sink or a view. The name is copied by its stored length, not up
// to a terminator.
void system_t::post_enemy_status(const std::shared_ptr<unit::enemy_unit_t>& enemy, driver::has_push_t* sink) {
  if (!enemy || sink == nullptr || !view) return;
  const basic_string_t<char> name = enemy->get_name();
  view->enemy_status(*sink, enemy->serial, std::string(name.c_str(), name.length()), enemy->is_in_danger(),
                     enemy->get_npc_status().hp, enemy->get_max_hp());
}

}  // namespace velkor::battle
