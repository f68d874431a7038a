/*
 * Tests a set of flag words whose word 0 is the OR of the fixed words and the masks of added
 * conditions. The constructor fills a fixed word from the difficulty, if there is one, and
 * combines at once; later changes need a call to update.
 */
#include "battle/core/combined_flags.h"

#include <gtest/gtest.h>

#include "data/sections/game_variables.h"
#include "tests/data/game_tables_fixture.h"

namespace {

class CombinedFlagsTest : public game_tables::GameTablesTest {};

TEST_F(CombinedFlagsTest, ADifficultyWithItsFirstFlagSetsTheSevenLowFixedFlags) {
  auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  velkor::battle::combined_flags_t plain(&difficulty);
  EXPECT_EQ((*plain.values)[0], 0u);
  difficulty.flags = 0x01;
  velkor::battle::combined_flags_t hard(&difficulty);
  EXPECT_EQ((*hard.values)[1], 0x7Fu);
  EXPECT_EQ((*hard.values)[0], 0x7Fu);
  // A null difficulty is accepted and sets no flags.
  velkor::battle::combined_flags_t none(nullptr);
  EXPECT_EQ((*none.values)[0], 0u);
}

TEST_F(CombinedFlagsTest, TheMaskCombinesFixedWordsAndAddedConditions) {
  velkor::battle::combined_flags_t flags(nullptr);
  (*flags.values)[3] = 0x100;
  flags.added.push_back({0x24000040, 0x2000});
  flags.added.push_back({0x24000041, 0x1});
  flags.update();
  // 0x100 from word 3, 0x2000 and 0x1 from the two conditions.
  EXPECT_EQ((*flags.values)[0], 0x2101u);
  flags.added.clear();
  // The mask is built afresh, so bits of removed conditions disappear and the fixed 0x100 stays.
  flags.update();
  EXPECT_EQ((*flags.values)[0], 0x100u);
}

TEST_F(CombinedFlagsTest, ConstructionClearsTheBattleFlagInt) {
  velkor::data::set_ivalue(25, 1);
  velkor::battle::combined_flags_t flags(nullptr);
  EXPECT_EQ(velkor::data::get_signed(25), 0);
}

}  // namespace
