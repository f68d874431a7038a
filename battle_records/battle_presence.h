#pragma once
// Whether a battle system with its main battle object exists, and its state writer; the save
// writer writes the battle state only from a live battle. The live battle system installs its
// record here and removes it when it is destroyed, so the game data never includes it.
#include <array>
#include <functional>

#include "vlib/random/xorshift.h"

namespace velkor {
class tree_object_writer_t;
}

namespace velkor::battle {

// What the live battle system answers to the game data.
struct battle_presence_t {
  // The four acquisition generators ("racqs") of the running battle.
  std::array<Xorshift::xorshift_t<64>, 4>* acquisition_generators = nullptr;
  // Writes the battle state into the game data's "battle" document.
  std::function<bool(tree_object_writer_t&)> save_data;
};

// Installed by the battle system while it lives; null removes it.
void install_battle_presence(const battle_presence_t* presence);
// The live battle's record, null while none lives.
const battle_presence_t* battle_presence();

bool is_battle_running();
// Makes is_battle_running answer true (tests of the in-battle rules).
void force_battle_running(bool running);

// Fills a fresh root object with the battle state; false when there is nothing to write.
bool write_battle_state(tree_object_writer_t& document);

}  // namespace velkor::battle
