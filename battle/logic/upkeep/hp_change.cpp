/*
 * Turns the HP change gathered for one unit into its new HP and the orders that display it.
 * Sources call add on a record, which keeps a running total beside the separate amounts;
 * apply_hp_change then writes the total to the unit once. Orders are appended in a fixed sequence:
 * the gauge, the pop-ups and, when the unit falls, the death orders. The caller learns of a death
 * only from the return value.
 */
#include "battle/logic/upkeep/hp_change.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/properties.h"

namespace velkor::battle::logic {

namespace {

constexpr std::uint8_t kFloorAtOneBit = 0x04;
constexpr std::int32_t kDeathSpeechKind = 16;

act::hp_change_t hp_gauge_value(double before, double after, double max_hp, double change, bool danger) {
  act::hp_change_t value;
  value.set = true;
  value.before = before;
  value.hp = after;
  value.max_hp = max_hp;
  value.change = change;
  value.danger = danger;
  return value;
}

// A pop-up carries its amount in every value but the HP before.
act::hp_change_t hp_popup_value(std::int32_t amount) {
  const double shown = amount;
  return hp_gauge_value(0.0, shown, shown, shown, false);
}

// The low byte of the type flags picks 105 at once; the information record is consulted only when
// that byte is zero.
std::int32_t death_message_id(const unit::unit_t& unit) {
  if ((unit.type & 0xff) != 0) return 105;
  return (unit::info_byte(unit.info, 0x46) & 0x02) != 0 ? 141 : 106;
}

// The line and the speech each depend on a bit of the information record, while the pose is
// appended in every case. A unit with type bit 0x200 also gets the removal orders, whose list of
// named serials stays empty without a partner.
void append_death_orders(act::orders_t& orders, unit::unit_t& unit, const hp_change_t& record,
                         unit::unit_t* partner) {
  if ((unit::info_byte(unit.info, 0x45) & 0x40) == 0) {
    bt_message_t text = get_bt_message(death_message_id(unit), 0);
    unit::fill_unit_name(text, unit);
    std::shared_ptr<act::log_t> line =
        make_log_order(std::make_shared<const std::string>(to_narrow_text(text).c_str()));
    set_paired_subjects(*line, unit, partner);
    line->delay = record.log_delay;
    orders.push_back(std::move(line));
  }
  if ((unit::info_byte(unit.info, 0x46) & 0x20) != 0) {
    auto speech = std::make_shared<act::speak_t>();
    speech->lines = act::speak_t::lines_of(unit.collect_effect_sources(kDeathSpeechKind));
    set_paired_subjects(*speech, unit, partner);
    orders.push_back(std::move(speech));
  }
  auto pose = std::make_shared<act::dead_anime_t>();
  pose->target = unit.serial;
  pose->delay = record.log_delay;
  set_paired_subjects(*pose, unit, partner);
  orders.push_back(std::move(pose));
  if ((unit.type & 0x200) != 0) {
    std::vector<std::int32_t> named;
    if (partner != nullptr) named = {unit.serial, partner->serial};
    remove_fallen_units_orders(orders, unit, record.log_delay, named);
  }
}

}  // namespace

std::int32_t saturating_add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, INT32_MIN, INT32_MAX));
}

void hp_change_t::add(std::int32_t amount) {
  total = saturating_add(total, amount);
  amounts.push_back(amount);
}

bool apply_hp_change(act::orders_t& orders, unit::unit_t& unit, hp_change_t& record, unit::unit_t* partner) {
  // The unit may leave the unit map below; it lives until the orders are made.
  const std::shared_ptr<unit::unit_t> kept = unit.shared_unit();
  system_t* system = battle_of(unit);
  if (std::isnan(record.max_hp)) record.max_hp = unit.get_max_hp();
  const double before = unit.cap_by_hp(record.max_hp);
  double after = static_cast<double>(record.total) + before;
  const info::difficultyinf_t* difficulty = system != nullptr ? system->difficulty : nullptr;
  if (difficulty != nullptr && (difficulty->flags & kFloorAtOneBit) != 0 && (unit.type & 0xff) != 0 &&
      after < 1.0) {
    // The total is rewritten so that the gauge shows the loss really taken. With 30.6 HP and a
    // total of -50, the result would be -19.4; the total becomes 1 - 30 = -29 and the HP 1. The
    // pop-ups still show the amounts as added.
    record.total = saturating_add(1, -static_cast<std::int64_t>(std::trunc(before)));
    after = 1.0;
  }
  // A gain of 5 and a loss of 5 cancel out: the HP is not written and no gauge order is made, but
  // both pop-ups below still appear.
  if (record.total != 0) {
    unit.set_hp(after, true, record.max_hp);
    const bool danger = unit.is_in_danger();
    make_change_hp_order(orders, unit, partner, unit,
                         hp_gauge_value(before, after, record.max_hp, record.total, danger), 0,
                         record.log_delay);
  }
  double time = record.log_delay + record.popup_delay;
  for (const std::int32_t amount : record.amounts) {
    make_pop_hp_order(orders, unit, partner, unit, hp_popup_value(amount), amount <= 0 ? 1 : 0, time);
    time += 0.25;
  }
  // Death is judged on the HP now stored in the unit, so one already below 1 falls here even when
  // the total is 0.
  if (unit.get_raw_hp() >= 1.0) return false;
  if (system != nullptr) system->units.erase(unit.serial);
  unit::note_unit_map_change();
  append_death_orders(orders, unit, record, partner);
  return true;
}

}  // namespace velkor::battle::logic
