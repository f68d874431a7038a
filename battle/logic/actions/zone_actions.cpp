/*
 * Lays the record's object at the user's corner cell when nothing blocks the cells under the user,
 * and otherwise logs the obstacle. The hit test and the refusal line share one cell scan, so both
 * see the same blocker. Log orders are appended only when an act exists, but the placement happens
 * without one too.
 */
#include "battle/logic/actions/zone_actions.h"

#include <string>

#include "battle/core/system.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/unit/properties.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kZonePlacedText = 95;
constexpr std::int32_t kZoneBlockedText = 94;

// Traps in green, items and other objects of the top bytes 2 to 8 in yellow.
std::string zone_blocker_name(const unit::lower_t& object) {
  const std::string name = object.get_name().c_str();
  const std::int32_t id = object.info != nullptr ? object.info->id : 0;
  // The shift is done unsigned so that a negative id does not extend its sign. An id of 0x01000005
  // gives 1 and the first colour, while 0x21000060 gives 33 and stays untagged.
  const auto top = static_cast<std::uint32_t>(id) >> 24;
  if (top == 0x01) return "[40ff40]" + name;
  if (top >= 2 && top <= 8) return "[ffff40]" + name;
  return name;
}

}  // namespace

bool zone_blocker_filter(const unit::lower_t& object) {
  // An object without a record cannot be recognised as an exception, so it blocks.
  if (object.info == nullptr) return true;
  if (object.info->kind == 12) return false;
  return !(object.info->kind == 4 && unit::info_int(object.info, 20) == 7);
}

std::shared_ptr<unit::lower_t> zone_blocker(system_t& system, const unit::unit_t& unit) {
  // The upper bounds are exclusive: x0 = 4 and x1 = 5 cover cell 4 alone. Rows are scanned from
  // the lowest z, which decides the object named when several block.
  for (std::int32_t z = unit.area.z0; z < unit.area.z1; ++z) {
    for (std::int32_t x = unit.area.x0; x < unit.area.x1; ++x) {
      const stratum::grid_no cell = to_grid_no({x, z});
      if (cell == stratum::outside_grid) continue;
      for (const std::shared_ptr<unit::lower_t>& object : system.lowers.objects_at(cell))
        if (object && zone_blocker_filter(*object)) return object;
    }
  }
  return nullptr;
}

std::shared_ptr<unit::lower_t> add_zone_t::blocker() {
  if (world == nullptr || user == nullptr || !user->unit) return nullptr;
  return zone_blocker(*world, *user->unit);
}

bool add_zone_t::is_hit(target_entry_t& target) {
  // Asked afresh on each call, ahead of the cached verdict, so an object that arrived after an
  // earlier hit still blocks.
  if (blocker()) return false;
  return cached_hit(target.unit.get(), [] { return 0; });
}

bool add_zone_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (world == nullptr || record == nullptr || user == nullptr || !user->unit) return false;
  const info::unitinf_t* zone = info::find_unitinf(record->params[0]);
  if (subject.hit_level >= 2 && is_hit(target) && zone != nullptr) {
    system_t::command_handle_t appearance;
    const grid_point_t cell{user->unit->area.x0, user->unit->area.z0};
    if (world->add_lower(*zone, cell, 0, 0, &appearance).object) {
      if (act != nullptr) {
        append_discard_object<3>(*act, std::make_shared<int>(0));
        bt_message_t message = get_bt_message(kZonePlacedText, 0);
        unit::fill_unit_name(message, *user->unit);
        append_show_log_move(*act, message_line(message));
      }
      return true;
    }
  }
  // Reached after any failed attempt, including a hit level below 2 or an unknown record. With no
  // blocker on the cells, the failure stays silent.
  if (const std::shared_ptr<unit::lower_t> object = blocker(); object && act != nullptr) {
    bt_message_t message = get_bt_message(kZoneBlockedText, 0);
    fill_tag_narrow(message, tag_str, velkor::make_basic_string(zone_blocker_name(*object).c_str()), nullptr);
    append_show_log_move(*act, message_line(message));
  }
  return false;
}

}  // namespace velkor::battle::logic
