#include "battle/battle_presence.h"

namespace velkor::battle {

// No battle system exists yet in this build, so a save never carries a battle state.
bool is_battle_running() { return false; }

bool write_battle_state(tree_object_writer_t&) { return false; }

}  // namespace velkor::battle
