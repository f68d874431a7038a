/*
 * Runs the command stage of a pass over the shared flags in main_t. Bindings and the hover are
 * sampled first; then commands, a pending save, windows and the radar are handled from buffered or
 * direct presses, and facing comes after them. The marker, diagonal guide and turn overlay are
 * brought up to date last, so they reflect whatever the earlier steps changed. The node reaches
 * all this through the hooks installed at the end, and per-node data comes from command_parts.
 */
#include "battle/command/command_dispatch.h"

#include "battle/command/attack_preview.h"
#include "battle/command/command_actions.h"
#include "battle/command/command_state.h"
#include "battle/command/hover_marker.h"
#include "battle/command/key_readers.h"
#include "battle/command/pick_cell.h"
#include "battle/command/read_command.h"
#include "battle/core/lifecycle.h"
#include "battle/core/system.h"
#include "battle/io/battle_io.h"
#include "battle/io/modal_openers.h"
#include "battle/main/command_hooks.h"
#include "battle/main/device_input.h"
#include "battle/stratum/floor_holder.h"
#include "battle/unit/object.h"
#include "data/sections/game_variables.h"
#include "device/input/input_bindings.h"

namespace velkor::battle {

namespace {

constexpr std::uint32_t kManualKey = 0x71;  // F2
constexpr std::uint32_t kRadarVariable = 5;
constexpr std::int32_t kShortcutMenu = 10;

// Keys read directly rather than from the press buffer need this test, since no replay check
// stands in front of them.
bool deciding(const main_t& main, const inputter::state_t& state) {
  return main.command_wait && main.undecided && state.fresh;
}

// The grid and the oblique rays shown together; both go with the guide.
struct diagonal_guide_t {
  std::shared_ptr<void> grid;
  std::shared_ptr<void> rays;
};

// 1 -> 2 -> 3 -> 1 forward, the other way back; other modes stay.
std::int32_t next_radar_mode(std::int32_t mode, std::int32_t step) {
  if (mode < 1 || mode > 3) return mode;
  // Only the sign of the step counts. Backward from 1 gives (1 + 1) % 3 + 1 = 3, and from 3 it
  // gives (3 + 1) % 3 + 1 = 2.
  return step > 0 ? mode % 3 + 1 : (mode + 1) % 3 + 1;
}

// After a save: every actor's per-turn mark is cleared once the running commands are done.
void queue_turn_mark_clearing(system_t& system) {
  if (!system.view) return;
  Interface::interface_t& view = *system.view;
  // The callback is attached to the joined node so that it runs behind the commands already
  // queued; with no node, nothing is queued.
  const std::shared_ptr<driver::node_t> behind = view.first_driver().join_all();
  if (behind) view.callback(*behind, "clear_turn_marks", 0, {}, {});
}

}  // namespace

void sample_bindings(main_t& main) {
  const data::KEYCFG::device_mask_t mask = binding_mask(*main.system);
  const input_info::input_inf_t* input = main.system->input_info.get();
  // A thumbstick event takes the other branch, which counts as a held turn lock and cancels any
  // request to face the nearest target.
  if (input == nullptr || input->thumbstick.event == input_info::kEventNone) {
    main.turn_lock_held = battle_binding(6).held(mask, false) || mouse_held(kFourthButton);
    // Facing the nearest target works only with the turn lock.
    const data::KEYCFG::device_mask_t face_mask = main.turn_lock_held ? mask : data::KEYCFG::device_mask_t{};
    // Without the lock the trigger still runs, on an empty mask and with no mouse push, so both
    // request flags are overwritten on each pass.
    const data::KEYCFG::test_result_t face =
        battle_binding(6, true).trigger(face_mask, main.turn_lock_held && mouse_pushed(kFourthButton));
    main.face_request[0] = face.fired;
    main.face_request[1] = face.shared;
  } else {
    main.turn_lock_held = true;
    main.face_request[0] = main.face_request[1] = false;
  }
  // Sampled whichever branch ran, because the thumbstick does not affect the diagonal lock.
  main.diagonal_held = battle_binding(5).held(mask, false);
}

void open_log_history(main_t& main, inputter::state_t& state) {
  if (!main.ready) return;
  std::int32_t scroll = 0;
  if (state.fresh) {
    if (const input_info::input_inf_t* input = main.system->input_info.get();
        input != nullptr && input->wheel_notches != main.wheel_mark) {
      // Any distance counts as one step: with the mark at 4 and the counter at 7, scroll becomes
      // -1 and the mark jumps to 7. A pass that is not fresh leaves the mark alone, so the
      // movement is still noticed later.
      scroll = input->wheel_notches > main.wheel_mark ? -1 : 1;
      main.wheel_mark = input->wheel_notches;
    }
    const data::KEYCFG::device_mask_t mask = binding_mask(*main.system);
    if (battle_binding(10).pressed(mask)) --scroll;
    if (battle_binding(11).pressed(mask)) ++scroll;
  }
  // The wheel and a key in opposite directions cancel out here, though the wheel movement is
  // already used up.
  if (scroll == 0) return;
  // With the latch dropped, letting go of a right button pressed before the window opened cannot
  // count as a menu press.
  main.menu_latch = false;
  if (main.view != nullptr) open_modal_from_command(main, state, main.view->open_log_history(scroll, {}).lock());
}

void step_radar_mode(main_t& main, inputter::state_t& state) {
  if (!deciding(main, state)) return;
  const data::KEYCFG::device_mask_t mask = binding_mask(*main.system);
  // The middle button and key 8 together give 0 and change nothing; with key 9 they give 2, which
  // still moves by one mode.
  std::int32_t step = mouse_pushed(kMiddleButton) ? 1 : 0;
  if (battle_binding(8).pressed(mask)) --step;
  if (battle_binding(9).pressed(mask)) ++step;
  if (step == 0 || main.view == nullptr) return;
  // The size is checked before index 5 is read. A short list or a stored 0 stands for mode 2, so
  // the first forward step leads to mode 3.
  const std::int32_t stored = data::ivalues().size() < 6 ? 0 : data::get_signed(kRadarVariable);
  const std::int32_t old_mode = stored == 0 ? 2 : stored;
  const std::int32_t mode = next_radar_mode(old_mode, step);
  data::set_ivalue(kRadarVariable, mode);
  main.view->show_radar(mode);
  // Ending the input and saving follow only when the view no longer reports the old mode.
  if (main.view->radar_mode() == old_mode) return;
  end_command_input(main, state, true);
  save_battle_state(true, true, false);
  // Makes buffer_presses drop one press of a shared key, unless the node stops being busy first.
  main.swallow_repeat = true;
}

void update_diagonal_guide(main_t& main) {
  // Losing any one of the three conditions releases the guide at once.
  if (!(main.command_wait && main.undecided && main.diagonal_held)) {
    main.diagonal_overlay.reset();
    return;
  }
  // An existing guide is not rebuilt, so its rays stay where the player stood when it was made.
  // Without a floor the attempt is repeated on the next pass.
  if (main.diagonal_overlay || !main.system->stratum || !main.system->stratum->structure) return;
  stratum::floor_structure_t& floor = *main.system->stratum->structure;
  auto guide = std::make_shared<diagonal_guide_t>();
  guide->grid = floor.grid_outline();
  if (const std::shared_ptr<unit::unit_t> player = main.system->find_player_unit())
    guide->rays = floor.oblique_rays(unit::current_area(*player));
  main.diagonal_overlay = std::move(guide);
}

bool dispatch_commands(main_t& main, inputter::state_t& state) {
  command_parts_t& parts = command_parts(main);
  // Must come first: the facing step and both overlays below use the flags it sets.
  sample_bindings(main);
  update_hover(main, parts.marker);

  bool issued = false;
  const command_input_t command = read_command(main, state);
  if (command.kind != 0) issued = run_command(main, parts, state, command);
  // The key is read even after a command was issued, but then it is ignored, so one pass does not
  // start two commands.
  const key_press_t command_key = read_command_key(main, state, false);
  if (command_key.pressed && !issued) issued = use_skill_by_id(main, state, command_key.value);

  // A pass that issued a command skips the save, which needs the node to be still waiting.
  if (save_pending() && main.command_wait && !issued) {
    save_battle_state(true, true, false);
    main.system->core::core_t::state->skip_once = true;
    queue_turn_mark_clearing(*main.system);
  }

  if (read_menu_key(main, state, false).pressed) open_battle_menu(main, state);
  if (const key_press_t shortcut = read_shortcut(main, state, false); shortcut.pressed) {
    main.menu_latch = false;
    // Slots run from 1 to 10, while the menu is given 0 to 9.
    open_modal_from_command(main, state, make_camp_menu(io_t::create(), kShortcutMenu, shortcut.value - 1));
  }
  open_log_history(main, state);
  if (deciding(main, state) && inputter::key_pushed(kManualKey)) open_manual(main, state);
  step_radar_mode(main, state);

  // Copied before read_facing gets the node, so the test below uses the value sampled at the start
  // of the pass.
  const bool face_requested = main.face_request[0];
  const facing_input_t facing = read_facing(main, state);
  if (facing.direction != -1) {
    const std::shared_ptr<unit::unit_t> player = main.system->find_player_unit();
    // The held turn key must not act again on its own.
    if ((!player || facing.direction != player->dir) && !face_requested && main.turn_lock_held)
      data::KEYCFG::rearm_binding(battle_binding(6), {true, DIApplication::GetTriggerState() == 0});
    turn_player(main, parts, facing);
  }
  // The marker may turn the player, so it goes before the turn overlay, whose rays are built from
  // the current facing.
  update_marker(main, parts);
  update_diagonal_guide(main);
  update_turn_overlay(main, parts);
  // Opened windows, radar changes and turns do not count as issued commands.
  return issued;
}

void install_command_input() {
  command_hooks_t hooks;
  hooks.buffer_presses = buffer_presses;
  // The lambda selects the overload that takes the node.
  hooks.pick_cell = [](main_t& main, const inputter::state_t& state) { pick_cell(main, state); };
  hooks.dispatch = dispatch_commands;
  hooks.end_of_pass = [](main_t& main, bool hide) { command_parts(main).attack_preview.update(*main.system, hide); };
  // Drops a drag kept from an earlier wait and forces a new hover search, since units may have
  // moved under a pointer that stood still.
  hooks.wait_begins = [](main_t& main) {
    command_parts_t& parts = command_parts(main);
    parts.guide.reset();
    reset_marker_cell(parts);
  };
  hooks.drop_guide = [](main_t& main) { command_parts(main).guide.reset(); };
  install_command_hooks(std::move(hooks));
}

}  // namespace velkor::battle
