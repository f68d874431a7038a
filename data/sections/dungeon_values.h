#pragma once
// Where the battle keeps its values in the dungeon state: one accessor per value over the
// state's members, so that the stored layout never changes.
#include <cstdint>

#include "data/sections/dungeon_state.h"

namespace velkor::data {

// Added to the player's TP maximum.
inline int32_t& tp_bonus(dungeon_state_t& state) { return state.counter_e; }
// Added to the player's first passive status bonus.
inline double& hp_bonus(dungeon_state_t& state) { return state.real_value; }
// The floor's flag byte (bit 0: the map is revealed), in the low byte of the word.
inline uint32_t& floor_flag_word(dungeon_state_t& state) { return state.counter_b; }

}  // namespace velkor::data
