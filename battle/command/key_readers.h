#pragma once
// The menu key, the ten shortcuts and the three command keys. In live mode a reader tests the
// bindings and the node buffers what it reports with the clock time; in replay mode, during the
// command wait, it hands back the buffered press when it is recent enough.
#include <cstdint>

#include "battle/main/main.h"
#include "data/keys/key_config.h"

namespace velkor::battle {

// A buffered press counts this long after it was made (that long exactly still counts).
inline constexpr double kReplayWindow = 0.3;

struct key_press_t {
  bool pressed = false;
  // The shortcut slot 1-10 or the command id; 0 for none.
  std::int32_t value = 0;
  // The binding's key is shared with another command (the binding test's second result).
  bool shared = false;
};

// The slot's press when it is at most kReplayWindow old; the slot is emptied either way.
key_press_t replay_press(main_t::buffered_t& slot, double now);
// The bindings by the key configuration's numbers: 1-6 and 7-14, 100-109; `second_six` picks
// the second record of 6 (face the nearest target) over the first (the turn lock).
data::KEYCFG::overlapable_t& battle_binding(int number, bool second_six = false);

key_press_t read_menu_key(main_t& main, const inputter::state_t& state, bool live);
key_press_t read_shortcut(main_t& main, const inputter::state_t& state, bool live);
key_press_t read_command_key(main_t& main, const inputter::state_t& state, bool live);

// The live presses of a pass in which nothing holds the screen: confirm, the click on a cell,
// then the menu key, a shortcut and a command key.
void buffer_presses(main_t& main, const inputter::state_t& state);

}  // namespace velkor::battle
