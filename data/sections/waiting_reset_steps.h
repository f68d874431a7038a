#pragma once
// The game-data reset's steps on objects that other subsystems own. Each of those this build
// does not have yet does nothing until its subsystem fills it.

namespace velkor::data::waiting_reset {

void release_camp_and_battle_processes();
// The battle library installs how its process lets go of the "Battle" process (null: nothing).
void install_battle_process_release(void (*release)());
void hide_operation_guide();
void clear_operation_guide_queue();
// The battle library installs how its cached party bonus list is dropped (null: nothing).
void install_party_scale_drop(void (*drop)());
void drop_party_scale();
void release_battle_parameters();
void reset_floor_parameter_cache();
void drop_range_table();
void clear_damage_and_motion_maps();
// Not a reset step: the battle turn logic's map of 64-bit keys that a new dungeon empties.
void clear_turn_logic_map();

}  // namespace velkor::data::waiting_reset
