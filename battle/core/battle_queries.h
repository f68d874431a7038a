#pragma once
// What scripts ask of the running battle: where the player stands (in script coordinates, two
// cells short of the grid's), the floor grid's size and weather, the enemies on the floor, the
// time left and whether time stands still. Each gives its neutral answer without a battle.
#include <cstdint>

namespace velkor::battle {

class system_t;

// The player's corner cell minus 2; 0x80000000 without a battle or a player unit.
std::int32_t player_script_x(system_t* system);
std::int32_t player_script_z(system_t* system);
// 0 to 7; -1 without a battle or a player unit.
std::int32_t player_direction(system_t* system);

std::int32_t room_size_x(const system_t* system);
std::int32_t room_size_z(const system_t* system);

// Units of the enemy side in the unit map, alive or not.
std::int32_t count_enemies(const system_t* system);
// During the first turn always; from the second whether an enemy still has 1 HP or more.
bool enemy_stays(const system_t* system);
bool is_world_stopped(const system_t* system);

// The current floor's weather; each false without a battle.
bool is_hunger_accelerated(const system_t* system);
bool is_snow_floor(const system_t* system);
bool is_rain_floor(const system_t* system);
// The time the battle has left; 0 while no limit is set or without a battle.
double dead_time_of(const system_t* system);

}  // namespace velkor::battle
