#pragma once
// The battle state in a save: the floor's description object and the restore of the pending
// saved battle that a loaded game left behind.
#include <optional>

#include "battle/core/system.h"

class packed_node_t;
namespace velkor {
class tree_writer_t;
}

namespace velkor::battle {

// "type", "ver", "name", then "rank" (hand-made) or "x" and "z" (generated).
void write_stratum_desc(tree_writer_t& document, const stratum_desc_t& desc);
// Absent or mistyped fields read as 0 (the name as empty).
stratum_desc_t read_stratum_desc(const packed_node_t& object);
// Whether a read description may build a floor: a known type, a size the floor generator takes
// and a name that names no other place.
bool stratum_desc_is_buildable(const stratum_desc_t& desc);

// A loaded game left a battle to resume.
bool has_pending_battle();
// Makes a fresh battle and rebuilds it from the pending saved battle, which is consumed in every
// case; false (no battle, the script ints and the game mode as they were) when there is none, it
// is damaged, it is not a battle state object or it is a battle that cannot run.
bool restore_pending_battle();

}  // namespace velkor::battle
