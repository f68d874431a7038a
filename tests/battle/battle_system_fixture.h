#pragma once
// A battle system made as the "Battle" game mode on the scene's fakes and the small game
// tables of a test, destroyed with the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "tests/battle/floor_map_fixture.h"
#include "tests/data/game_tables_fixture.h"
#include "tests/scene/scene_fakes.h"

namespace battle_test {

class BattleSystemTest : public game_tables::GameTablesTest {
 protected:
  void TearDown() override;

  // Starts the "Battle" process with a new system; the script ints are set before.
  velkor::battle::system_t& StartBattle(bool refresh_player = true, bool mp_gained = false);
  void EndBattle();
  // Builds the floor of the running system from a drawn map.
  void LoadFloor(const std::vector<std::string>& rows);
  void SetInts(const std::vector<std::pair<std::uint32_t, std::int32_t>>& values);
  // A "btLevel" table of seven levels whose experience thresholds rise from 0 to 1500.
  void WriteLevelTable();

  scene_test::ScopedFakes fakes_;
  GridSizeGuard grid_;
};

}  // namespace battle_test
