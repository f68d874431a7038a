/*
 * Turns finished rule results into log lines and display orders, and makes the unit changes that
 * go with a hug's end, a death or a warp. Condition reports exist for suborders and for top-level
 * orders and share the helpers that build their lines. The two hug releases share one template and
 * differ in the remove function they hand it. A warp lives in `warping_t`: callers set its end
 * edge, and `finish`, called directly or by the destructor, moves the unit.
 */
#include "battle/logic/floor/presentation_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/conditions/conditions.h"
#include "battle/logic/floor/floor_timers.h"
#include "battle/logic/summons/npc_hiding.h"
#include "battle/logic/actions/reservation_consumers.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/movement/unit_moves.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/properties.h"
#include "battle/unit/valet.h"
#include "data/sections/dungeon_state.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kHugId = 0x24000007;

// Copying through `c_str()` ends the line at the first zero character.
std::string text_of(const bt_message_t& message) { return to_narrow_text(message).c_str(); }

std::string gained_line(const unit::unit_t& unit) {
  bt_message_t message = get_bt_message(229, 0);
  unit::fill_unit_name(message, unit);
  return text_of(message);
}

bool listed(const std::vector<std::int32_t>& ids, std::int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The line of a gained condition; empty when the unit no longer holds it.
std::string line_of_gained(std::int32_t id, const unit::unit_t& unit, const std::vector<std::int32_t>& old_ids,
                           const std::vector<std::int32_t>& new_ids) {
  if (!listed(new_ids, id)) return {};
  // The last argument says whether the condition is new: with old ids {5} and new ids {5, 9}, id 9
  // passes true, id 5 passes false, and id 7 gets no line at all.
  return compose_condition_line(id, unit, !listed(old_ids, id));
}

std::vector<std::int32_t> sorted_marks(const unit::unit_t& unit) {
  std::vector<std::int32_t> marks = unit.get_passive32_ids();
  std::sort(marks.begin(), marks.end());
  return marks;
}

}  // namespace

// The opening line is written even when `gained` is empty. The display at the end takes its marks
// from the unit's current passives, not from `new_ids`.
void report_conditions_to_suborders(act::log_t& log, const unit::unit_t*, const unit::unit_t& unit,
                                    const std::vector<std::int32_t>& gained, const std::vector<std::int32_t>& old_ids,
                                    const std::vector<std::int32_t>& new_ids) {
  log.append(std::make_shared<act::show_log_t<8>>(std::make_shared<const std::string>(gained_line(unit))));
  for (std::int32_t id : gained) {
    std::string line = line_of_gained(id, unit, old_ids, new_ids);
    if (!line.empty()) log.append(std::make_shared<act::show_log_t<8>>(std::make_shared<const std::string>(line)));
  }
  log.append(std::make_shared<act::actor_condition_so>(unit.serial, unit.get_passive32_ids(), true, true));
}

// Each line becomes a log order with its own call for an event serial, and the marks are sorted,
// which the suborder form does not do.
void report_conditions_to_orders(act::orders_t& orders, const unit::unit_t*, const unit::unit_t& unit,
                                 const std::vector<std::int32_t>& gained, const std::vector<std::int32_t>& old_ids,
                                 const std::vector<std::int32_t>& new_ids) {
  orders.push_back(std::make_shared<act::log_t>(act::event_serial(), gained_line(unit)));
  for (std::int32_t id : gained) {
    std::string line = line_of_gained(id, unit, old_ids, new_ids);
    if (!line.empty()) orders.push_back(std::make_shared<act::log_t>(act::event_serial(), line));
  }
  orders.push_back(std::make_shared<act::actor_condition_t>(unit.serial, sorted_marks(unit)));
}

// Bit 0 of the receiver's type picks both the message and the name in it: the defeated unit's name
// for a player, otherwise the receiver's own.
void report_experience(act::log_t& log, const unit::unit_t& receiver, const unit::unit_t& defeated,
                       std::int32_t amount) {
  const bool player = (receiver.type & 0x01) != 0;
  bt_message_t message = get_bt_message(player ? 177 : 20, 0);
  unit::fill_unit_name(message, player ? defeated : receiver);
  fill_num(message, amount);
  log.append_line(text_of(message));
}

namespace {

void remove_hug_with_orders(act::orders_t& orders, unit::unit_t& unit) { end_hug(orders, &unit); }

// A unit that did not have the condition leaves no subject. The snapshot is taken after the
// removal, so it shows the unit as it is afterwards.
void remove_hug_with_subjects(act::subjects_t& subjects, unit::unit_t& unit) {
  if (!unit.remove_condition(kHugId).changed) return;
  act::subject_t subject;
  act::take_snapshot(subject, unit);
  subjects.push_back(subject);
}

template <class Sink, class Remove>
void release_hug_into(Sink& sink, unit::unit_t& unit, Remove remove, act::orders_t* orders) {
  // The partner is looked up before either side is changed and held until both are done. It is
  // found only through the unit's own `hug` record.
  std::shared_ptr<unit::unit_t> partner = unit.hug ? unit::get_hug_partner(*unit.hug) : nullptr;
  // A partner below 1 hit point is left alone, and the identity test keeps the unit from being
  // handled twice.
  if (partner && partner.get() != &unit && partner->get_raw_hp() >= 1.0) remove(sink, *partner);
  remove(sink, unit);
  // The unit's hugging byte belongs to the turn logic's NPC record, which is not built yet.
  if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit); npc != nullptr && orders != nullptr)
    append_show_orders(*npc, *orders, true, nullptr);
}

}  // namespace

void release_hug(act::orders_t& orders, unit::unit_t& unit) {
  release_hug_into(orders, unit, remove_hug_with_orders, &orders);
}

// With no order list to write to, this form skips the show orders that the other one adds for an
// NPC unit.
void release_hug(act::subjects_t& subjects, unit::unit_t& unit) {
  release_hug_into(subjects, unit, remove_hug_with_subjects, nullptr);
}

void keep_companion_memory(const unit::valet_unit_t& companion) {
  if (!companion.has_passive(134)) return;
  auto kept = std::make_unique<data::kept_valet_t>();
  kept->point_x = companion.area.x0;
  kept->point_z = companion.area.z0;
  kept->direction = companion.dir;
  if (const info::level_record_t* data = companion.get_data()) kept->level = *data;
  kept->race = companion.base_info != nullptr ? companion.base_info->id : 0;
  kept->further = companion.valet_id;
  // The record is filled before it is moved in, so the dungeon state does not hold a half-written
  // one.
  data::dungeon_state_for_write().kept_valet = std::move(kept);
}

void hide_dead_unit(act::orders_t& orders, unit::unit_t& unit, std::int32_t value) {
  // Read before the steps below, so that nothing they do to the unit can change the answer.
  const bool darkness = unit.has_passive(131);
  if (const auto* companion = dynamic_cast<const unit::valet_unit_t*>(&unit)) keep_companion_memory(*companion);
  // Without any system the reservations and the darkness are skipped, but the hide order is still
  // written.
  system_t* system = unit.owner != nullptr ? unit.owner : current_system();
  // What the unit reserved ends with it.
  if (system != nullptr) end_reservations_of(*system, unit, orders);
  auto hide = std::make_shared<act::dead_to_hide_t>(unit.serial);
  hide->race = unit.base_info != nullptr ? unit.base_info->id : 0;
  hide->area = unit.area;
  hide->player_side = side_byte_a(unit) != 0 ? 1 : 0;
  hide->second_mutation = (side_byte_b(unit) & 0x04) != 0 ? 1 : 0;
  hide->value = value;
  orders.push_back(hide);
  // Comes after the hide order so that the orders it adds follow it in the list.
  if (darkness && system != nullptr) end_darkness(*system, orders, nullptr, 1);
}

// The x extent is used on both axes: a unit on x 4 to 6 placed at (10, 3) gets the area {10, 3,
// 12, 5}. Does nothing once the unit is gone or `finish` has run.
void warping_t::place(grid_point_t point, std::int32_t facing) {
  std::shared_ptr<unit::unit_t> unit = unit_.lock();
  if (!unit) return;
  const std::int32_t extent = unit->area.x1 - unit->area.x0;
  unit::set_area(*unit, {point.x, point.z, point.x + extent, point.z + extent});
  unit->dir = facing;
}

warping_t::~warping_t() { finish(); }

void warping_t::finish() {
  std::shared_ptr<unit::unit_t> unit = unit_.lock();
  // Letting go of the unit first is what makes a second call, such as the destructor's, find
  // nothing to do.
  unit_.reset();
  if (!unit) return;
  // The lowest 32-bit value in a coordinate means that no destination was set.
  constexpr std::int32_t kNone = static_cast<std::int32_t>(0x80000000u);
  // With a living partner record the destination gives only the facing; the position is taken from
  // the partner's area.
  if (unit->hug) {
    if (std::shared_ptr<unit::unit_t> partner = unit->hug->partner.lock()) {
      const float_point_t centre = rect_center(partner->area);
      const float nan = std::numeric_limits<float>::quiet_NaN();
      const float x = to.point.x == kNone ? nan : static_cast<float>(to.point.x);
      const float z = to.point.z == kNone ? nan : static_cast<float>(to.point.z);
      const float dx = centre.x - x;
      const float dz = centre.z - z;
      // The quarter turn moves the zero of the angle: a partner straight towards negative z gives
      // 0, one towards positive x gives about 1.57. A missing destination, or one on the partner's
      // centre, gives NaN, and a result of -1 below falls back to `to.facing`.
      const float angle = dx == 0.0f && dz == 0.0f ? nan : std::atan2(dz, dx) + 1.5707964f;
      const std::int32_t dir = angle_to_dir(angle);
      const std::int32_t extent = unit->size;
      unit::set_area(*unit,
                     {partner->area.x0, partner->area.z0, partner->area.x0 + extent, partner->area.z0 + extent});
      unit->dir = dir == -1 ? to.facing : dir;
      return;
    }
  }
  // A held unit (or one whose partner is gone) stays on its hug record's cell.
  grid_point_t cell = to.point;
  // These cells replace the destination before it is tested, so a unit with a hug record is placed
  // even when `to` has no point.
  if (unit->hug) {
    cell = unit->hug->holder_cell;
  } else if (std::shared_ptr<unit::hug_t> held = unit->hugged_by.lock()) {
    cell = held->partner_cell;
  }
  // A move without a destination leaves the unit where it stands rather than off the grid.
  if (cell.x == kNone || cell.z == kNone) return;
  unit::set_area(*unit, {cell.x, cell.z, cell.x + unit->size, cell.z + unit->size});
  unit->dir = to.facing;
}

}  // namespace velkor::battle::logic
