// The relocation of a withdrawn boss to its reserved place for one turn, and the warps a
// companion is aimed with: remembered places first, checked against the floor.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/npc/relocation_guard.h"
#include "battle/npc/warp_targets.h"
#include "data/sections/reserves.h"
#include "tests/battle/npc/npc_steps_fixture.h"

namespace relocation_and_warps_test {

using namespace velkor::battle;
using npc_steps_test::kBoss;
using npc_steps_test::kEnemy;
using npc_steps_test::kPlayerSide;

// Drives the boss relocation and the companion warps over one room of 6 columns and 4 rows. Both
// read the shared reserves data, so a test fills that in first and then calls the routine. A
// relocation moves the boss's area at once and hands back a guard whose release puts it back; the
// guard doesn't own the boss. Warps turn a remembered cell number into a point and must give the
// invalid point when the number lies outside the floor.
const std::vector<std::string> kRoom = {"111111", "111111", "111111", "111111"};

class RelocationAndWarpsTest : public npc_steps_test::NpcStepsTest {
 protected:
  // Only kind 3 carries a place; for other kinds x and y are dropped.
  static void Reserve(std::int32_t kind, std::int32_t owner, std::int32_t x, std::int32_t y) {
    auto& records = velkor::data::reserves().records;
    if (kind == 3)
      records.emplace(3, std::make_unique<velkor::data::reserve_t<3>>(owner, 0, 5, x, y));
    else
      records.emplace(kind, std::make_unique<velkor::data::reserve_t<1>>(owner, 0, 5));
  }
};

TEST_F(RelocationAndWarpsTest, ABossStandsAtItsFirstReservedPlaceUntilTheGuardGoes) {
  Floor(kRoom);
  auto boss = Unit({1, 1}, kBoss);
  boss->size = 2;
  // Unit places a single cell, so the size and the area are set by hand and have to agree.
  boss->area = {1, 1, 3, 3};
  auto other = Unit({5, 3}, kEnemy);
  // Decoys surround the right record: this one has another owner, the next is of a kind without a
  // place, and the last is a second place that must lose to 4,2.
  Reserve(3, other->serial, 0, 0);
  Reserve(1, boss->serial, 4, 0);
  Reserve(3, boss->serial, 4, 2);
  Reserve(3, boss->serial, 0, 2);
  {
    npc::relocation_slot_t slot = npc::make_reserved_relocation(*boss);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(boss->area, (grid_rect_t{4, 2, 6, 4}));
    npc::release_relocation(slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(boss->area, (grid_rect_t{1, 1, 3, 3}));
  }
  // Without the boss bit, or without a place of its own, nothing moves.
  EXPECT_EQ(npc::make_reserved_relocation(*other), nullptr);
  auto lone = Unit({3, 0}, kBoss);
  EXPECT_EQ(npc::make_reserved_relocation(*lone), nullptr);
  EXPECT_EQ(lone->area, (grid_rect_t{3, 0, 4, 1}));
}

TEST_F(RelocationAndWarpsTest, AGuardWhoseBossHasGoneTouchesNothing) {
  Floor(kRoom);
  auto boss = Unit({1, 1}, kBoss);
  Reserve(3, boss->serial, 4, 2);
  npc::relocation_slot_t slot = npc::make_reserved_relocation(*boss);
  ASSERT_NE(slot, nullptr);
  // The system and the local pointer both hold the boss, and both must let go before the guard's
  // weak pointer expires.
  system_->units.erase(boss->serial);
  boss.reset();
  EXPECT_TRUE(slot->unit.expired());
  npc::release_relocation(slot);
  EXPECT_EQ(slot, nullptr);
}

TEST_F(RelocationAndWarpsTest, AWarpAimsAtTheRememberedCellOrWhereTheTargetStands) {
  Floor(kRoom);  // 6 x 4: 24 cells
  auto mover = Unit({0, 0}, 0x0002);
  mover->dir = 3;
  auto leader = Unit({2, 1}, kPlayerSide);
  leader->dir = 6;
  velkor::data::reserves_t& memory = velkor::data::reserves();
  struct case_t {
    bool remembered;
    std::int32_t cell;
    grid_point_t point;
    std::int32_t facing;
  } cases[] = {
      {false, 0, {2, 1}, 6},
      {true, 13, {1, 2}, 5},
      {true, 24, kInvalidPoint, 5},  // at the cell count: no wrapped position
      {true, -7, kInvalidPoint, 5},
  };
  for (const case_t& c : cases) {
    memory.pair_map.clear();
    if (c.remembered) memory.pair_map[leader->info->id] = {c.cell, 5};
    logic::warpable_t warp;
    npc::aim_warp_at_unit(warp, *mover, *leader);
    EXPECT_EQ(warp.to.point, c.point) << c.cell;
    EXPECT_EQ(warp.to.facing, c.facing);
    EXPECT_EQ(warp.from.point, (grid_point_t{0, 0}));
    EXPECT_EQ(warp.from.facing, 3);
    EXPECT_EQ(warp.followed.lock(), leader);
    EXPECT_EQ(warp.mover.lock(), mover);
  }

  // Here the cell comes from second_value and the facing from third_value, not from the map: 23 is
  // 3 * 6 + 5, the last cell.
  memory.second_value = 23;
  memory.third_value = 2;
  logic::warpable_t warp;
  npc::aim_warp_at_remembered_cell(warp, *mover, *leader);
  EXPECT_EQ(warp.to.point, (grid_point_t{5, 3}));
  EXPECT_EQ(warp.to.facing, 2);
  memory.second_value = 100;
  // The warp still holds 5,3 from the call before, so a refused cell must overwrite the point and
  // not just leave it.
  npc::aim_warp_at_remembered_cell(warp, *mover, *leader);
  EXPECT_EQ(warp.to.point, kInvalidPoint);
}

}  // namespace relocation_and_warps_test
