#pragma once
// The sample battle's first floor started as its battle script starts it, on the sample's tables
// (the program folder holds the extracted sample archive): the battle process with a new system,
// the floor, its stratum and the sample's player.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>

#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle/unit/valet.h"
#include "data/script_bodies/battle_status_bodies.h"
#include "data/script_bodies/companion_script_bodies.h"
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

// The same with the companions of `races` joined and made active first, as the battle script
// adds them; they appear beside the player.
inline velkor::battle::system_t* StartSampleFirstFloorWithCompanions(std::int32_t player,
                                                                     std::initializer_list<std::int32_t> races) {
  for (const std::int32_t race : races) {
    velkor::data::BTL_AddValet(race);
    if (!velkor::data::BTL_SetValetActive(race, true)) {
      ADD_FAILURE() << "companion " << race << " cannot be made active";
      return nullptr;
    }
  }
  return StartSampleFirstFloor(player);
}

// The companions on the floor by race.
inline std::map<std::int32_t, std::shared_ptr<velkor::battle::unit::valet_unit_t>> CompanionsByRace(
    velkor::battle::system_t& system) {
  namespace unit = velkor::battle::unit;
  std::map<std::int32_t, std::shared_ptr<unit::valet_unit_t>> companions;
  for (auto companion = system.first_companion(true); companion;
       companion = system.next_companion(dynamic_cast<unit::valet_unit_t&>(*companion), true))
    if (companion->info != nullptr)
      companions[companion->info->id] = std::dynamic_pointer_cast<unit::valet_unit_t>(companion);
  return companions;
}

}  // namespace battle_test
