#pragma once
// Whether a battle system with its main battle object exists, and its state writer; the save
// writer writes the battle state only from a live battle.

namespace velkor {
class tree_object_writer_t;
}

namespace velkor::battle {

bool is_battle_running();
// Makes is_battle_running answer true (tests of the in-battle rules).
void force_battle_running(bool running);

// Fills a fresh root object with the battle state; false when there is nothing to write.
bool write_battle_state(tree_object_writer_t& document);

}  // namespace velkor::battle
