#pragma once
// The battle options the game-options list edits: their in-memory variables
// belong to the shell above the camp, which installs the links; their stored
// values live in the settings file under "main". A value still at its default
// is not written while nothing is stored for it.
#include <functional>

namespace velkor::camp {

struct option_links_t {
  // The shell's variable for a setting name, or null for a name it does not
  // know.
  std::function<int*(const char* name)> variable;
  // Whether a game pad is usable: the key configuration then asks for the
  // device first.
  std::function<bool()> pad_usable;
};

void set_option_links(option_links_t links);
const option_links_t& option_links();

// The current value of a setting, or `fallback` when the shell has no variable
// for it.
int option_value(const char* name, int fallback);

// Flips a 0/1 setting and writes it unless it is back at its default with
// nothing stored; false when the write failed (logged; the new value stays in
// memory).
bool toggle_setting(const char* name, int default_value);

// Sets the item lists' organize mode (0-3); mode 2, the default, is written
// only once a value is stored. False when the write failed.
bool choose_sort_mode(int mode);

}  // namespace velkor::camp
