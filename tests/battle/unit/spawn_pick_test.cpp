/*
 * Checks how get_npc_spawn_passive turns passive-84 ranges into one unit id. Ids that exist in
 * btUnit are lined up range by range, repeats included, and one step of the unit's generator picks
 * among them. The result carries the generator's state along with the id, so both are compared.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "battle/unit/controllers.h"
#include "tests/battle/test_unit.h"

namespace {

using battle_test::MakeUnit;
using battle_test::UnitInfo;

// Stores the last id in the bytes of unknown_20, while the first id goes in as the passive's
// value.
velkor::info::passiveinf_t Range(int32_t owner, int32_t first, int32_t last) {
  velkor::info::passiveinf_t record = game_tables::Passive(owner, 84, first);
  std::memcpy(record.unknown_20, &last, sizeof last);
  return record;
}

class SpawnPickTest : public game_tables::GameTablesTest {
 protected:
  std::shared_ptr<battle_test::TestUnit> Unit() {
    auto unit = MakeUnit(nullptr, info_, {3, 4}, counter_);
    unit->seed0 = 0x12345678u;
    unit->seed1 = 0x9ABCDEF0u;
    return unit;
  }
  velkor::info::unitinf_t info_ = UnitInfo(0x21000001);
  std::int32_t counter_ = 1;
};

TEST_F(SpawnPickTest, WithoutPassive84TheIdIsZeroAndTheSeedGeneratorUnstepped) {
  auto unit = Unit();
  const velkor::battle::logic::spawn_pick_t pick = velkor::battle::logic::get_npc_spawn_passive(*unit);
  EXPECT_EQ(pick.id, 0u);
  EXPECT_EQ(pick.generator.state(), unit->generator().state());
}

TEST_F(SpawnPickTest, RangesListExistingIdsInRecordOrderAndOneStepChooses) {
  Write<velkor::info::unitinf_t>("btUnit", {UnitInfo(11), UnitInfo(12), UnitInfo(14), UnitInfo(0x21000001)});
  // A range over every id costs no more than the table and lists only existing ids.
  Write<velkor::info::passiveinf_t>("btPassive", {Range(0x21000005, 10, 14), Range(0x21000005, 12, 12),
                                                  Range(0x21000005, 15, 13), Range(0x21000006, INT32_MIN, INT32_MAX)});
  auto unit = Unit();
  unit->AddPassivesOf(0x21000005);
  velkor::Xorshift::xorshift_t<64> expected_generator = unit->generator();
  const std::uint32_t r = expected_generator.next();
  // 10 to 14 gives 11, 12 and 14, since 13 is not in the table. 12 to 12 adds 12 again, which
  // gives it two chances in four, and 15 to 13 runs backwards and adds none.
  const std::int32_t candidates[] = {11, 12, 14, 12};
  const velkor::battle::logic::spawn_pick_t pick = velkor::battle::logic::get_npc_spawn_passive(*unit);
  EXPECT_EQ(pick.id, static_cast<std::uint32_t>(candidates[r % 4]));
  EXPECT_EQ(pick.generator.state(), expected_generator.state());

  auto wide = Unit();
  wide->AddPassivesOf(0x21000006);
  const std::uint32_t picked = velkor::battle::logic::get_npc_spawn_passive(*wide).id;
  EXPECT_TRUE(picked == 11 || picked == 12 || picked == 14 || picked == 0x21000001u) << picked;
}

}  // namespace
