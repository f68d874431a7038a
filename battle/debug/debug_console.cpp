/*
 * Turns a typed word into a change to the running battle, on passes where the input is fresh and
 * no result is set. With the console key down, a floor jump is tried first and then the words one
 * by one; without it just the level keys are read, once enabled. Level-step and cure words leave a
 * request in the pass's console object, applied at the end of the pass, levels before cure. Words
 * that end the battle write the latest result before the main node is told to remove itself. The
 * enemy sweep and the previous leave keys outlast the pass.
 */
#include "battle/debug/debug_console.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "battle_records/bt_config.h"
#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/debug/companion_walk.h"
#include "battle/debug/debug_words.h"
#include "battle/debug/floor_summary.h"
#include "battle/debug/state_dump.h"
#include "battle_records/game_mode_state.h"
#include "battle/logic/damage/bulk_removal.h"
#include "battle/main/main.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/party/player_status_record.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "data/sections/saving_switch.h"
#include "scene/links/scene_links.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {
namespace {

constexpr std::uint32_t kApplicationsKey = 0x5D;
constexpr std::uint32_t kEscapeKey = 0x1B;
constexpr int kPadButtonB = 1;
constexpr std::int32_t kNextFloor = static_cast<std::int32_t>(0x80000001u);
constexpr std::int32_t kSkipExit = static_cast<std::int32_t>(0x80000002u);
constexpr std::int32_t kJumpVariable = 33;
constexpr std::int32_t kMaxMpVariable = 14;
constexpr std::int32_t kSweetFruit = 0x6000004;
// Tested against the floor record's flags; when set, it blocks both the single level steps and the
// level part of "full".
constexpr std::uint8_t kNoLevelChange = 0x40;

// A function-local static, so it is constructed on first use and may be installed at any time. It
// stays empty until then, which is why callers test it before the call.
enemy_sweep_t& installed_sweep() {
  static enemy_sweep_t sweep;
  return sweep;
}

// The shell's link may be unset; the cue is then dropped and the command carries on.
void play(const char* cue) {
  const auto& effect = scene_links::shell().play_effect;
  if (effect) effect(cue);
}

bool key_down(std::uint32_t key) {
  const auto& down = scene_links::input().key_down;
  return down && down(key);
}

// Held now, or held as the last character came: a word typed with the key down reaches the
// console even when the key went up before this pass looked.
bool console_key_down() {
  const auto& typed = scene_links::shell().typed_with_console_key;
  return key_down(kApplicationsKey) || (typed && typed());
}

bool pad_down(int button) {
  const auto& down = scene_links::input().pad_button_down;
  return down && down(button);
}

// The leave shortcut wants a press that is new this pass; the links give only the present state.
struct leave_keys_t {
  bool escape = false;
  bool pad = false;
};
// Kept between passes, because a new press can be told from a held key only by comparing two
// passes.
leave_keys_t& previous_leave_keys() {
  static leave_keys_t keys;
  return keys;
}

// The cast to unsigned char matters: passing a negative char to toupper is undefined.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Lives for one pass. The words set cure, level_delta and level_message; level_step and apply_cure
// act on them after the words have been tried. level_message is set wherever level_delta is, so it
// is not null when the step logs it.
struct console_t {
  main_t& main;
  system_t& system;
  inputter::state_t& state;
  bool cure = false;
  std::int32_t level_delta = 0;
  const char* level_message = nullptr;

  std::shared_ptr<unit::player_unit_t> player() { return system.get_player(); }
  // Clearing fresh makes a further run_debug_command on the same state return at once, so one
  // input isn't acted on twice.
  void consume() { state.fresh = false; }
  void log(const char* prefix) { write_floor_summary(system, prefix); }
  bool level_changes_forbidden() {
    const info::floorinf_t* floor = system.floor_state ? system.floor_state->floor : nullptr;
    return floor != nullptr && (floor->flags & kNoLevelChange) != 0;
  }

  // A word that ends the battle with a result; the node removes itself afterwards.
  bool finish(const char* word, std::int32_t kind, std::int32_t value) {
    if (!match_debug_word(word)) return false;
    consume();
    play("se001");
    data::latest_result_t& result = data::latest_result();
    result.flags = 0;
    result.result = kind;
    // For kind 3, extra records whether any unit with type bit 0x200 still has at least 1.0 raw
    // HP; a remainder of 0.5 counts as down.
    if (kind == 3) {
      result.extra = std::any_of(system.units.begin(), system.units.end(), [](const auto& entry) {
        return entry.second && (entry.second->type & 0x200) != 0 && entry.second->get_raw_hp() >= 1.0;
      });
    }
    // The value is written for kind 4 alone, so a caller that needs one with another kind must
    // store it after this returns, as "lose" does.
    if (kind == 4) result.value = value;
    return true;
  }

  void show_hp() {
    const auto unit = player();
    if (!unit || !system.view) return;
    Interface::interface_t& view = *system.view;
    view.show_pc_hp(view.second_driver(), unit->get_hp(), unit->get_max_hp(), false);
    view.callback(view.second_driver(), "footer_hp", unit->serial,
                  {unit->get_hp(), unit->get_max_hp(), unit->is_in_danger() ? 1.0 : 0.0}, {});
  }
  void show_mp() {
    if (system.view)
      system.view->show_mp(system.view->second_driver(), unit::get_player_mp(), unit::get_player_max_mp());
  }
  void show_tp() {
    const auto unit = player();
    if (unit && system.view)
      system.view->show_tp(system.view->second_driver(), unit->serial, unit::get_player_tp(),
                           unit::get_player_max_tp(), false);
  }
  void show_dp() {
    if (system.view)
      system.view->show_dp(system.view->second_driver(), static_cast<std::int32_t>(unit::get_player_dp()), false);
  }
  void show_level(const info::level_result_t& result) {
    const auto unit = player();
    if (result.kind == 0 || !unit || !system.view) return;
    system.view->callback(system.view->second_driver(), "show_level", unit->serial,
                          {static_cast<double>(result.from), static_cast<double>(result.to)}, {});
  }

  // A word that acts on the player: logged and sounded even without one.
  bool player_word(const char* word, const char* prefix,
                   const std::function<void(unit::player_unit_t&)>& act) {
    if (!match_debug_word(word)) return false;
    // Logged before the action runs, so the summary shows the floor as it was before the change.
    log(prefix);
    if (const auto unit = player()) act(*unit);
    consume();
    play("se001");
    return true;
  }

  std::optional<bool> floor_jump();
  std::optional<bool> win();
  void save();
  void radar();
  void refresh();
  void full();
  void sweet_fruit();
  void level_step();
  void apply_cure();
  bool leave_shortcut();
};

// The digits of "(\d+)[fF]$" in the typed text, clamped instead of overflowing; the whole run of
// digits before the final "f", as a leftmost regular-expression match takes it.
std::optional<std::int64_t> jump_number(const char* typed, std::size_t length) {
  // The shortest accepted text is one digit and the letter, such as "5f".
  if (length < 2 || (typed[length - 1] != 'f' && typed[length - 1] != 'F')) return std::nullopt;
  std::size_t first = length - 1;
  while (first > 0 && std::isdigit(static_cast<unsigned char>(typed[first - 1]))) --first;
  // No digit stands before the letter, as in "of", so this isn't a jump. With "ab12F" the scan
  // stops at the "b" and the number is 12.
  if (first == length - 1) return std::nullopt;
  std::int64_t number = 0;
  for (std::size_t i = first; i < length - 1; ++i) {
    // Clamping at each digit keeps the product below about 2.2e10, so the 64-bit number can't
    // overflow however long the run of digits is.
    number = std::min<std::int64_t>(number * 10 + (typed[i] - '0'), INT32_MAX);
  }
  return number;
}

// Three outcomes: nullopt means no jump was typed and the other words should be tried, false means
// the jump was refused and the pass ends, true means the result is written and the battle must
// end.
std::optional<bool> console_t::floor_jump() {
  char* typed = debug_command_buffer();
  if (typed == nullptr) return std::nullopt;
  // The length is bounded, so a buffer without a terminator in its first 79 characters isn't read
  // past them.
  const std::size_t length = strnlen(typed, 79);
  const std::optional<std::int64_t> number = jump_number(typed, length);
  // "0f" is treated as no jump at all, so it falls through to the other words without the refusal
  // sound.
  if (!number || *number == 0) return std::nullopt;
  match_debug_word(nullptr);
  const auto refuse = [] {
    play("se003");
    return false;
  };
  const info::floorinf_t* floor = system.floor_state ? system.floor_state->floor : nullptr;
  // A jump needs a current floor whose low flag byte is zero and whose mode word has its top bit
  // clear; the cast to a signed type turns that bit into a sign test.
  if (floor == nullptr || (floor->floor_flags & 0xFF) != 0 ||
      static_cast<std::int32_t>(floor->mode_word()) < 0) {
    return refuse();
  }
  const game_mode_state_t& mode = game_mode_state();
  // The base is the thousands part of the floor ids to search: 0 in mode 0, and with maze_rank 2
  // it is 12 in mode 1 and 17 in mode 3. Other modes refuse.
  std::int64_t base = 0;
  if (mode.mode == 1) {
    base = mode.maze_rank + 10;
  } else if (mode.mode == 3) {
    base = mode.maze_rank + 15;
  } else if (mode.mode != 0) {
    return refuse();
  }
  if (base < 0) return refuse();
  // One less than the wanted id, because the search takes the first record above it. With base 12,
  // "5F" gives 12004, so 12005 matches, or the next record in the table when 12005 is absent.
  const std::int64_t searched = base * 1000 + *number - 1;
  const auto& records = fld_table<info::floorinf_t>().records();
  const auto found = std::find_if(records.begin(), records.end(), [searched](const info::floorinf_t& record) {
    return record.id > searched;
  });
  // The division keeps the jump inside its own thousand: with base 0, "1500f" may find id 1500,
  // but 1500 / 1000 is 1, so it is refused.
  if (found == records.end() || found->id / 1000 != base) return refuse();
  data::latest_result_t& result = data::latest_result();
  result.flags = 0;
  // This test comes before the jump variable and the result are written, so a refusal here leaves
  // both as they were.
  if (result.value == kSkipExit) return refuse();
  debug_log("@" + std::to_string(*number) + "F");
  log("before");
  std::ostringstream after;
  // The classic locale keeps digit grouping out of the log, so an id prints as 12005 under any
  // global locale.
  after.imbue(std::locale::classic());
  write_floor_record(after, "after ", found->id, found->level, found->floor_no, found->floor_flags);
  debug_log(after.str());
  // The variable receives the id of the record found, not the number typed; the result below is
  // the same pair that "next" writes.
  data::set_ivalue(kJumpVariable, found->id);
  result.result = 4;
  result.value = kNextFloor;
  consume();
  play("se001");
  return true;
}

// True asks the caller to end the battle. False means the sweep's orders were played and the pass
// stops with the battle still running. Nullopt means the word wasn't typed or nothing could be
// swept, and the pass goes on.
std::optional<bool> console_t::win() {
  if (!match_debug_word("win")) return std::nullopt;
  // Which exits the player has triggered is the turn resolution's to tell; none until it does.
  if (data::latest_result().result != -1) {
    log("@WIN");
    consume();
    play("se001");
    return true;
  }
  act::orders_t orders;
  // With no sweep installed the orders stay empty, which takes the same refusal path as a sweep
  // that found nothing to do.
  if (installed_sweep()) orders = installed_sweep()(system);
  if (!orders.empty()) {
    log("@WIN massacre");
    act::play_orders(system.view.get(), orders);
    play("se001");
    return false;
  }
  play("se003");
  return std::nullopt;
}

void console_t::save() {
  if (!match_debug_word("save")) return;
  if (system.saving_forbidden) {
    play("se003");
    return;
  }
  std::int32_t& on = data::saving_switch();
  // Any nonzero value counts as on and becomes 0, so the switch holds 0 or 1 afterwards.
  on = on != 0 ? 0 : 1;
  log(on != 0 ? "@SAVE on " : "@SAVE off");
  play(on != 0 ? "se001" : "se002");
}

void console_t::radar() {
  static const char* const kWords[] = {"opm", "rmap", "runit", "rportal", "rtrap", "rfount", "ritem"};
  // A reference into the system's display flags, so the toggles below persist after the pass.
  std::uint32_t& flags = system.display_flags.radar_reveal;
  for (std::size_t i = 0; i < std::size(kWords); ++i) {
    if (!match_debug_word(kWords[i])) continue;
    bool on;
    if (i == 0) {
      // The first word switches all bits together: if even one is set they are all cleared, and
      // they are all set only from zero.
      flags = flags == 0 ? 0xFFFFFFFFu : 0u;
      on = flags != 0;
    } else {
      // The remaining words own one bit each, shifted down by one for the leading "opm": "rmap" is
      // 0x01 and "ritem", at index 6, is 0x20.
      const std::uint32_t bit = 1u << (i - 1);
      flags ^= bit;
      on = (flags & bit) != 0;
    }
    char prefix[32];
    // "off" and the padded "on " have equal width, and the longest result, "@RPORTAL off", fits
    // well within the buffer.
    std::snprintf(prefix, sizeof prefix, "@%s %s", upper(kWords[i]).c_str(), on ? "on " : "off");
    log(prefix);
    consume();
    play(on ? "se001" : "se002");
    system.conditions.update();
    if (system.view) {
      const bool known = (data::floor_flag_word(data::dungeon_state()) & 0x01) != 0;
      system.view->callback(system.view->second_driver(), "radar_redraw", 0,
                            {static_cast<double>(flags), known ? 1.0 : 0.0}, {});
    }
    return;
  }
}

void console_t::refresh() {
  if (!match_debug_word("refresh")) return;
  log("@REFRESH");
  if (const auto unit = player()) refresh_conditions(system, *unit);
  for_each_companion(system, [this](unit::valet_unit_t& valet) { refresh_companion(system, valet); });
  play("se001");
}

void console_t::full() {
  if (!match_debug_word("full")) return;
  log("@FULL");
  // Requested before the level check, so a floor that forbids level changes still gets the cure.
  // The filling itself waits until the end of the pass, when the raised levels are already in
  // place.
  cure = true;
  if (level_changes_forbidden()) return;
  if (const auto unit = player()) show_level(unit->change_level(get_config_int(6, 99)));
  // The companions' levels are raised only with a view, since the walk needs a driver to push
  // their displays onto.
  if (!system.view) return;
  driver::has_push_t& where = system.view->second_driver();
  for_each_companion(
      system, [this, &where](unit::valet_unit_t& valet) { raise_companion_level(system, valet, where); });
}

void console_t::sweet_fruit() {
  if (!match_debug_word("sweetfruit")) return;
  log("@SWEETFRUIT");
  const auto unit = player();
  const info::unitinf_t* record = info::find_unitinf(kSweetFruit);
  if (!unit || record == nullptr) {
    play("se003");
    return;
  }
  const placement_query_t query = item_placement_query(system, *record);
  // The search starts from the first corner of the player's area and is given the player's
  // direction; if no cell is free, nothing is created.
  const grid_rect_t area = unit::current_area(*unit);
  const free_cell_t cell = find_free_grid_around({area.x0, area.z0}, unit->dir, query);
  if (!cell.found) {
    play("se003");
    return;
  }
  data::item_t item;
  item.init(record, 2);
  // Stays null without a view; the item is still added to the floor, with the handle's address
  // passed either way.
  system_t::command_handle_t handle =
      system.view ? system.view->wait_time(system.view->root(), 0.0) : nullptr;
  const system_t::added_item_t added = system.add_item(*record, {cell.x, cell.z}, 6, item, &handle);
  // An actor is added just for an item that really was placed.
  if (added.item) system.add_item_actor(added.handle, *added.item, {}, 0.0);
  consume();
  play("se001");
}

void console_t::level_step() {
  // Both level steps and a pass without any level word arrive here; a delta of 0 means nothing was
  // asked.
  if (level_delta == 0 || level_changes_forbidden()) return;
  log(level_message);
  const auto unit = player();
  if (!unit) return;
  // Works from the stored level: at 12, "lvd" asks for 11. The display uses the returned result,
  // so a change reported as kind 0 shows nothing.
  show_level(unit->change_level(unit->get_stored_level() + level_delta));
}

void console_t::apply_cure() {
  if (!cure) return;
  if (const auto unit = player()) {
    // The maximum is read now, after any level change in this pass, so the player is filled to the
    // new value. Each stat below is stored first and then shown.
    unit->set_hp(std::min(DBL_MAX, unit->get_max_hp()), true, unit->get_max_hp());
    show_hp();
    unit::set_player_mp(std::min(0x7fffffff, unit::get_player_max_mp()));
    show_mp();
    unit::set_player_tp(std::min(0x7fffffff, unit::get_player_max_tp()));
    show_tp();
    unit::set_player_dp(std::min(32767.0f, unit::get_player_max_dp()));
    show_dp();
  }
  for_each_companion(system, [this](unit::valet_unit_t& valet) { fill_companion_hp(system, valet); });
  for (const auto& [race, entry] : data::player_status().valets) {
    // Written as a negated comparison so that a NaN is skipped along with HP below 1.0; fallen
    // companions are not revived by this loop.
    if (!entry || !(entry->hp >= 1.0)) continue;
    // A record may have no matching unit in the battle, in which case it is left alone.
    if (const auto valet = system.find_valet_by_id(race, false)) {
      valet->set_hp(valet->get_max_hp(), true, valet->get_max_hp());
      if (system.view) {
        system.view->show_valet_hp(system.view->second_driver(), valet->serial, valet->get_raw_hp(),
                                   valet->get_max_hp());
      }
    }
  }
  consume();
  play("se001");
}

bool console_t::leave_shortcut() {
  leave_keys_t& previous = previous_leave_keys();
  const leave_keys_t now{key_down(kEscapeKey), pad_down(kPadButtonB)};
  // A press counts when the key is down now and was up before: holding escape over two passes
  // triggers on the first and not on the second.
  const bool fresh = (now.escape && !previous.escape) || (now.pad && !previous.pad);
  // Stored before the checks that can refuse, so a key pressed while leaving is forbidden doesn't
  // become a new press once it is allowed.
  previous = now;
  const auto& triggers = scene_links::input().trigger_state;
  // A nonzero trigger state blocks leaving; an unset link counts as no trigger.
  if (!system.leave_allowed || !fresh || (triggers && triggers() != 0)) return false;
  consume();
  play("se002");
  data::latest_result().flags = 0;
  // The same result kind as the typed "esc", reached without the console key.
  data::latest_result().result = 1;
  return true;
}

}  // namespace

// Replaces any sweep installed earlier; an empty one makes "win" refuse.
void install_enemy_sweep(enemy_sweep_t sweep) { installed_sweep() = std::move(sweep); }

// Returns true when the battle has been told to end, false in all other cases, including a handled
// word. Nothing is read unless the main node is waiting for a command, the input is fresh and the
// latest result is still -1.
bool run_debug_command(main_t& main, inputter::state_t& state) {
  if (!main.command_wait || !state.fresh || data::latest_result().result != -1) return false;
  console_t console{main, *main.system, state};
  const auto end_battle = [&main] {
    main.suicide();
    return true;
  };
  if (console_key_down()) {
    if (const std::optional<bool> jumped = console.floor_jump()) {
      if (!*jumped) return false;
      return end_battle();
    }
    if (match_debug_word("log")) {
      console.log("@LOG");
      write_state_dump(*main.system);
      play("se001");
      return false;
    }
    if (console.finish("lose", 3, 0)) {
      // Added here because finish stores no value for kind 3. The log follows, so its summary is
      // written after the result is set.
      data::latest_result().value = kNextFloor;
      console.log("@LOSE");
      return end_battle();
    }
    if (console.finish("esc", 1, 0)) {
      console.log("@ESC");
      return end_battle();
    }
    if (console.finish("out", 2, 0)) {
      console.log("@OUT");
      return end_battle();
    }
    if (console.finish("next", 4, kNextFloor)) {
      console.log("@NEXT");
      return end_battle();
    }
    if (const std::optional<bool> won = console.win()) {
      if (!*won) return false;
      return end_battle();
    }
    // From here each call tests its own word and does nothing on a mismatch, so the pass runs on
    // through the list to the requests at the end.
    console.save();
    console.radar();
    console.refresh();
    if (match_debug_word("cure")) {
      console.log("@CURE");
      console.cure = true;
    }
    console.full();
    console.player_word("dying", "@DYING", [&console](unit::player_unit_t& unit) {
      unit.set_hp(1.0, true, unit.get_max_hp());
      console.show_hp();
    });
    if (match_debug_word("barely")) {
      console.log("@BARELY");
      for_each_companion(*main.system,
                         [&main](unit::valet_unit_t& valet) { set_companion_hp_one(*main.system, valet); });
      console.consume();
      play("se001");
    }
    console.player_word("flabby", "@FLABBY", [&console](unit::player_unit_t&) {
      unit::set_player_mp(0);
      console.show_mp();
    });
    console.player_word("denied", "@DENIED", [&console](unit::player_unit_t&) {
      // Raw DP at or below zero is left untouched; the display is refreshed in both cases.
      if (unit::get_player_raw_dp() > 0.0f) unit::set_player_dp(0.0f);
      console.show_dp();
    });
    console.player_word("hungry", "@HUNGRY", [&console](unit::player_unit_t&) {
      unit::set_player_tp(0);
      console.show_tp();
    });
    console.player_word("spup", "@SPUP", [&console](unit::player_unit_t&) {
      data::set_ivalue(kMaxMpVariable, data::get_signed(kMaxMpVariable) + 2);
      // The raw MP is stored again once the variable has changed, and the display is read after
      // that.
      unit::set_player_mp(unit::get_player_raw_mp());
      console.show_mp();
    });
    console.player_word("spdn", "@SPDN", [&console](unit::player_unit_t&) {
      // The variable never drops below 2 here: 5 becomes 3, then 3 becomes 2 and stays there.
      data::set_ivalue(kMaxMpVariable, std::max(data::get_signed(kMaxMpVariable) - 2, 2));
      unit::set_player_mp(unit::get_player_raw_mp());
      console.show_mp();
    });
    console.sweet_fruit();
    if (match_debug_word("itm")) {
      console.log("@ITM");
      main.system->add_initial_item(false);
      console.consume();
      play("se001");
    }
    if (match_debug_word("trp")) {
      console.log("@TRP");
      main.system->add_initial_traps(main.system->get_trap_floor_record(), 1, false, 1, true, false, nullptr);
      console.consume();
      play("se001");
    }
    if (match_debug_word("route") && console.player()) {
      console.log("@ROUTE");
      console.consume();
      play("se001");
    }
    if (match_debug_word("lvu")) {
      console.level_delta = 1;
      console.level_message = "@LVU";
      // Besides the one step, this enables "uu" and "nn" for later passes in which the console key
      // is up.
      main.system->display_flags.level_keys = true;
    }
    if (match_debug_word("lvd")) {
      console.level_delta = -1;
      console.level_message = "@LVD";
      main.system->display_flags.level_keys = true;
    }
  } else if (main.system->display_flags.level_keys) {
    if (match_debug_word("uu")) {
      console.level_delta = 1;
      console.level_message = "@UU";
    }
    if (match_debug_word("nn")) {
      console.level_delta = -1;
      console.level_message = "@NN";
    }
  }
  // The step must come before the cure, or the cure would fill to the maxima of the old level.
  console.level_step();
  console.apply_cure();
  // Checked last and whether or not the console key is down; the branches above that return early
  // skip it, and the remembered key state is then not updated.
  if (console.leave_shortcut()) return end_battle();
  return false;
}

// Call this to make the console reachable: it supplies the sweep "win" depends on and hooks the
// command pass into the main node.
void install_debug_console() {
  install_enemy_sweep(logic::defeat_all_enemies);
  install_main_debug_console(
      [](main_t& main, inputter::state_t& state) { return run_debug_command(main, state); });
}

}  // namespace velkor::battle
