/*
 * Checks how a unit's four status values grow with level and how a companion's maximum and current
 * HP are derived from them. Hand-built growth and unit records go through the growth rule first,
 * then through the optional level shift and HP scaling. The companion functions look the same
 * records up by id in the tables the fixture writes. Expected values are computed from the inputs,
 * so a change to the rule shows up as a number.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>

#include "data/party/player_status_record.h"
#include "data/party/status_growth.h"
#include "data/party/valet_max_hp.h"
#include "data/party/valet_records.h"
#include "tests/data/game_tables_fixture.h"

namespace {

namespace data = velkor::data;
namespace info = velkor::info;

// The rates are 0.5, 1, 1.5, 2 and the increments 3, 2, 1, 0. All differ, so a mixed-up index
// cannot pass unnoticed.
info::growinf_t Grow(int32_t id) {
  auto grow = game_tables::Zeroed<info::growinf_t>();
  grow.id = id;
  for (int i = 0; i < 4; ++i) {
    grow.rate[i] = 0.5 * (i + 1);
    grow.increment[i] = 3.0 - i;
  }
  return grow;
}

info::unitinf_t Unit(int32_t id, int32_t growth_id, float hp) {
  info::unitinf_t unit = game_tables::Race(id, 2);
  unit.growth_id = growth_id;
  unit.minimum_level = 3;
  unit.base[0] = hp;
  unit.base[1] = 4.0f;
  unit.base[2] = 6.0f;
  unit.base[3] = 8.0f;
  return unit;
}

class StatusGrowthTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    WriteConfig({{6, 100}, {7, 6}, {8, 60}, {118, 2}, {120, 10.0}});
    Write<info::growinf_t>("btGrow", {Grow(5)});
    Write<info::unitinf_t>("btUnit", {Unit(40, 5, 10.0f), Unit(41, 0, 0.0f), Unit(42, 5, -50.0f)});
  }
};

TEST_F(StatusGrowthTest, GrowthRuleAddsRateAndLevelIncrement) {
  const info::growinf_t grow = Grow(5);
  const data::status_values_t base = {10.0, 4.0, 6.0, 8.0};
  // Level 1 is the starting point, and lower levels count as 1, so no growth is added or
  // subtracted.
  EXPECT_EQ(data::status_at_level(base, grow, 1), base);
  EXPECT_EQ(data::status_at_level(base, grow, -4), base);
  const data::status_values_t third = data::status_at_level(base, grow, 3);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(third[i], base[i] + 2 * (base[i] * grow.rate[i]) + 5 * grow.increment[i]) << i;
  }
  EXPECT_EQ(data::status_at_level(base, grow, INT32_MAX), data::status_at_level(base, grow, 32767))
      << "levels past 32767 count as 32767";
}

TEST_F(StatusGrowthTest, ScaledStatusShiftsAndScales) {
  const info::growinf_t grow = Grow(5);
  const data::status_values_t base = {10.0, 4.0, 6.0, 8.0};
  const data::status_values_t at4 = data::status_at_level(base, grow, 4);
  const data::status_values_t at6 = data::status_at_level(base, grow, 6);
  // With neither shift nor scaling, the last flag alone decides whether growth applies. When it is
  // off, the growth record may be null.
  EXPECT_EQ(data::scaled_status(4, false, false, true, base, &grow), at4);
  EXPECT_EQ(data::scaled_status(4, false, false, false, base, nullptr), base);

  const data::status_values_t shifted = data::scaled_status(4, true, false, false, base, &grow);
  // The shift raises the growth level from 4 to 6, but the HP factor still uses the level passed
  // in: 1 + 10 * 4 / 100 = 1.4. Only the first value is scaled.
  EXPECT_DOUBLE_EQ(shifted[0], at6[0] * (1.0 + 10.0 * 4 / 100.0));
  EXPECT_DOUBLE_EQ(shifted[1], at6[1]);
  const data::status_values_t unshifted = data::scaled_status(4, false, true, true, base, &grow);
  EXPECT_DOUBLE_EQ(unshifted[0], at4[0] * (1.0 + 10.0 * 2 / 100.0)) << "the scale level drops by the shift";
  const data::status_values_t plain = data::scaled_status(4, false, true, false, base, nullptr);
  EXPECT_DOUBLE_EQ(plain[0], 10.0 * 1.4);
}

TEST_F(StatusGrowthTest, BaseMaxHpIsAtLeastOne) {
  const info::unitinf_t grown = Unit(40, 5, 10.0f);
  // Level 3 gives 10 + 10 + 15 = 35, the figure expected again below through the table lookup.
  EXPECT_DOUBLE_EQ(data::base_max_hp_at_level(grown, 3), 10.0 + 2 * 5.0 + 5 * 3.0);
  // Both a zero base and a negative one are raised to 1, so a maximum HP is never zero or below.
  EXPECT_DOUBLE_EQ(data::base_max_hp_at_level(Unit(41, 0, 0.0f), 9), 1.0);
  EXPECT_DOUBLE_EQ(data::base_max_hp_at_level(Unit(42, 5, -50.0f), 1), 1.0);

  EXPECT_DOUBLE_EQ(data::get_valet_base_max_hp(40), 35.0) << "the unit's minimum level without a companion";
  EXPECT_DOUBLE_EQ(data::get_valet_base_max_hp(77), 1.0);
  data::add_valet(40, 1);
  // Once the companion exists, its own level replaces the unit's minimum level of 3, and level 1
  // gives the bare base of 10.
  data::find_valet(40)->set_level(1, 1);
  EXPECT_DOUBLE_EQ(data::get_valet_base_max_hp(40), 10.0);
  EXPECT_DOUBLE_EQ(data::get_valet_max_hp(40, 10.0), 10.0) << "no mastered passives";
}

TEST_F(StatusGrowthTest, ValetHpTellsRaceZeroFromMissing) {
  // Race 0 reads as 0 and cannot be written. A companion without recorded HP reads as DBL_MAX,
  // which keeps it distinct from one whose HP was set to 0.
  EXPECT_EQ(data::get_valet_hp(0), 0.0);
  EXPECT_EQ(data::get_valet_hp(40), DBL_MAX);
  EXPECT_TRUE(data::set_valet_hp(40, 0.0));
  EXPECT_EQ(data::get_valet_hp(40), 0.0);
  EXPECT_FALSE(data::set_valet_hp(0, 3.0));
}

}  // namespace
