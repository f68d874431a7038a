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

// Draws whether a normal floor turns into kind 1.
inline xorshift32_t& floor_kind_generator(dungeon_state_t& state) { return state.generator1; }
// Draws whether a floor event happens.
inline xorshift32_t& floor_event_generator(dungeon_state_t& state) { return state.generator2; }
// The key of the floor that last turned into kind 1.
inline int32_t& kind1_floor_key(dungeon_state_t& state) { return state.counter_g; }
// The player's steps in the current battle, from 0 at each new battle.
inline int32_t& step_counter(dungeon_state_t& state) { return state.counter_c; }
// The two per-floor fields, cleared by every floor change.
inline bool& per_floor_flag(dungeon_state_t& state) { return state.flag_d; }
inline int32_t& per_floor_value(dungeon_state_t& state) { return state.counter_f; }

}  // namespace velkor::data
