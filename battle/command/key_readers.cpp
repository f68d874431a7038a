/*
 * Collects key and mouse presses as they happen and hands them out later, when the node is ready
 * to act on them. buffer_presses runs the readers in live mode and stores each hit with its time
 * in a slot of main_t. During the command wait the same readers, called in replay mode, take the
 * press back through replay_press, which empties the slot. A press made slightly too early
 * therefore still counts, but only once.
 */
#include "battle/command/key_readers.h"

#include "battle/command/command_state.h"
#include "battle/core/system.h"
#include "battle/main/device_input.h"
#include "battle/stratum/grid.h"
#include "device/input/input_bindings.h"

namespace velkor::battle {

namespace {

constexpr std::uint32_t kEscapeKey = 0x1B;
constexpr std::int32_t kFirstCommandKey = 12;
// Bindings 12 to 14 give the ids 0x10000050 to 0x10000052 in the same order.
constexpr std::int32_t kFirstCommandId = 0x10000050;
constexpr int kShortcutCount = 10;
// Pad buttons A, B, X, Y and the two shoulders; both shoulders give the fifth slot of a trigger.
constexpr std::uint32_t kShortcutPadButtons = 6;

bool replaying(const main_t& main, const inputter::state_t& state) {
  return main.command_wait && main.undecided && state.fresh;
}

// A newer press replaces one still waiting in the slot, together with its time.
void store(main_t::buffered_t& slot, const key_press_t& press, double now) {
  slot.time = now;
  slot.pressed = press.pressed;
  slot.value = press.value;
  slot.second = press.shared;
}

}  // namespace

key_press_t replay_press(main_t::buffered_t& slot, double now) {
  key_press_t press;
  // A press stored at 10.0 is returned at 10.2 but dropped at 10.4.
  if (now - slot.time <= kReplayWindow) press = {slot.pressed, slot.value, slot.second};
  // Clearing `pressed` is what prevents a second replay; the old time may stay.
  slot.pressed = false;
  slot.value = 0;
  slot.second = false;
  return press;
}

data::KEYCFG::overlapable_t& battle_binding(int number, bool second_six) {
  data::KEYCFG& keys = data::KEYCFG::instance();
  // Number 6 exists in both records, so the flag decides which is meant; numbers above 6 come from
  // the secondary one.
  data::KEYCFG::overlapable_t* binding = number <= 6 && !(number == 6 && second_six) ? keys.primary(number)
                                                                                     : keys.secondary(number);
  // Static because a reference to it is returned. All unbound numbers share this one object.
  static data::KEYCFG::overlapable_t unbound;
  return binding != nullptr ? *binding : unbound;
}

key_press_t read_menu_key(main_t& main, const inputter::state_t& state, bool live) {
  // Remembered before the latch is cleared, since the code below must know whether this pass began
  // with the button down.
  const bool was_latched = main.menu_latch;
  bool released = false;
  if (main.menu_latch && !mouse_held(kRightButton)) {
    main.menu_latch = false;
    released = true;
  }
  if (!live) return replaying(main, state) ? replay_press(main.buffered_key_b, main_clock()) : key_press_t{};

  bool force = false;
  // The mouse opens the menu on release: the push only sets the latch, and a later pass that sees
  // the button up fires. If the pointer is not usable at that moment, the latch is gone and
  // nothing fires.
  if (main.pick->usable) {
    if (was_latched) {
      if (released) force = MouseButtonReleased(kRightButton);
    } else if (mouse_pushed(kRightButton)) {
      main.menu_latch = true;
    }
  }
  // Escape goes through the same trigger as the mouse, as a forced press of binding 7.
  if (!force) force = inputter::key_pushed(kEscapeKey);
  const data::KEYCFG::test_result_t result = battle_binding(7).trigger(binding_mask(*main.system), force);
  if (!result.fired) return {};
  // The turn lock swallows the menu key.
  return {!main.turn_lock_held, 0, result.shared};
}

key_press_t read_shortcut(main_t& main, const inputter::state_t& state, bool live) {
  if (!live) return replaying(main, state) ? replay_press(main.buffered_shortcut, main_clock()) : key_press_t{};

  key_press_t found;
  // The loop goes on after a hit because each binding needs its update on every live pass; the
  // lowest slot wins.
  for (int index = 0; index < kShortcutCount; ++index) {
    data::KEYCFG::overlapable_t& binding = battle_binding(100 + index);
    const data::KEYCFG::test_result_t result = binding.test(kBindingKeyboard, true);
    binding.update(kBindingKeyboard, true, result.fired);
    if (result.fired && !found.pressed) found = {true, index + 1, result.shared};
  }
  if (found.pressed) return found;

  const int triggers = DIApplication::GetTriggerState();
  // Exactly one of these two states selects a group of five slots; in any other state the pad
  // buttons give no shortcut.
  if (triggers != 1 && triggers != 2) return {};
  const std::int32_t first_slot = triggers == 1 ? 1 : 6;
  for (std::uint32_t button = 0; button < kShortcutPadButtons; ++button) {
    // With state 2, button 3 gives slot 6 + 3 = 9, and buttons 4 and 5 both give slot 10.
    if (PadButtonPushed(button)) return {true, first_slot + static_cast<std::int32_t>(button < 4 ? button : 4), false};
  }
  return {};
}

key_press_t read_command_key(main_t& main, const inputter::state_t& state, bool live) {
  if (!live) return replaying(main, state) ? replay_press(main.buffered_command, main_clock()) : key_press_t{};
  for (std::int32_t offset = 0; offset < 3; ++offset) {
    const data::KEYCFG::test_result_t result =
        battle_binding(kFirstCommandKey + offset).trigger(binding_mask(*main.system), false);
    // The first key that fires ends the search, so later command keys are not tested in that pass.
    if (result.fired) return {true, kFirstCommandId + offset, result.shared};
  }
  return {};
}

void buffer_presses(main_t& main, const inputter::state_t& state) {
  const double now = main_clock();
  // Once the node is no longer busy there is no repeat left to swallow, so the next shared press
  // is accepted.
  if (main.swallow_repeat && !main.is_busy()) main.swallow_repeat = false;

  // The core may run a second pass on the same poll: its press is the one already buffered.
  std::int32_t& confirm_poll = command_parts(main).confirm_poll;
  if (battle_binding(2).pressed(binding_mask(*main.system)) && confirm_poll != input_poll_serial()) {
    confirm_poll = input_poll_serial();
    store(main.buffered_key_a, {true, 0, false}, now);
    main.input_buffered = true;
  }

  const pick_t& pick = *main.pick;
  // After command 3 a button that is merely held keeps buffering the cell under the pointer;
  // otherwise a new push is needed.
  if (pick.usable && mouse_held(kLeftButton) && (main.last_command == 3 || mouse_pushed(kLeftButton))) {
    const stratum::grid_no cell = to_grid_no({pick.cell_x, pick.cell_z});
    // A click beyond the grid is not stored, so the slot keeps what it had.
    if (cell != stratum::outside_grid) {
      store(main.buffered_click, {true, static_cast<std::int32_t>(cell), false}, now);
      main.input_buffered = true;
    }
  }

  // Each reader is paired with the slot it replays from; a mismatch would hand a press to the
  // wrong command.
  const struct {
    key_press_t (*read)(main_t&, const inputter::state_t&, bool);
    main_t::buffered_t* slot;
  } readers[] = {{read_menu_key, &main.buffered_key_b},
                 {read_shortcut, &main.buffered_shortcut},
                 {read_command_key, &main.buffered_command}};
  for (const auto& reader : readers) {
    const key_press_t press = reader.read(main, state, true);
    // A reader without a press leaves its slot alone, so an earlier press can still be replayed
    // within its time.
    if (!press.pressed) continue;
    // A repeated press right after a command or a window left the wait is dropped once.
    if (press.shared && main.swallow_repeat) {
      // Only one press is lost: a shared press from a later reader in this same loop is already
      // stored.
      main.swallow_repeat = false;
      continue;
    }
    store(*reader.slot, press, now);
    main.input_buffered = true;
  }
}

}  // namespace velkor::battle
