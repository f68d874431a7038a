/*
 * Carries out one skill or item use and resolves the targets of a record. run_player_use and
 * use_skill_record both forget the player's earlier use and then join the shared path,
 * run_skill_use. That path notes the units' positions, executes the use, lets the follow-up handle
 * whoever moved, and only then works out its result. What it needs from the turn logic comes
 * through one shared set of hooks, each tested before it is called.
 */
#include "battle/turn/use_runs.h"

#include "battle/core/system.h"
#include "battle/logic/actions/action_order.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle/logic/context/use_context.h"
#include "battle/logic/context/use_flags.h"
#include "battle/turn/use_execution.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "data/sections/reserves.h"

namespace velkor::battle::logic {

namespace {

// Use flags: announced, a single use.
constexpr std::uint8_t kRunOptions = 0x03;

void compute_targets(skill_targets_t& out, const info::skillinf_t& record,
                     const Xorshift::xorshift_t<64>& generator, unit::unit_t& unit, std::int32_t direction,
                     bool forced, bool passive132, bool reach_only) {
  const range_key_t scratch;
  area_selector_t selector;
  // A record with area id 0 falls back to the default area.
  selector.area_id = record.area_id != 0 ? record.area_id : kAreaDefault;
  selector.generator = generator;
  compute_skill_targets(out, record, scratch, (record.flags_84 & 0x40) != 0, unit, direction, forced,
                        passive132, reach_only, selector);
}

void forget_player_use(unit::unit_t* player) {
  data::reserves().clear_position_memory();
  // The cast gives null for a null player or a unit of another class; then only the reserve record
  // is cleared.
  if (auto* chained = dynamic_cast<unit::player_unit_t*>(player)) chained->values.clear();
}

bool self_bit(const info::skillinf_t* record) { return record != nullptr && (record->flags_84 & 0x10) != 0; }

}  // namespace

use_run_hooks_t& use_run_hooks() {
  // Created on the first call and shared from then on, so hooks may be installed at any point of
  // start-up.
  static use_run_hooks_t hooks;
  return hooks;
}

void resolve_skill_targets(skill_targets_t& out, const info::skillinf_t& record,
                           const Xorshift::xorshift_t<64>& generator, unit::unit_t& unit,
                           std::int32_t direction, bool byte87_flag, bool random_dir) {
  // The last two flags change names on the way: byte87_flag arrives as forced and random_dir as
  // passive132.
  compute_targets(out, record, generator, unit, direction, byte87_flag, random_dir, false);
}

void resolve_use_targets(skill_targets_t& out, const info::skillinf_t& record, unit::unit_t& unit,
                         std::int32_t direction) {
  // The generator is derived from the record's area id, not from an id of the record itself.
  const battle_generator_t generator = battle_generator(base_skill_id(record.area_id));
  compute_targets(out, record, generator.generator(), unit, direction, true, false, true);
}

void clear_position_memory(system_t& system) { forget_player_use(system.get_player().get()); }

std::int32_t run_skill_use(act::orders_t& orders, unit::unit_t& unit, use_context_t& context,
                           const use_flags_t* pre_use_flags, std::int32_t value, bool turned) {
  ++act::event_serial();
  context.immediate_use = 1;
  const use_run_hooks_t& hooks = use_run_hooks();
  std::shared_ptr<void> scope;
  // Held until the function returns, so the scope also covers the sight follow-up below.
  if ((unit.type & 0x01) != 0 && self_bit(context.skill) && hooks.acquire_command_scope)
    scope = hooks.acquire_command_scope();

  const grid_point_t corner{unit.area.x0, unit.area.z0};
  use_run_hooks_t::after_use_t after_use;
  // Must come before the execution, since the hook records where the units stand now. A unit
  // without an owner gets no follow-up.
  if (unit.owner != nullptr && hooks.watch_positions) after_use = hooks.watch_positions(*unit.owner);

  // The value is the caller's note for a collector, which these runs do not give.
  (void)value;
  std::shared_ptr<act::action_t> action;
  const std::int32_t executed =
      execute_turn_use(orders, action, unit, turned, context, pre_use_flags, nullptr, kRunOptions);
  if (after_use) after_use(orders, action);

  // The move outranks the outcome: a unit that starts at corner (4, 7) and ends at (4, 8) gives -1
  // even if the use was performed. Moves made during the follow-up count as well.
  if (unit.area.x0 != corner.x || unit.area.z0 != corner.z) return -1;
  return executed != 0 ? 1 : 0;
}

std::int32_t run_player_use(act::orders_t& orders, unit::unit_t& player, use_context_t& context,
                            std::int32_t value, bool turned) {
  forget_player_use(&player);
  return run_skill_use(orders, player, context, nullptr, value, turned);
}

std::int32_t use_skill_record(act::orders_t& orders, unit::unit_t& player, std::int32_t value_a,
                              std::int32_t value_b, const info::skillinf_t* record, std::uint8_t mode_byte) {
  use_context_t context(record, 0, {}, 0);
  context.reserved_1 = value_a;
  context.reserved_2 = value_b;
  context.armed = mode_byte;
  context.immediate_use = 0;
  forget_player_use(&player);
  return run_skill_use(orders, player, context, nullptr, 0, false);
}

}  // namespace velkor::battle::logic
