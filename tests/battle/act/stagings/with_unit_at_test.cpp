/*
 * Checks that with_unit_at runs its callback on a unit moved to the placement and puts the unit
 * back afterwards, and that set_battle_result writes its two script variables. Each staging test
 * gets a new unit_ from the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "battle/act/battle_result.h"
#include "battle/act/stagings/with_unit_at.h"
#include "lua/script_variables.h"
#include "tests/battle/test_unit.h"

namespace {

using velkor::battle::grid_rect_t;
using velkor::battle::act::unit_placement_t;
using velkor::battle::act::with_unit_at;

class ActHelpersWithUnitAt : public ::testing::Test {
 protected:
  velkor::info::unitinf_t info_ = battle_test::UnitInfo(0x21000001, 2);
  std::int32_t counter_ = 0x20000000;
  std::shared_ptr<battle_test::TestUnit> unit_ = battle_test::MakeUnit(nullptr, info_, {1, 1}, counter_);
};

TEST_F(ActHelpersWithUnitAt, StagesAtThePlacementAndRestoresEvenWhenTheStagingThrows) {
  unit_->size = 2;
  unit_->area = {1, 1, 3, 3};
  unit_->dir = 4;
  // No EXPECT_THROW wraps the call below, so in the second pass an exception leaving with_unit_at
  // would itself fail the test.
  for (const bool throws : {false, true}) {
    grid_rect_t staged{};
    std::int32_t staged_dir = -1;
    with_unit_at(unit_placement_t{unit_, {7, 5}, 2}, [&](velkor::battle::unit::unit_t& unit) {
      staged = unit.area;
      staged_dir = unit.dir;
      if (throws) throw std::runtime_error("staging failed");
    });
    // The far corner is the cell plus the size: 7 + 2 = 9 and 5 + 2 = 7.
    EXPECT_EQ(staged, (grid_rect_t{7, 5, 9, 7})) << throws;
    EXPECT_EQ(staged_dir, 2);
    EXPECT_EQ(unit_->area, (grid_rect_t{1, 1, 3, 3})) << throws;
    EXPECT_EQ(unit_->dir, 4);
  }
}

TEST_F(ActHelpersWithUnitAt, AUnitThatIsGoneRunsNothing) {
  unit_placement_t placement{unit_, {7, 5}, 2};
  // The placement must not keep the unit alive, or the callback would still run after this reset.
  unit_.reset();
  bool ran = false;
  with_unit_at(placement, [&](velkor::battle::unit::unit_t&) { ran = true; });
  EXPECT_FALSE(ran);
}

TEST(ActHelpersBattleResult, SetsTheParamAndTheResultAsOneOrZero) {
  velkor::battle::act::set_battle_result(0x21000007, true);
  EXPECT_EQ(GetScriptVar("BtlParam"), 0x21000007);
  EXPECT_EQ(GetScriptVar("BtlResult"), 1);
  velkor::battle::act::set_battle_result(-3, false);
  EXPECT_EQ(GetScriptVar("BtlParam"), -3);
  EXPECT_EQ(GetScriptVar("BtlResult"), 0);
}

}  // namespace
