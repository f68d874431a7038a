#pragma once
// The small generated cave floor that the replay and restore tests set a battle up on: its
// column header of two enemy races, the floor record and the game variables that start a battle.
#include <cstdint>
#include <set>
#include <vector>

#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "tests/battle/test_unit.h"
#include "tests/data/game_tables_fixture.h"

namespace battle_test {

// Race ids that the floor's column header holds as floats exactly.
inline constexpr std::int32_t kCaveRat = 0x21000140;
inline constexpr std::int32_t kCaveBat = 0x21000180;
inline constexpr std::int32_t kCaveFloorKey = 7;

// A unit of kind 1 with its maximum HP.
inline velkor::info::unitinf_t Character(std::int32_t id, float max_hp) {
  auto record = UnitInfo(id, 1, max_hp);
  record.kind = 1;
  return record;
}

// The column header and the floor: the generated floor of the default room parameters, rats
// twice as likely as bats.
inline std::vector<velkor::info::floorinf_t> CaveFloorRecords() {
  auto header = game_tables::Zeroed<velkor::info::floorinf_t>();
  header.id = static_cast<std::int32_t>(0x80000000u);
  header.weights[0] = static_cast<float>(kCaveRat);
  header.weights[1] = static_cast<float>(kCaveBat);
  auto floor = game_tables::Zeroed<velkor::info::floorinf_t>();
  floor.id = kCaveFloorKey;
  floor.level = 3;
  floor.floor_id = 0x25000001;
  floor.floor_no = 1;
  floor.raw_number = 1000;
  floor.weights[0] = 2.0f;
  floor.weights[1] = 1.0f;
  return {header, floor};
}

// The seed words, the player, the floor and the difficulty a battle on the cave starts from.
inline void UseCaveVariables(const std::uint32_t (&seeds)[4], std::int32_t player,
                             const std::set<std::int32_t>& valets) {
  for (std::uint32_t i = 0; i < 4; ++i) velkor::data::set_ivalue(8 + i, static_cast<std::int32_t>(seeds[i]));
  velkor::data::set_ivalue(0, player);
  velkor::data::set_ivalue(6, 1);
  velkor::data::set_ivalue(7, kCaveFloorKey);
  velkor::data::set_ivalue(18, 3);
  velkor::data::entered_players_section().modify() = {player};
  velkor::data::active_valets_section().modify() = valets;
}

}  // namespace battle_test
