#pragma once
// The effect test's action choice, kept for the whole program as the game keeps it: the pending
// action (0 none, 1 to 10), whether it loops, and the switch the typed code flips.
#include <cstdint>

namespace brannit {

struct eff_test_actions_t {
  int pending = 0;
  uint8_t loop = 0;
  uint8_t test_switch = 0;
};

eff_test_actions_t& EffTestActions();

// The action's animation name for a sprite or a model character; null when it has none.
const char* EffTestActionName(int action, bool sprite);

}  // namespace brannit
