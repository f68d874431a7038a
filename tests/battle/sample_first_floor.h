#pragma once
// The sample battle's first floor started as its battle script starts it, on the sample's tables
// (the program folder holds the extracted sample archive): the battle process with a new system,
// the floor, its stratum and the sample's player.
#include <gtest/gtest.h>

#include <cstdint>

#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"

namespace battle_test {

// Null, with the failing step reported, when the floor cannot be set up.
inline velkor::battle::system_t* StartSampleFirstFloor(std::int32_t player) {
  namespace battle = velkor::battle;
  velkor::data::entered_players_section().modify() = {player};
  velkor::data::set_ivalue(0, player);
  battle::battle_process().start([] { return battle::make_system(true, false); });
  battle::system_t& system = *battle::current_system();
  if (battle::init_floor(1001, 0, 0, false) != 0x25000001) {
    ADD_FAILURE() << "the sample's first floor is not 0x25000001";
    return nullptr;
  }
  if (!system.load_stratum(false) || !system.set_player(player, battle::kInvalidPoint, 2, true).ok) {
    ADD_FAILURE() << "the sample's first floor or its player cannot be set up";
    return nullptr;
  }
  return &system;
}

}  // namespace battle_test
