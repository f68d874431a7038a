/*
 * Moves floor-wide states forward at the player's turn end and turns the changes into orders. The
 * two countdowns live in the battle's conditions, while the periodic traps keep their next due
 * turn in the dungeon state, which is read first and written back last. The darkness has no
 * counter: a shared helper tests the units, clears the state and answers true once, and the three
 * public functions differ in where they put the display. State changes here as the orders are
 * built, not when they are played.
 */
#include "battle/logic/floor/floor_timers.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "battle/act/orders/overlays/floor_timer_orders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/unit/object.h"
#include "battle/unit/properties.h"
#include "data/sections/dungeon_values.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kTrapKind = 4;
constexpr std::int32_t kPeriodicTrapPassive = 14;

// A unit without an owner falls back to the current system. With neither, this throws, so callers
// can use the reference without a test.
system_t& timer_system(const unit::unit_t& unit) {
  system_t* system = unit.owner != nullptr ? unit.owner : current_system();
  if (system == nullptr) throw std::logic_error("floor timers: no battle");
  return *system;
}

// Copies the bytes instead of casting the address, so the offset need not suit the alignment of an
// integer. Four bytes from the offset on must lie inside the record.
std::int32_t trap_passive_field(const info::passiveinf_t& record, std::size_t offset) {
  std::int32_t value = 0;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

void address_to_partner(act::toppable_t& order, const unit::unit_t* partner) {
  if (partner != nullptr) set_single_subject(order, partner->serial, 1);
  else set_single_subject(order, 0, 0);
}

// The ending's line, with the player's name, after its order.
template <class Order>
void append_ending(act::orders_t& orders, const unit::unit_t& player, const unit::unit_t* partner,
                   std::int32_t message) {
  auto order = std::make_shared<Order>();
  address_to_partner(*order, partner);
  orders.push_back(std::move(order));
  bt_message_t text = get_bt_message(message, 0);
  unit::fill_unit_name(text, player);
  const log_text_t line = std::make_shared<const std::string>(to_narrow_text(text).c_str());
  if (partner != nullptr) orders.push_back(make_unit_log_order(*partner, line));
  else orders.push_back(make_free_log_order(line));
}

// True when the darkness ended here.
bool darkness_ends_now(system_t& system) {
  // The state is tested before the units, so the search runs only while it is dark. Resetting the
  // entry makes a second call answer false, which keeps the display from being queued twice.
  if (!system.conditions.dkfh) return false;
  if (any_unit_with_passive131(system, false)) return false;
  system.conditions.dkfh.reset();
  return true;
}

std::int32_t count_traps(const system_t& system) {
  return static_cast<std::int32_t>(std::count_if(system.lowers.entries.begin(), system.lowers.entries.end(),
                                                 [](const cell_index_t::entry_t& entry) {
                                                   return entry.object && entry.object->info != nullptr &&
                                                          entry.object->info->kind == kTrapKind;
                                                 }));
}

void write_next_trap_turn(std::int32_t turn) {
  data::next_trap_turn(data::dungeon_state_for_write()) = turn;
}

}  // namespace

void count_down_world(unit::unit_t& player, act::orders_t& orders, const unit::unit_t* partner) {
  combined_flags_t& state = timer_system(player).conditions;
  // The entry is tested before it is decremented. A value of 3 goes to 2, then 1, and the third
  // call reaches 0 and ends the state; a value already at 0 or below ends at the next call.
  if (!state.stw || --state.stw->value > 0) return;
  state.stw.reset();
  append_ending<act::restore_the_world_t>(orders, player, partner, 241);
}

void count_down_loss(unit::unit_t& player, act::orders_t& orders, const unit::unit_t* partner) {
  combined_flags_t& state = timer_system(player).conditions;
  if (!state.loss || --*state.loss > 0) return;
  state.loss.reset();
  append_ending<act::show_loss_t>(orders, player, partner, 197);
}

// The running total passes from entry to entry, so a later entry sees the traps planned by earlier
// ones. With 5 traps on the floor and two entries of count 3 and cap 10, the first has room for 5
// and adds 3, the second has room for 2 and adds 2: to_place is 5.
periodic_traps_t plan_periodic_traps(const unit::unit_t& player, std::int32_t traps_on_floor) {
  std::int32_t traps = traps_on_floor;
  std::int32_t to_place = 0;
  std::int32_t interval = INT_MAX;
  player.each_passive(kPeriodicTrapPassive, [&](const info::passiveinf_t& record) {
    const std::int32_t per_activation = trap_passive_field(record, 20);
    const std::int32_t room = trap_passive_field(record, 24) - traps;
    if (room >= per_activation) {
      // A count of zero or less adds nothing, and the test keeps a negative one from lowering the
      // totals.
      if (per_activation > 0) {
        traps += per_activation;
        to_place += per_activation;
      }
    } else if (room > 0) {
      traps += room;
      to_place += room;
    }
    interval = std::min(interval, trap_passive_field(record, 16));
    return false;
  });
  // INT_MAX left in place means that no entry gave an interval, and 1 is used instead.
  return {to_place, interval == INT_MAX ? 1 : interval};
}

void place_periodic_traps(unit::unit_t& player, act::orders_t& orders, const unit::unit_t* partner) {
  system_t& system = timer_system(player);
  const std::int32_t due = data::next_trap_turn(data::dungeon_state());
  // Without the passive the schedule is dropped. A due turn of 0 stands for no schedule, and the
  // state is opened for writing only if there is one to clear.
  if (!player.has_passive(kPeriodicTrapPassive)) {
    if (due != 0) write_next_trap_turn(0);
    return;
  }
  const auto turn = static_cast<std::int32_t>(system.turn.player_turns);
  if (due > turn) return;
  const periodic_traps_t plan = plan_periodic_traps(player, count_traps(system));
  // The first pass after the passive appears has due 0 and only sets the schedule. At turn 40 with
  // interval 10 nothing is placed and 50 is stored; turn 50 places the traps and stores 60.
  if (plan.to_place > 0 && due != 0) {
    // The placements' presentation is held until the order that carries the cell is played.
    auto cell = std::make_shared<system_t::command_handle_t>();
    system.add_initial_traps(nullptr, plan.to_place, false, 0, false, false, cell.get());
    if (partner != nullptr) {
      orders.push_back(make_discard_order(*partner, cell));
    } else {
      auto order = std::make_shared<act::discard_t>(0, cell);
      address_to_partner(*order, nullptr);
      orders.push_back(std::move(order));
    }
  }
  // The sum is taken in 64 bits so that a large interval cannot overflow. An interval below 1
  // counts as 1, and the lower clamp of 1 keeps a stored turn apart from the 0 that means no
  // schedule.
  const std::int64_t next = std::int64_t{turn} + std::max(1, plan.interval);
  write_next_trap_turn(static_cast<std::int32_t>(std::clamp<std::int64_t>(next, 1, INT_MAX)));
}

void end_darkness(system_t& system, act::orders_t& orders, const unit::unit_t* target,
                  std::uint8_t base_flag) {
  if (!darkness_ends_now(system)) return;
  auto order = std::make_shared<act::show_dark_t>(0.0f, 1);
  // Without a target the serial is 0 but the caller's flag is still passed on, unlike the orders
  // addressed to a partner, where a missing partner sets both to 0.
  set_single_subject(*order, target != nullptr ? target->serial : 0, base_flag);
  orders.push_back(std::move(order));
}

void end_darkness_so(system_t& system, act::action_t& order) {
  if (darkness_ends_now(system)) append_suborder(order, std::make_shared<act::show_dark_so>(0.0f, 1));
}

void end_darkness_so(system_t& system, act::log_t& order) {
  if (darkness_ends_now(system)) order.append(std::make_shared<act::show_dark_so>(0.0f, 1));
}

}  // namespace velkor::battle::logic
