/*
 * Answers simple questions about the running battle: where the player stands, the size of the
 * floor, its enemies, weather and dead time. Each query accepts a null system and then gives a
 * neutral answer, such as 0, false, -1 or kInvalidCoordinate, so callers need no check of their
 * own.
 */
#include "battle/core/battle_queries.h"

#include <cmath>
#include <memory>

#include "battle/core/system.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle_records/grid_point.h"

namespace velkor::battle {

namespace {

std::int32_t script_coordinate(std::int32_t grid) {
  // Script coordinates lie 2 below grid ones: 7 becomes 5. The invalid mark passes through
  // unshifted so that it can still be recognised, and the unsigned subtraction wraps instead of
  // overflowing.
  return grid == kInvalidCoordinate ? grid : static_cast<std::int32_t>(static_cast<std::uint32_t>(grid) - 2u);
}

bool is_enemy(const unit::unit_t* unit) { return dynamic_cast<const unit::enemy_unit_t*>(unit) != nullptr; }

// Null without a system or stratum, and also when the stratum has no structure.
const stratum::floor_structure_t* floor_of(const system_t* system) {
  if (system == nullptr || !system->stratum) return nullptr;
  return system->stratum->structure.get();
}

}  // namespace

std::int32_t player_script_x(system_t* system) {
  const auto player = system != nullptr ? system->get_player() : nullptr;
  return player ? script_coordinate(player->area.x0) : kInvalidCoordinate;
}

std::int32_t player_script_z(system_t* system) {
  const auto player = system != nullptr ? system->get_player() : nullptr;
  return player ? script_coordinate(player->area.z0) : kInvalidCoordinate;
}

std::int32_t player_direction(system_t* system) {
  const auto player = system != nullptr ? system->get_player() : nullptr;
  return player ? player->dir : -1;
}

std::int32_t room_size_x(const system_t* system) {
  const stratum::floor_structure_t* floor = floor_of(system);
  return floor != nullptr ? static_cast<std::int32_t>(floor->width) : 0;
}

std::int32_t room_size_z(const system_t* system) {
  const stratum::floor_structure_t* floor = floor_of(system);
  return floor != nullptr ? static_cast<std::int32_t>(floor->height) : 0;
}

// Counts dead enemies too while they are still in the unit map; enemy_stays is the query that
// looks at HP.
std::int32_t count_enemies(const system_t* system) {
  if (system == nullptr) return 0;
  std::int32_t count = 0;
  for (const auto& [serial, unit] : system->units)
    if (is_enemy(unit.get())) ++count;
  return count;
}

bool enemy_stays(const system_t* system) {
  if (system == nullptr) return false;
  // Before turn 2 the answer is true even with no enemy on the floor.
  if (system->turn.turn_count < 2) return true;
  for (const auto& [serial, unit] : system->units)
    if (is_enemy(unit.get()) && unit->get_raw_hp() >= 1.0) return true;
  return false;
}

bool is_world_stopped(const system_t* system) { return system != nullptr && system->conditions.stw != nullptr; }

bool is_hunger_accelerated(const system_t* system) { return system != nullptr && (system->weather[1] & 0x4) != 0; }

bool is_snow_floor(const system_t* system) { return system != nullptr && system->weather[0] == 2; }

bool is_rain_floor(const system_t* system) { return system != nullptr && system->weather[0] == 1; }

double dead_time_of(const system_t* system) {
  // A NaN or infinite time reads as 0.0.
  return system != nullptr && std::isfinite(system->dead_time) ? system->dead_time : 0.0;
}

}  // namespace velkor::battle
