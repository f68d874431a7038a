/*
 * Creates orders from the caller's values and hands them over either pushed or still owned by the
 * caller. Makers that take a scope pass it with the unit to set_scope_subjects, while those using
 * set_single_subject fix one subject and, by the last argument, whether the sequence stops after
 * the order. Log orders share make_log, which is given the stamp explicitly, so the moment
 * event_serial is read depends on the maker. The pile-up and collision makers at the end build
 * shared records that are neither pushed nor given subjects here.
 */
#include "battle/logic/orders/effect_order_makers.h"

#include <string>

#include "battle/core/unit_walk.h"
#include "battle/unit/object.h"

namespace velkor::battle::logic {
namespace {

// A null text becomes an empty string, so every log maker here accepts one.
std::unique_ptr<act::log_t> make_log(std::int64_t stamp, const log_text_t& text) {
  return std::make_unique<act::log_t>(stamp, text ? *text : std::string());
}

}  // namespace

// Reads the event serial at the moment of the call; a log that belongs to an earlier event needs
// the stamped maker, with the serial saved beforehand.
act::log_t& append_unit_log_order(act::orders_t& orders, const unit::unit_t& unit,
                                  const scope_serials_t* scope, const log_text_t& text) {
  return append_unit_log_order_stamped(orders, unit, scope, act::event_serial(), text);
}

act::log_t& append_unit_log_order_stamped(act::orders_t& orders, const unit::unit_t& unit,
                                          const scope_serials_t* scope, std::int64_t stamp,
                                          const log_text_t& text) {
  // The unique_ptr turns into a shared_ptr here, giving push_order an owner it can share. Subjects
  // follow before the move gives the order away.
  std::shared_ptr<act::log_t> order = make_log(stamp, text);
  set_scope_subjects(*order, unit, scope);
  return push_order(orders, std::move(order));
}

std::unique_ptr<act::log_t> make_unit_log_order(const unit::unit_t& unit, const log_text_t& text) {
  std::unique_ptr<act::log_t> order = make_log(act::event_serial(), text);
  set_single_subject(*order, unit.serial, 0);
  return order;
}

std::unique_ptr<act::log_t> make_free_log_order(const log_text_t& text) {
  std::unique_ptr<act::log_t> order = make_log(act::event_serial(), text);
  // Neither a subject nor a stop, unlike make_log_order, which also has subject 0 but passes 1 and
  // so stops the sequence.
  set_single_subject(*order, 0, 0);
  return order;
}

act::change_valet_turn_t& append_change_valet_turn(act::orders_t& orders, const unit::unit_t& unit,
                                                   const scope_serials_t* scope, std::int32_t race,
                                                   std::int32_t a, std::int32_t b) {
  auto order = std::make_shared<act::change_valet_turn_t>();
  set_scope_subjects(*order, unit, scope);
  order->race = race;
  order->first_value = a;
  order->second_value = b;
  return push_order(orders, std::move(order));
}

// Health values come from the caller and are not compared with the unit, whereas area and side
// bits are read from it now. Of the level result only `kind` is used.
act::change_lv_t& append_change_lv(act::orders_t& orders, const unit::unit_t& unit,
                                   const scope_serials_t* scope, std::int32_t level, double hp, double max_hp,
                                   bool danger, std::uint8_t flag, const info::level_result_t& result) {
  auto order = std::make_shared<act::change_lv_t>(unit.serial, level);
  set_scope_subjects(*order, unit, scope);
  order->hp_after = hp;
  order->hp_max = max_hp;
  order->gained = result.kind;
  order->area = unit.area;
  order->tag = danger ? 1 : 0;
  order->is_pc = static_cast<std::uint8_t>(unit.type & 1);
  order->is_valet = static_cast<std::uint8_t>((unit.type >> 1) & 1);
  order->sound = flag;
  return push_order(orders, std::move(order));
}

act::singly_od& append_singly_od(act::orders_t& orders, const unit::unit_t& unit,
                                 const scope_serials_t* scope, std::int32_t effect, std::int32_t n,
                                 const grid_rect_t& placement) {
  // The one placement fills both rectangle arguments. The value depends only on whether a scope
  // pointer was given, not on what the scope contains.
  auto order =
      std::make_shared<act::singly_od>(effect, n, placement, placement, scope != nullptr ? 0.0 : 1.0, false);
  set_scope_subjects(*order, unit, scope);
  order->barrier = 0;
  return push_order(orders, std::move(order));
}

// Differs from append_singly_od in that the caller picks the value, the unit is the subject with a
// stop after it, and `barrier` keeps what the constructor gave it.
std::unique_ptr<act::singly_od> make_singly_od(const unit::unit_t& unit, std::int32_t effect, std::int32_t n,
                                               const grid_rect_t& placement, double value) {
  auto order = std::make_unique<act::singly_od>(effect, n, placement, placement, value, false);
  set_single_subject(*order, unit.serial, 1);
  return order;
}

void append_flash_all_units(system_t& system, act::orders_t& orders) {
  for_each_companion(system, [&orders](const std::shared_ptr<unit::npc_unit_t>& unit) {
    push_order(orders, std::make_shared<act::flash_unit_t>(unit->serial));
    // False lets the walk go on; returning true would be the way to end it early.
    return false;
  });
}

std::unique_ptr<act::actor_condition_t> make_condition_display(std::int32_t target,
                                                               std::vector<std::int32_t>&& first,
                                                               std::vector<std::int32_t>&& second) {
  auto order = std::make_unique<act::actor_condition_t>(target, std::move(first));
  order->second_marks = std::move(second);
  // Both parameters are the caller's own vectors, so these clears leave them empty whatever the
  // moves did, ready to be filled for another unit.
  first.clear();
  second.clear();
  return order;
}

// Needs just the serial, so it can be called when the unit object is no longer at hand. The serial
// goes into the order, while the subject stays 0.
std::unique_ptr<act::del_unit_actor_t> make_del_unit_actor(std::int32_t serial) {
  auto order = std::make_unique<act::del_unit_actor_t>(serial);
  set_single_subject(*order, 0, 1);
  return order;
}

// The held object's type is erased; a shared_ptr<void> still destroys it through the deleter it
// was created with.
std::unique_ptr<act::discard_t> make_discard_order(const unit::unit_t& unit,
                                                   const std::shared_ptr<void>& held) {
  auto order = std::make_unique<act::discard_t>(unit.serial, held);
  set_single_subject(*order, unit.serial, 1);
  return order;
}

// `unit` becomes the subject and `target` is the serial whose display changes; the two may differ.
std::unique_ptr<act::actor_condition_t> make_actor_condition_order(const unit::unit_t& unit,
                                                                   std::int32_t target,
                                                                   std::vector<std::int32_t>&& first,
                                                                   std::vector<std::int32_t>&& second) {
  std::unique_ptr<act::actor_condition_t> order =
      make_condition_display(target, std::move(first), std::move(second));
  set_single_subject(*order, unit.serial, 1);
  return order;
}

std::shared_ptr<act::pileup_t> make_pileup(const act::pre_unit_t& snapshot, const grid_rect_t& start,
                                           const grid_rect_t& end,
                                           const std::shared_ptr<const act::pre_unit_t>& part,
                                           std::int32_t value) {
  // Built from a copy, so the new rectangles and part leave the given snapshot as it was.
  auto pileup = std::make_shared<act::pileup_t>(snapshot);
  pileup->from_area = start;
  pileup->to_area = end;
  if (part) pileup->parts.push_back(part);
  pileup->value = value;
  return pileup;
}

std::shared_ptr<act::collision_damage_t> make_collision_damage_record(
    const info::unitinf_t* info, double hp_before, double hp_after, double max_hp, std::int32_t side_flags,
    const std::shared_ptr<const std::vector<std::int32_t>>& reactions, const grid_rect_t& area,
    const grid_rect_t& from, const grid_rect_t& to, std::int32_t serial, std::int32_t death_code,
    std::int32_t damage, bool striking, bool last) {
  auto record = std::make_shared<act::collision_damage_t>();
  // A plain pointer: nothing here keeps the unit record alive, so it must outlast its use through
  // this one.
  record->info = info;
  record->hp_before = hp_before;
  record->hp_after = hp_after;
  record->max_hp = max_hp;
  record->side_flags = side_flags;
  record->reactions = reactions;
  record->area = area;
  record->from = from;
  record->to = to;
  record->serial = serial;
  record->death_code = death_code;
  record->damage = damage;
  // The two flags are exact opposites: striking true gives 1 and 0, false gives 0 and 1. A
  // collision with two sides therefore takes two records, one call for each.
  record->striking = striking ? 1 : 0;
  record->struck = striking ? 0 : 1;
  record->last = last ? 1 : 0;
  return record;
}

}  // namespace velkor::battle::logic
