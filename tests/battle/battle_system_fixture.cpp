/*
 * Starts and ends the battle process for a test and fills in the floor, script ints and level
 * table it needs. StartBattle has to come before LoadFloor, which builds the floor from the
 * running system's seeds, draws and advancers.
 */
#include "tests/battle/battle_system_fixture.h"

#include "data/sections/game_variables.h"

namespace battle_test {

void BattleSystemTest::TearDown() {
  // The battle ends before the base class tears down, so the system never outlives the game tables
  // fixture.
  EndBattle();
  game_tables::GameTablesTest::TearDown();
}

velkor::battle::system_t& BattleSystemTest::StartBattle(bool refresh_player, bool mp_gained) {
  auto& process = velkor::battle::battle_process();
  process.start([&] { return velkor::battle::make_system(refresh_player, mp_gained); });
  return *velkor::battle::current_system();
}

void BattleSystemTest::EndBattle() { velkor::battle::battle_process().release_body(); }

void BattleSystemTest::LoadFloor(const std::vector<std::string>& rows) {
  velkor::battle::system_t& system = *velkor::battle::current_system();
  // The callback holds rows by reference, so it must not be called after LoadFloor returns.
  system.stratum->structure = std::make_unique<velkor::stratum::floor_structure_t>(
      system.seeds, *system.draws, *system.advancers, [&rows](ROGUE::CRogueMap& map) { DrawMap(map, rows); });
}

void BattleSystemTest::SetInts(const std::vector<std::pair<std::uint32_t, std::int32_t>>& values) {
  for (const auto& [index, value] : values) velkor::data::set_ivalue(index, value);
}

void BattleSystemTest::WriteLevelTable() {
  std::vector<velkor::info::levelinf_t> levels;
  for (std::int32_t threshold : {0, 0, 100, 300, 600, 1000, 1500}) {
    auto record = game_tables::Zeroed<velkor::info::levelinf_t>();
    record.experience = threshold;
    levels.push_back(record);
  }
  Write<velkor::info::levelinf_t>("btLevel", levels);
}

}  // namespace battle_test
