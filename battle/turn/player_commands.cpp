/*
 * Turns a player's choice into battle orders. Each choice becomes a producer, a callable that, for
 * a use, a step or a wait, first stores the command in the unit's pc and then adds orders.
 * act_with_attack wraps the normal attack in a use context and hands it to act_with_context, which
 * picks the producer; run_turn gives that to the installed runner or calls it directly. Producers
 * hold references to the unit and context, so both must outlive the run.
 */
#include "battle/turn/player_commands.h"

#include <utility>

#include "battle/act/orders/actors/movement_orders.h"
#include "battle/act/orders.h"
#include "battle/logic/context/use_context.h"
#include "battle/logic/context/use_flags.h"
#include "battle/turn/step_movement.h"
#include "battle/turn/use_execution.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "data/sections/latest_result.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kPlainSwingMotion = 0x23000001;
constexpr std::int32_t kFirstSwingMotion = 0x23020001;
constexpr std::int32_t kFirstSwingAltMotion = 0x23020000;
constexpr std::int32_t kSecondSwingMotion = 0x23020002;
constexpr std::int32_t kDoubleSwingPassive = 64;

// Use flags bits: 0 announces, 1 a single use, 2 the first of two (costs paid once).
constexpr std::uint8_t kSingleUseOptions = 0x03;
constexpr std::uint8_t kFirstSwingOptions = 0x05;

// One runner for the whole program, empty until install_turn_runner sets it.
turn_runner_t& runner_slot() {
  static turn_runner_t runner;
  return runner;
}

const info::skillinf_t* act_record(const use_context_t& context) {
  return context.second_skill != nullptr ? context.second_skill : context.skill;
}

void store_command(unit::unit_t& unit, std::uint32_t command, const info::skillinf_t* arg) {
  // The unit must have a pc, as the result is dereferenced at once. The record pointer is stored
  // as it is, so the record has to outlive the command.
  pc_t& pc = *unit.get_pc();
  pc.command = command;
  pc.command_arg = arg;
  pc.pending = false;
}

void store_act_command(unit::unit_t& unit, const use_context_t& context) {
  const info::skillinf_t* record = act_record(context);
  store_command(unit, record != nullptr ? static_cast<std::uint32_t>(record->id) : kActWithoutRecordCommand,
                record);
}

std::int32_t run_execution(act::orders_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& unit,
                           use_context_t& context, const use_flags_t* flags, turn::flick_weapon_t* flick,
                           std::uint8_t options) {
  return execute_turn_use(orders, action, unit, false, context, flags, flick, options);
}

// The one order a swing added, when it is the unit's plain swing.
act::action_t* lone_plain_swing(const act::orders_t& orders, std::size_t before, const unit::unit_t& unit) {
  // `before` is the order count ahead of the use. If the use added several orders or none, nothing
  // is returned and the motions stay as they are.
  if (orders.size() != before + 1) return nullptr;
  auto* action = dynamic_cast<act::action_t*>(orders.back().get());
  if (action == nullptr || action->user.serial != unit.serial || action->motion_key != kPlainSwingMotion)
    return nullptr;
  return action;
}

bool swing_twice(unit::unit_t& unit, use_context_t& context, act::orders_t& orders,
                 std::shared_ptr<act::action_t>& action) {
  store_act_command(unit, context);
  const std::size_t orders_before = orders.size();
  std::uint8_t options = kFirstSwingOptions;
  if (run_execution(orders, action, unit, context, nullptr, nullptr, options) == 0) return false;

  bool retargeted = false;
  // This has to happen before the second use, because the check looks at the last order in the
  // list.
  if (act::action_t* first = lone_plain_swing(orders, orders_before, unit)) {
    const info::skillinf_t& record = first->skill;
    const bool alt = (record.flags_85 & 0x01) != 0 && (record.flags_86 & 0x08) != 0;
    first->motion_key = alt ? kFirstSwingAltMotion : kFirstSwingMotion;
    retargeted = true;
  }

  // Checked after the first use, which may have changed both values; when the test fails, the turn
  // ends with one swing.
  if (unit.get_raw_hp() >= 1.0 && data::latest_result().result == -1) {
    use_flags_t flags = roll_use_flags(unit, context);
    flags.random_direction = false;
    // 0x05 becomes 0x06: the announcing bit goes, the single-use bit is added and bit 2 stays.
    options = static_cast<std::uint8_t>((options & ~0x01) | 0x02);
    const std::size_t orders_between = orders.size();
    run_execution(orders, action, unit, context, &flags, nullptr, options);
    // The second motion is set just when the first was, so a pair is never half changed.
    if (retargeted) {
      if (act::action_t* second = lone_plain_swing(orders, orders_between, unit))
        second->motion_key = kSecondSwingMotion;
    }
  }
  // Success depends on the first use alone; the second one's result is ignored.
  return true;
}

}  // namespace

// The command is stored before the use runs, so it stays stored even when the use fails and the
// producer returns false.
turn::producer_t single_use(unit::unit_t& unit, use_context_t& context) {
  return [&unit, &context](act::orders_t& orders, std::shared_ptr<act::action_t>& action,
                           turn::flick_weapon_t& flick) {
    store_act_command(unit, context);
    std::uint8_t options = kSingleUseOptions;
    return run_execution(orders, action, unit, context, nullptr, &flick, options) != 0;
  };
}

turn::producer_t double_use(unit::unit_t& unit, use_context_t& context) {
  return [&unit, &context](act::orders_t& orders, std::shared_ptr<act::action_t>& action,
                           turn::flick_weapon_t&) {
    return swing_twice(unit, context, orders, action);
  };
}

turn::producer_t no_use() {
  return [](act::orders_t&, std::shared_ptr<act::action_t>&, turn::flick_weapon_t&) { return false; };
}

turn::producer_t no_attack() {
  return [](act::orders_t&, std::shared_ptr<act::action_t>&, turn::flick_weapon_t&) { return false; };
}

turn::producer_t step_move(unit::unit_t& unit, const std::int32_t* direction) {
  return [&unit, direction](act::orders_t& orders, std::shared_ptr<act::action_t>&, turn::flick_weapon_t&) {
    store_command(unit, kMoveCommand, nullptr);
    // The cast turns a negative direction into a huge number, so one test accepts 0 to 8 and
    // rejects -1. The direction is read when the producer runs, not when it is made, and the move
    // command is stored either way.
    if (static_cast<std::uint32_t>(*direction) <= 8) move_unit_step(orders, unit, 0, 0, *direction, false);
    return false;
  };
}

turn::producer_t stay(unit::unit_t& unit, const std::int32_t* direction) {
  return [&unit, direction](act::orders_t& orders, std::shared_ptr<act::action_t>&, turn::flick_weapon_t&) {
    store_command(unit, kWaitCommand, nullptr);
    orders.push_back(std::make_shared<act::still_t>(unit.serial, *direction));
    return false;
  };
}

act_producer_kind_t choose_act_producer(const unit::unit_t& unit, const use_context_t& context) {
  const info::skillinf_t* record = act_record(context);
  if (record == nullptr) return act_producer_kind_t::no_use;
  // This flag doubles the use for every unit; the flags_84 one below needs the passive as well.
  if ((record->flags_82 & 0x80) != 0) return act_producer_kind_t::double_use;
  if ((record->flags_84 & 0x80) != 0 && unit.has_passive(kDoubleSwingPassive))
    return act_producer_kind_t::double_use;
  return act_producer_kind_t::single_use;
}

turn_runner_t install_turn_runner(turn_runner_t runner) {
  // The previous runner is returned, so a caller can put it back later.
  return std::exchange(runner_slot(), std::move(runner));
}

namespace {

act::orders_t run_turn(unit::unit_t& unit, const turn::producer_t& producer, bool reduced_turn) {
  const turn_runner_t& runner = runner_slot();
  if (runner) return runner(unit, producer, reduced_turn, false);
  // Without a runner the producer is called once, its result is dropped and reduced_turn has no
  // effect.
  act::orders_t orders;
  std::shared_ptr<act::action_t> action;
  turn::flick_weapon_t flick = 0;
  if (producer) producer(orders, action, flick);
  return orders;
}

}  // namespace

act::orders_t act_with_context(unit::unit_t& unit, bool reduced_turn, use_context_t& context) {
  ++act::event_serial();
  const act_producer_kind_t kind = choose_act_producer(unit, context);
  if (kind == act_producer_kind_t::no_use) return run_turn(unit, no_use(), reduced_turn);
  // A real use raises the serial a second time; coming from act_with_attack, which raises it too,
  // that makes three.
  ++act::event_serial();
  const turn::producer_t producer =
      kind == act_producer_kind_t::double_use ? double_use(unit, context) : single_use(unit, context);
  return run_turn(unit, producer, reduced_turn);
}

act::orders_t act_with_attack(unit::unit_t& unit, bool reduced_turn) {
  ++act::event_serial();
  const info::skillinf_t* attack = unit.get_normal_attack().skillinf;
  // Even with nothing to do the turn goes through run_turn, so an installed runner still sees it.
  if (attack == nullptr) return run_turn(unit, no_attack(), reduced_turn);
  // The context lives on this stack frame, so a runner must not keep the producer after it
  // returns.
  use_context_t context(attack, 0, {}, 0);
  return act_with_context(unit, reduced_turn, context);
}

}  // namespace velkor::battle::logic
