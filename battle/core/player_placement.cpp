// The player unit of a battle: finding it, placing it and bringing its party onto the floor.
#include "battle/core/system.h"
#include "battle/unit/player.h"

namespace velkor::battle {

std::shared_ptr<unit::player_unit_t> system_t::get_player() {
  if (const std::shared_ptr<unit::unit_t> cached = player_cache.lock())
    return std::dynamic_pointer_cast<unit::player_unit_t>(cached);
  std::shared_ptr<unit::player_unit_t> found;
  for (const auto& [serial, unit] : units) {
    if (!unit || (unit->type & 1) == 0) continue;
    found = std::dynamic_pointer_cast<unit::player_unit_t>(unit);
    break;
  }
  player_cache = found;
  return found;
}

std::int32_t system_t::get_player_serial() {
  const std::shared_ptr<unit::player_unit_t> player = get_player();
  return player ? player->serial : 0;
}

}  // namespace velkor::battle
