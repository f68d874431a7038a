/*
 * Starts, runs, saves and ends the battle held by battle_process(), and switches its active
 * player. initialize_battle puts a new system_t into the holder, run_battle resumes it once and
 * then begins each run, and release_battle gives it up together with the held resources and the
 * game mode. The process body carries the visible, active and held states that the setters and
 * queries share. Saving goes through the functions in battle_links(), which may be unset, and
 * obeys the battle's save_disabled flag.
 */
#include "battle/core/lifecycle.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "battle_records/battle_links.h"
#include "battle_records/bt_text.h"
#include "battle/core/camp_hooks.h"
#include "battle/core/controller_hooks.h"
#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle_records/game_mode_state.h"
#include "battle/unit/player.h"
#include "data/items/item_text.h"
#include "data/party/player_status_record.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_in_progress.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/sections/waiting_reset_steps.h"
#include "lua/script_host.h"
#include "scene/process/process_stack.h"
#include "vlib/log.h"

namespace velkor::battle {

namespace {

using body_t = process::common::process_t::body_t;

body_t* battle_body() { return battle_process().body; }

// The game-data reset's hold on the "Battle" process: one reference, as any owner.
void release_battle_process() { battle_process().release_body(); }

// The battle's resources held for the next battle (the global "btl_backuped_resource") go.
void drop_backuped_resource() {
  lua_State* state = LuaScript != nullptr ? LuaScript->state : nullptr;
  if (state == nullptr) return;
  lua_pushnil(state);
  lua_setfield(state, LUA_GLOBALSINDEX, "btl_backuped_resource");
  // Clearing the global only drops the reference; the full collection frees what it held now
  // instead of at some later cycle.
  lua_gc(state, LUA_GCCOLLECT, 0);
}

// Gives back one point of MP below the maximum; true when that stays within a maximum of 1 or more.
bool regain_one_mp() {
  const std::int32_t max_mp = data::get_signed(14);
  // The limit is at least 1, so with a maximum of 0 the MP still goes from 0 to 1, though the
  // result is then false. With a maximum of 10, 9 becomes 10, and 10 or more is left alone.
  const std::int32_t limit = std::max(max_mp, 1);
  data::player_status_t& status = data::player_status();
  const std::int32_t current = std::clamp(status.mp, 0, std::max(max_mp, 0));
  if (current >= limit) return false;
  status.get_for_write().mp = current + 1;
  return max_mp >= 1;
}

std::string std_text(const string_t& text) { return std::string(text.c_str(), text.length()); }

// The interrupt save's caption: the floor's name in text 0/100, or text 0/19.
std::string interrupt_caption() {
  // Each failure on the way, from an empty name to an unfit format or an empty result, ends at
  // text 0/19; only a format that does not fit is logged.
  const string_t name = get_floor_name_ex(data::get_signed(7));
  if (!name.empty()) {
    const string_t& format = get_bt_text(0, 100);
    if (data::data_format_fits(format, "s")) {
      const string_t caption = data::format_data_text(format, 's', name.c_str(), 0);
      if (!caption.empty()) return std_text(caption);
    } else if (!format.empty()) {
      GetLogStream() << "battle\\btSystem(-1): warning: save caption format not used. " << format << LOG::log_endl;
    }
  }
  return std_text(get_bt_text(0, 19));
}

// Steps through the ordered ids and wraps around: with 2, 5 and 9 entered, forward from 9 gives 2
// and back from 2 gives 9. A current id not in the set starts at the first or last. Returns 0 when
// nobody else is there or the switch is refused.
std::int32_t cycle_active_player(bool forward) {
  const std::set<std::int32_t>& entered = data::entered_players();
  if (entered.empty()) return 0;
  const std::int32_t current = data::get_signed(0);
  const auto found = entered.find(current);
  std::int32_t chosen = 0;
  if (forward) {
    const auto next = found == entered.end() ? entered.end() : std::next(found);
    chosen = next == entered.end() ? *entered.begin() : *next;
  } else {
    chosen = found == entered.end() || found == entered.begin() ? *entered.rbegin() : *std::prev(found);
  }
  if (chosen == current) return 0;
  return set_active_player(chosen).ok ? chosen : 0;
}

}  // namespace

// Raised by save_battle_state when a save is put off, and lowered by its next immediate call.
bool& save_pending() {
  static bool pending = false;
  return pending;
}

bool initialize_battle(bool show, bool fresh) {
  process::stepping::process_t<system_t>& holder = battle_process();
  // The former battle is let go before anything for the new one is set up.
  holder.release_body();
  // Lets the game-data reset release the battle through a plain function, without knowing the
  // process holder.
  data::waiting_reset::install_battle_process_release(&release_battle_process);
  data::waiting_reset::hide_operation_guide();
  data::restored_battle_bytes().clear();

  bool mp_gained = false;
  // Only a fresh battle restores MP and restarts the step count; otherwise both keep their values.
  if (fresh) {
    mp_gained = regain_one_mp();
    data::step_counter(data::dungeon_state_for_write()) = 0;
  }
  const battle_links_t& links = battle_links();
  const std::string label = links.saved_label ? links.saved_label() : std::string();
  holder.start([&] {
    std::shared_ptr<system_t> system = make_system(show, mp_gained);
    system->save_label = label;
    return system;
  });
  return true;
}

void set_battle_visible(bool visible) {
  if (body_t* body = battle_body()) body->visible = visible ? 1 : 0;
}

// Sets three fields together: 1 is running, -1 is held while the body stays active, and 0 is
// stopped. run takes precedence over hold, and without a body nothing happens.
void set_battle_active(bool run, bool hold) {
  body_t* body = battle_body();
  if (body == nullptr) return;
  if (run) {
    body->state_words[0] = 1;
    body->held = false;
    body->active = 1;
  } else if (hold) {
    body->state_words[0] = -1;
    body->held = true;
    body->active = 1;
  } else {
    body->state_words[0] = 0;
    body->held = false;
    body->active = 0;
  }
}

bool battle_visible() {
  const body_t* body = battle_body();
  return body != nullptr && body->visible != 0;
}

// Tests the state word and not body->active, so a held battle does not count as active here.
bool battle_active() {
  const body_t* body = battle_body();
  return body != nullptr && body->state_words[0] == 1;
}

bool run_battle() {
  process::stepping::process_t<system_t>& holder = battle_process();
  body_t* body = holder.body;
  if (body == nullptr) return false;
  BringProcessToTop(body);
  system_t& system = *static_cast<system_t*>(body->core);
  // The start state and resume() apply once per run_started; later calls only raise the process
  // and begin another run.
  if (holder.run_started == 0) {
    holder.run_started = 1;
    body->state_words[0] = 1;
    body->held = false;
    body->active = 1;
    system.resume();
  }
  system.begin_run();
  return true;
}

void release_battle() {
  battle_process().release_body();
  data::waiting_reset::hide_operation_guide();
  drop_backuped_resource();
  reset_game_mode_state();
}

void finish_battle_setup() {
  if (system_t* system = current_system()) end_setup(*system);
  drop_backuped_resource();
  // Saves even when there is no battle, in which case save_battle_state goes by whether a game is
  // in progress.
  save_battle_state(true, true, false);
}

bool disable_battle_save() {
  system_t* system = current_system();
  if (system == nullptr) return false;
  // Checked by both save_battle_state and save_interrupt_with_floor_label, so the two kinds of
  // save stop together.
  system->save_disabled = true;
  return true;
}

// With now false it only raises the pending flag, and the other two arguments are not remembered.
void save_battle_state(bool now, bool request_snapshot, bool with_label) {
  if (!now) {
    save_pending() = true;
    return;
  }
  const system_t* system = current_system();
  const bool in_progress = data::game_in_progress();
  // A running battle decides by its own flag alone; game_in_progress() counts only without one.
  const bool allowed = system != nullptr ? !system->save_disabled : in_progress;
  if (allowed) {
    const battle_links_t& links = battle_links();
    if (links.save_game) {
      if (with_label && system != nullptr && in_progress) {
        links.save_game("*", system->save_label.c_str(), false, true, 0);
      } else {
        links.save_game(nullptr, nullptr, false, true, 0);
      }
    }
    if (request_snapshot && links.request_save_snapshot) links.request_save_snapshot();
  }
  // Cleared even if saving was not allowed, so a refused save is not tried again later.
  save_pending() = false;
}

void save_interrupt_with_floor_label() {
  const system_t* system = current_system();
  if (system == nullptr || system->save_disabled) return;
  const std::string caption = interrupt_caption();
  const battle_links_t& links = battle_links();
  if (links.save_game) links.save_game(caption.c_str(), system->save_label.c_str(), true, true, 1);
}

player_change_t set_active_player(std::int32_t id) {
  if (id == 0) return {};
  player_change_t changed = change_player_unit(1, false, id);
  const camp_hooks_t& camp = camp_hooks();
  // The camp is told only after the change has succeeded, and only while it runs.
  if (changed.ok && camp_runs() && camp.notify_switch_player) camp.notify_switch_player(id);
  return changed;
}

// Replaces the player unit, or places one if the battle has none. Without a battle it just stores
// the id in integer 0 and reports ok with a null unit, so callers must test the unit apart from
// ok.
player_change_t change_player_unit(std::int32_t mode, bool force, std::int32_t id) {
  system_t* system = current_system();
  if (system == nullptr) {
    data::set_ivalue(0, id);
    return {nullptr, true};
  }
  // Unless forced, a change is refused while the controller is not waiting for input, except when
  // the camp runs.
  if (!force && !controller_waits_for_input(*system) && !camp_runs()) return {};
  if (const std::shared_ptr<unit::unit_t> player = system->find_player_unit()) {
    // The new unit takes over the old one's corner cell and direction. This path also saves the
    // battle at once, which the first placement below does not do here.
    const grid_point_t origin{player->area.x0, player->area.z0};
    placed_unit_t placed = system->place_player_unit(id, origin, player->dir, mode);
    if (!placed.unit) return {};
    save_battle_state(true, true, false);
    return {std::move(placed.unit), true};
  }
  // The cell (-1, -1) lies outside the grid: the placement chooses a place.
  const set_player_result_t placed = system->set_player(id, grid_point_t{-1, -1}, 4, false);
  if (!placed.ok) return {};
  return {placed.player, true};
}

std::int32_t next_active_player() { return cycle_active_player(true); }
std::int32_t prev_active_player() { return cycle_active_player(false); }

}  // namespace velkor::battle
