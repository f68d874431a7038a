// Work other parts queue for the top node: chained uses, handed-over skills, a running dash and
// a companion coming back; and the upkeep that runs while the node waits for a command.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "battle/act/order.h"
#include "battle/core/lifecycle.h"
#include "battle/core/system.h"
#include "battle/logic/context/use_context.h"
#include "battle/main/command_hooks.h"
#include "battle/main/dash.h"
#include "battle/main/main.h"
#include "battle/main/turn_logic.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/game_sections.h"
#include "vlib/log.h"

namespace velkor::battle {

namespace {

// The condition icons follow a turn change after this much command-wait time.
constexpr double kConditionRefreshDelay = 0.25;

// Reads one raw byte of the skill record. A null skill reads as 0, so each flag test on it fails;
// the offset is not checked against the record's size.
std::uint8_t skill_byte(const info::skillinf_t* skill, std::size_t offset) {
  return skill != nullptr ? reinterpret_cast<const std::uint8_t*>(skill)[offset] : 0;
}

}  // namespace

bool main_t::dash_flag(unit::unit_t& player) const { return turn_logic().take_dash_flag(*system, player); }

void main_t::leave_command_wait() {
  after_step_phase = 0;
  command_wait = false;
  system->boost(0.1);
}

void main_t::run_use(const std::shared_ptr<unit::unit_t>& player, logic::use_context_t& use) {
  const std::int32_t id = use.skill != nullptr ? use.skill->id : 0;
  // Only an id whose top byte is 0x14 gets a default here, for example 0x14000003, and only when
  // more than one player has entered. Race 10 then gives 20 and race 20 gives 10; another race
  // leaves 0, and a value already set is kept.
  if ((static_cast<std::uint32_t>(id) >> 24) == 0x14 && use.extra_value == 0 &&
      data::entered_players().size() > 1) {
    const std::int32_t race = player->get_race();
    use.extra_value = race == 10 ? 20 : race == 20 ? 10 : 0;
  }
  // The free action needs bit 0x02 and no item. A null skill reads 0 here and so goes through
  // submit_command as well.
  if ((skill_byte(use.skill, 0x57) & 0x02) == 0 || use.item_id != 0) {
    submit_command(player, dash_flag(*player), &use);
    return;
  }
  free_action_t action = turn_logic().run_free_action(*system, *player, use);
  // An action without orders leaves the node as it was: no save, and the command wait goes on.
  if (action.orders.empty()) return;
  save_battle_state(true, false, false);
  play_orders(*system, action.orders);
  last_command = 4;
  after_step_phase = 0;
  command_wait = false;
  // This flag starts a dash even when the action brought none. Its last cell begins at the
  // player's present cell, so run_queued_work does not record the starting cell as entered.
  if ((skill_byte(use.skill, 0x4d) & 0x20) != 0 && !action.dash) {
    action.dash = std::make_unique<dash_t>();
    const grid_rect_t area = unit::current_area(*player);
    action.dash->last_cell = {area.x0, area.z0};
  }
  // Either the dash is handed to the node, for run_queued_work to drive on later passes, or the
  // step is counted here; a dash does not raise the count at this point.
  if (action.dash) {
    dash = std::move(action.dash);
  } else if (turn_logic().action_state(*system, *player) != 0) {
    ++system->turn.step_count;
  }
}

// Runs the whole chain in one pass. Of three queued uses, the first two go through apply_use and
// only the last through step_turn. The queue must not be empty on entry, or the command wait would
// end without a step; run_queued_work checks this.
void main_t::run_queued_uses(const std::shared_ptr<unit::unit_t>& player) {
  menu_latch = false;
  const turn_logic_t& logic = turn_logic();
  logic.prepare_turn(*system);
  const bool dash = dash_flag(*player);
  std::deque<pending_use_t>& queue = system->follow_ups.pending_uses;
  bool save = false;
  act::orders_t orders;
  while (!queue.empty()) {
    // Copied, because pop_front destroys the element while its skill and flag are still needed.
    const pending_use_t entry = queue.front();
    queue.pop_front();
    save = save || entry.queue_was_empty;
    logic::use_context_t use(entry.skill, 0, {}, dash ? 1 : 0);
    if (queue.empty()) {
      act::orders_t last = logic.step_turn(*system, *player, dash, &use);
      orders.insert(orders.end(), last.begin(), last.end());
    } else {
      logic.prepare_turn(*system);
      logic.apply_use(*system, *player, use);
    }
  }
  if (save) save_pending() = true;
  play_orders(*system, orders);
  last_command = 4;
  leave_command_wait();
}

void main_t::run_move_step(const std::shared_ptr<unit::unit_t>& player, bool dash, inputter::state_t* state,
                           std::int32_t direction) {
  menu_latch = false;
  const turn_logic_t& logic = turn_logic();
  logic.prepare_turn(*system);
  ++act::event_serial();
  act::orders_t orders;
  // Without a player the orders stay empty, but the rest of the method still runs and the command
  // wait ends.
  if (player) orders = logic.step_move(*system, *player, direction == -1 ? player->dir : direction, dash);
  play_orders(*system, orders);
  save_pending() = true;
  last_command = 1;
  after_step_phase = 0;
  // The win flow must see the command wait still set and the input no longer fresh. That is why
  // leave_command_wait, which clears the wait at once, is not used here.
  if (state != nullptr) {
    state->fresh = false;
    run_win_flow(*state);
  }
  command_wait = false;
  system->boost(0.1);
}

// Serves the kinds of work in a fixed order: uses, hand-overs, dash, companion, phases. It also
// returns true when work waits on a busy screen, leaving that work untouched, so that later kinds
// cannot overtake it.
bool main_t::run_queued_work(const inputter::state_t& state) {
  std::deque<pending_use_t>& uses = system->follow_ups.pending_uses;
  if (!uses.empty()) {
    if (is_busy()) return true;
    const std::shared_ptr<unit::unit_t> player = system->find_player_unit();
    if (player) {
      run_queued_uses(player);
      return true;
    }
    // With no player the uses cannot run; dropping them lets this pass go on to the hand-overs.
    uses.clear();
  }

  std::vector<handover_entry_t>& handovers = system->follow_ups.handovers;
  if (!handovers.empty()) {
    if (is_busy()) return true;
    const std::shared_ptr<unit::unit_t> player = system->find_player_unit();
    while (!handovers.empty()) {
      // The vector is a heap ordered by handover_after, and whoever adds an entry must keep it so.
      // pop_heap moves the top entry to the back, where it is copied before being removed.
      std::pop_heap(handovers.begin(), handovers.end(), handover_after);
      const handover_entry_t entry = handovers.back();
      handovers.pop_back();
      // Entries without a skill are discarded, and without a player the whole list drains.
      // Otherwise one usable entry runs per pass.
      if (entry.skill == nullptr || !player) continue;
      // The hand-over's first value travels as the extra value; its second (always -1) has no
      // field of its own in the context.
      logic::use_context_t use(entry.skill, entry.a, {}, 0);
      run_use(player, use);
      return true;
    }
  }

  if (dash) {
    if (is_busy()) return true;
    for (const auto& [serial, point] : dash->placements) {
      const auto found = system->units.find(serial);
      if (found == system->units.end() || !found->second) continue;
      unit::unit_t& placed = *found->second;
      const grid_point_t from{placed.area.x0, placed.area.z0};
      // The quarter turn puts angle 0 at negative z: a move of (0, -1) gives -pi/2 + pi/2 = 0, and
      // (1, 0) gives pi/2. A unit that stays on its cell has no angle and gets -1.
      placed.dir = point.x == from.x && point.z == from.z
                       ? -1
                       : angle_to_dir(static_cast<float>(std::atan2(static_cast<double>(point.z - from.z),
                                                                    static_cast<double>(point.x - from.x)) +
                                                         M_PI / 2.0));
      unit::set_area(placed, {point.x, point.z, point.x + placed.size, point.z + placed.size});
      view->callback(view->second_driver(), "turn", placed.serial, {static_cast<double>(placed.dir)}, {});
      view->callback(view->second_driver(), "locate", placed.serial,
                     {static_cast<double>(point.x), static_cast<double>(point.z)}, {});
    }
    // Placements count once; left in place, they would be applied again before the next dash step.
    dash->placements.clear();
    const std::shared_ptr<unit::unit_t> player = system->find_player_unit();
    // Counted down before the step. If nothing else changes it, 2 gives two steps on separate
    // passes, and the pass after them ends the dash.
    if (dash->remaining > 0 && player) {
      --dash->remaining;
      const grid_rect_t area = unit::current_area(*player);
      if (area.x0 != dash->last_cell.x || area.z0 != dash->last_cell.z) {
        dash->last_cell = {area.x0, area.z0};
        cells_entered.push_back({area.x0, area.z0, area.x1, area.z1, false});
      }
      step_time = main_clock();
      if (command_hooks().drop_guide) command_hooks().drop_guide(*this);
      run_move_step(player, dash_flag(*player));
      return true;
    }
    // The dash is gone before the phase advances, so code called from there no longer finds one
    // running.
    dash.reset();
    advance_turn_phase();
  }

  if (data::dungeon_state().kept_valet) {
    // Moving the pointer out empties the stored one, so the companion joins once and not on each
    // pass.
    const std::unique_ptr<data::kept_valet_t> joining = std::move(data::dungeon_state_for_write().kept_valet);
    play_orders(*system, turn_logic().make_valet_join_orders(*system, *joining));
  }

  if (state.focused) run_after_step_phases();
  return false;
}

void main_t::run_upkeep(const inputter::state_t& state) {
  system->controller_state.held.reset();
  if (system->turn.player_turns != system->controller_state.seen_player_turns)
    system->check_floor_warnings(false);
  // The pass that first sees a new turn count only restarts the timer. With passes of 0.1 s, the
  // third one after it reaches 0.3 and refreshes. Negative infinity then absorbs further
  // additions, so there is one refresh per turn count.
  if (system->turn.player_turns == condition_turns) {
    condition_timer += state.dt;
    if (condition_timer > kConditionRefreshDelay) {
      condition_timer = -std::numeric_limits<double>::infinity();
      for (const auto& [serial, unit] : system->units) {
        if (!unit || unit->get_raw_hp() < 1.0 || unit->is_flagged() || !unit->is_active()) continue;
        view->conditions(view->second_driver(), unit->serial, unit->get_condition_ids(),
                         unit->get_passive32_ids());
      }
    }
  } else {
    condition_turns = system->turn.player_turns;
    condition_timer = 0.0;
  }
}

}  // namespace velkor::battle
