/*
 * Walks the battle's companion order and applies an operation to each live companion, with helpers
 * that change the stored level or HP first and then push the outcome to the view. Nested walks
 * share a depth counter kept in the system. Without a view the stored values still change and just
 * the display is skipped.
 */
#include "battle/debug/companion_walk.h"

#include <limits>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/system.h"
#include "battle/logic/conditions/change_hooks.h"
#include "battle/unit/valet.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "data/passives/condition_map.h"

namespace velkor::battle {
namespace {

constexpr std::int32_t kFullLevel = 99;

// The HP the companion table now holds for the unit, its maximum and both party displays.
void show_companion_hp(system_t& system, unit::valet_unit_t& valet) {
  if (!system.view) return;
  Interface::interface_t& view = *system.view;
  const double hp = valet.get_raw_hp();
  const double maximum = valet.get_max_hp();
  const auto footer = view.callback(view.second_driver(), "footer_hp", valet.serial,
                                    {hp, maximum, valet.is_in_danger() ? 1.0 : 0.0}, {});
  // The HP display goes onto the driver the footer callback returned, or onto the second driver
  // when it returned none.
  driver::has_push_t& after = footer ? static_cast<driver::has_push_t&>(*footer) : view.second_driver();
  view.show_valet_hp(after, valet.serial, hp, maximum);
}

}  // namespace

void for_each_companion(system_t& system, const std::function<void(unit::valet_unit_t&)>& operation) {
  // The post-increment gives the outermost walk 0; a walk started from inside its operation gets
  // 1.
  const std::int32_t depth = system.walk_depth++;
  for (auto at = system.valet_order.begin(); at != system.valet_order.end();) {
    // The locked pointer keeps the unit alive while the operation runs on it.
    const std::shared_ptr<unit::npc_unit_t> unit = at->second.lock();
    if (!unit) {
      at = depth == 0 ? system.valet_order.erase(at) : std::next(at);
      continue;
    }
    if (auto* valet = dynamic_cast<unit::valet_unit_t*>(unit.get())) operation(*valet);
    ++at;
  }
  --system.walk_depth;
}

void refresh_companion(system_t& system, unit::valet_unit_t& valet) { refresh_conditions(system, valet); }

void refresh_conditions(system_t& system, unit::unit_t& unit) {
  logic::refresh_unit_conditions(system, unit);
}

void raise_companion_level(system_t& system, unit::valet_unit_t& valet, driver::has_push_t& where) {
  if (valet.valet_id == 0) return;
  data::valet_record_t* record = data::find_valet(valet.valet_id);
  if (record == nullptr) return;
  info::level_result_t result;
  // The last argument is 1 for a record already above 99, such as 120, and 0 for one at 99 or
  // below.
  record->level.set_level(result, kFullLevel, data::get_valet_level_limit(),
                          record->level.level > kFullLevel ? 1 : 0);
  if (result.kind == 2) valet.reset_caches();
  if (result.kind != 0 && system.view) {
    system.view->show_valet_level(where, valet.serial, result.to);
  }
}

void set_companion_hp_one(system_t& system, unit::valet_unit_t& valet) {
  valet.store_valet_hp(1.0);
  show_companion_hp(system, valet);
}

void fill_companion_hp(system_t& system, unit::valet_unit_t& valet) {
  // Asks for the largest double; the display then reads the HP back from the unit, so it doesn't
  // show this number itself unless it was stored.
  valet.store_valet_hp(std::numeric_limits<double>::max());
  show_companion_hp(system, valet);
}

}  // namespace velkor::battle
