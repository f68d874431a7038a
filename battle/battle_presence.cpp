#include "battle/battle_presence.h"

namespace velkor::battle {

namespace {
bool forced_running = false;
}  // namespace

// No battle system exists yet in this build, so a save never carries a battle state.
bool is_battle_running() { return forced_running; }

void force_battle_running(bool running) { forced_running = running; }

bool write_battle_state(tree_object_writer_t&) { return false; }

}  // namespace velkor::battle
