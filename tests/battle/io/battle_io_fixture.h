#pragma once
// A running battle with its top node, a player unit of the game data's own kind, an empty bag
// and a turn logic that only counts the turns it is handed.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/io/battle_io.h"
#include "battle/logic/context/use_context.h"
#include "battle/main/turn_logic.h"
#include "battle/unit/player.h"
#include "data/items/item_list.h"
#include "tests/battle/main/main_fixture.h"

namespace battle_test {

class BattleIoFixture : public MainNodeTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<velkor::battle::unit::player_unit_t> AddRealPlayer(velkor::battle::grid_point_t cell = {1,
                                                                                                          1});
  std::shared_ptr<velkor::battle::io_t> Io();
  velkor::data::item_t MakeItem(std::int32_t id, std::int32_t count = 1);
  std::shared_ptr<velkor::battle::unit::litem_t> Lay(const velkor::data::item_t& item,
                                                     velkor::battle::grid_point_t at);
  // The items lying in the floor's first 8 x 4 cells.
  std::vector<velkor::data::item_t> FloorItems();

  // The uses handed to the turn logic, run to their completion.
  std::int32_t turns_ = 0;
  std::vector<std::int32_t> used_skills_;
};

}  // namespace battle_test
