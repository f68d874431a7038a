// The outcome of a turn on the player's side: the command's turn and its orders, then the phase
// machine that handles the floor objects under the entered cells, starts the player's next turn
// and marks the automatic save.
#include <algorithm>
#include <cmath>

#include "battle/act/order.h"
#include "battle_records/bt_text.h"
#include "battle/core/lifecycle.h"
#include "battle/core/system.h"
#include "battle/main/log_batch.h"
#include "battle/main/main.h"
#include "battle/main/turn_logic.h"
#include "battle/unit/object.h"
#include "battle/unit/properties.h"
#include "data/sections/dungeon_values.h"
#include "vlib/log.h"

namespace velkor::battle {

namespace {

// Phase steps one frame may take before the machine is stopped for the frame.
constexpr int kStepsPerFrame = 64;

// A find under an entered cell, holding the object strongly while the finds are sorted; the queue
// built from them holds it weakly.
struct collected_t {
  std::shared_ptr<unit::lower_t> object;
  bool by_player;
};

}  // namespace

// Runs the turn for a given command. The journal must be opened before step_turn runs. Without a
// player no turn is stepped, but the save mark, the command state and the phase are still set.
void main_t::submit_command(const std::shared_ptr<unit::unit_t>& player, bool dash, const logic::use_context_t* use) {
  menu_latch = false;
  const turn_logic_t& logic = turn_logic();
  logic.prepare_turn(*system);
  act::orders_t orders;
  if (player) orders = logic.step_turn(*system, *player, dash, use);
  save_pending() = true;
  play_orders(*system, orders);
  last_command = 4;
  after_step_phase = 0;
  command_wait = false;
  system->boost(0.1);
}

// Runs a turn in which the player does not choose. start_player_turn passes catching_up as true
// when the step count has passed the turn count, and false when the player's action state bars a
// command.
void main_t::run_turn_without_command(const std::shared_ptr<unit::unit_t>& player, bool dash, bool catching_up) {
  menu_latch = false;
  const turn_logic_t& logic = turn_logic();
  logic.prepare_turn(*system);
  ++act::event_serial();
  const act::orders_t orders = logic.run_without_command(*system, player.get(), dash, catching_up);
  save_pending() = true;
  play_orders(*system, orders);
  last_command = 5;
  after_step_phase = 0;
  // The next frame runs with no elapsed time.
  system->core::core_t::state->skip_once = true;
  system->boost(0.1);
}

void main_t::run_after_step_phases() {
  // A queue of floor objects is worked off even when the turn is settled or the node is busy;
  // without one, either condition means there is nothing to do yet.
  if (!lowers && (turn_settled() || is_busy())) return;
  bool restarted = false;
  int steps = 0;
  for (;;) {
    do {
      // 64 steps run and the 65th stops the machine. The count is not reset by the restart below,
      // so both runs share one allowance.
      if (++steps > kStepsPerFrame) {
        LogPrintf("battle\\btMain(-1): the turn phases did not settle within a frame.");
        return;
      }
      advance_turn_phase();
    } while (lowers);
    if (turn_settled() || is_busy()) return;
    if (after_step_phase >= 4) {
      // A producer raised the counts without restarting the phases: restart once, then stop.
      if (restarted) {
        LogPrintf("battle\\btMain(-1): the turn is still not settled; the turn phases wait for the next frame.");
        return;
      }
      LogPrintf("battle\\btMain(-1): the turn counts changed without a new turn; the turn phases restart.");
      restarted = true;
      after_step_phase = 0;
    }
  }
}

void main_t::advance_turn_phase() {
  ++act::event_serial();
  // Read before the switch, so a step begun at phase 4 never moves the phase. The guard's
  // destructor does the increment on every return path, unless a case has cleared the flag.
  bool advance = after_step_phase < 4;
  struct advance_guard_t {
    main_t& node;
    bool& advance;
    ~advance_guard_t() {
      if (advance && node.after_step_phase < 4) ++node.after_step_phase;
    }
  } guard{*this, advance};

  const std::shared_ptr<unit::unit_t> player = system->find_player_unit();
  switch (after_step_phase) {
    case 0: {
      refresh_radar();
      if (!player) {
        cells_entered.clear();
        return;
      }
      const grid_rect_t area = unit::current_area(*player);
      const stratum::grid_no cell = to_grid_no({area.x0, area.z0});
      // An entry for the player is added only when the recorded cell changes, so standing still
      // does not trigger the same objects again.
      if (cell != system->general.player_cell) {
        system->general.player_cell = cell;
        // An equal rectangle already listed is replaced, so the area is searched once and counts
        // as entered by the player.
        std::erase_if(cells_entered, [&](const entered_cell_t& entered) {
          return entered.x0 == area.x0 && entered.z0 == area.z0 && entered.x1 == area.x1 && entered.z1 == area.z1;
        });
        cells_entered.push_back({area.x0, area.z0, area.x1, area.z1, true});
      }
      std::vector<collected_t> found;
      for (const entered_cell_t& entered : cells_entered) {
        for (auto& object : system->lowers.collect_in_area({entered.x0, entered.z0, entered.x1, entered.z1}))
          found.push_back({std::move(object), entered.by_player});
      }
      // Emptied once searched, or the next pass through phase 0 would find the same objects again.
      cells_entered.clear();
      if (found.empty()) return;
      const float_point_t centre = rect_center(area);
      auto distance = [&](const collected_t& entry) {
        // An invalid coordinate converts to NaN.
        const float_point_t point = grid_point_to_float(entry.object->point);
        const float dx = point.x - centre.x;
        const float dz = point.z - centre.z;
        return std::sqrt(dx * dx + dz * dz);
      };
      // Farthest first; NaN distances stay behind the others.
      std::stable_sort(found.begin(), found.end(), [&](const collected_t& a, const collected_t& b) {
        const float da = distance(a);
        const float db = distance(b);
        // NaN compares false with everything, which would break the ordering std::stable_sort
        // needs. With this branch, distances NaN, 1 and 3 sort to 3, 1, NaN.
        if (std::isnan(db)) return !std::isnan(da);
        return da > db;
      });
      auto pending = std::make_shared<lowers_t>();
      for (std::size_t i = 0; i < found.size(); ++i) {
        // Overlapping areas can find an object twice. Only neighbours that also agree on by_player
        // are merged, so an object entered both by the player and otherwise keeps two entries.
        if (i > 0 && found[i].object == found[i - 1].object && found[i].by_player == found[i - 1].by_player) continue;
        pending->entries.push_back({found[i].object, found[i].by_player});
      }
      auto kind_of = [](const lowers_t::entry_t& entry) {
        const auto object = entry.object.lock();
        return object && object->info ? object->info->kind : 0;
      };
      // Higher kinds go first, and stability keeps the farthest-first order within a kind: a near
      // 3, a far 3 and a 5 become 5, far 3, near 3. An object that is gone counts as kind 0 and
      // goes last.
      std::stable_sort(pending->entries.begin(), pending->entries.end(),
                       [&](const auto& a, const auto& b) { return kind_of(a) > kind_of(b); });
      if (!pending->entries.empty()) lowers = std::move(pending);
      return;
    }
    case 1: {
      if (!lowers) return;
      // Without a player the queue is emptied here and dropped at the end of the case, which also
      // guarantees that the handlers below get a valid player.
      if (!player) lowers->entries.clear();
      while (!lowers->entries.empty()) {
        // Copied and removed before it is handled, because a restart clears the whole list while
        // the entry is still in use.
        const lowers_t::entry_t entry = lowers->entries.front();
        lowers->entries.erase(lowers->entries.begin());
        const std::shared_ptr<unit::lower_t> object = entry.object.lock();
        if (!object || object->info == nullptr) continue;
        if ((unit::info_byte(object->info, 0x47) & 0x08) != 0) continue;
        auto* trap = dynamic_cast<unit::ltrap_t*>(object.get());
        // While traps are suppressed, only those of kind 3 still act; the others leave the queue
        // without a log line.
        if (trap != nullptr && system->trap_suppression && object->info->kind != 3) continue;
        // Holds the machine in phase 1, so the next step takes the next entry. If every entry is
        // skipped, the flag stays set and the phase moves on.
        advance = false;
        log_batch_t batch(*system);
        batch.add_lower_lines(*object);
        floor_outcome_t outcome;
        if (auto* item = dynamic_cast<unit::litem_t*>(object.get())) {
          // An item not picked up has still had its lines added to the batch and has left the
          // queue.
          if (entry.by_player && !skip_held) outcome = pick_up_floor_item(*item, *player, batch);
        } else if (trap != nullptr) {
          // Kinds 4 and 5 spring whoever entered the cell, other kinds only for the player; the
          // last argument tells the two cases apart.
          if (entry.by_player || object->info->kind == 4 || object->info->kind == 5)
            outcome = spring_floor_object(*trap, *player, batch, !entry.by_player);
        }
        batch.play_after(outcome.chain, outcome.watch);
        batch.append_pause(outcome.chain);
        if (outcome.restart) {
          lowers->entries.clear();
          // The advance flag is already false here, so the guard leaves this zero alone and the
          // next step searches the entered cells again.
          after_step_phase = 0;
        }
        break;
      }
      if (lowers && lowers->entries.empty()) lowers.reset();
      return;
    }
    case 2: {
      start_player_turn();
      // Once the turn is settled or the node is busy, phase 3 follows within the same step: the
      // phase goes from 2 to 3 here, and the guard then takes it to 4, the end.
      if (lowers || (!turn_settled() && !is_busy())) return;
      if (after_step_phase < 4) ++after_step_phase;
      [[fallthrough]];
    }
    case 3:
      save_pending() = true;
      refresh_radar();
      return;
    default:
      return;
  }
}

void main_t::refresh_radar() {
  if (view != nullptr)
    view->radar_reveal(view->second_driver(), (data::floor_flag_word(data::dungeon_state()) & 1) != 0);
}

void main_t::start_player_turn() {
  const std::shared_ptr<unit::unit_t> player = system->find_player_unit();
  const bool dash = player && dash_flag(*player);
  // While the step count is ahead, the player gets no command: a turn runs instead, and neither
  // the stamps nor open_player_turn is reached.
  if (system->turn.step_count > system->turn.turn_count && player) {
    run_turn_without_command(player, dash, true);
    return;
  }
  // Stamped before open_player_turn runs, so any change that call makes to the counts shows as a
  // difference from the stamps.
  turn_stamp[0] = system->turn.step_count;
  turn_stamp[1] = system->turn.turn_count;
  const turn_logic_t& logic = turn_logic();
  play_orders(*system, logic.open_player_turn(*system));
  if (!player) return;
  const std::int32_t state = logic.action_state(*system, *player);
  std::vector<std::int32_t> messages;
  // State 5 stands for both losing conditions, so it logs both texts, 125 first. Other nonzero
  // states log nothing here but still lose the command below.
  if (state == 3) messages = {125};
  if (state == 4) messages = {124};
  if (state == 5) messages = {125, 124};
  for (std::int32_t id : messages) {
    const std::int32_t count = get_bt_text_count(2, id);
    for (std::int32_t i = 0; i < count; ++i) {
      bt_message_t message = get_bt_message(id, i);
      unit::fill_unit_name(message, *player);
      const basic_string_t<char> line = to_narrow_text(message);
      if (line.empty() || view == nullptr) continue;
      const act::log_key_halves_t key = act::split_log_key(static_cast<std::uint64_t>(act::event_serial()));
      view->log_unless(view->second_driver(), key.low, key.high, line, {}, {});
    }
  }
  if (state != 0) run_turn_without_command(player, dash, false);
}

}  // namespace velkor::battle
