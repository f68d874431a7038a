/*
 * Checks the price, value, storage, difficulty and count rules of the item data. WriteConfig() and
 * Write() put the numbers in place first, since the functions under test work from those tables
 * and from numbered variables set with set_ivalue(). The expected values follow by hand from the
 * configured numbers. The storage limit and the difficulty record carry over from one call to the
 * next, so the order of the steps inside those tests matters.
 */
#include "data/items/item_prices.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle_records/difficulty_records.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "lua/script_variables.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace data = velkor::data;
namespace info = velkor::info;
using game_tables::Item;

constexpr int32_t kSword = 0x07000001;
constexpr int32_t kExpansion = 0x06000007;

class ItemPricesTest : public game_tables::GameTablesTest {
 protected:
  // The script variable goes before the base class clean-up, so a difficulty set by one test is
  // not seen by the next.
  void TearDown() override {
    EraseScriptVar("Difficulty");
    GameTablesTest::TearDown();
  }
};

TEST_F(ItemPricesTest, StepPriceRunsDownFromTheTop) {
  WriteConfig({{10, 99}, {11, 1000}, {12, 0.5}, {13, 100}});
  // Entry 10 is the level with the full price and entry 11 that price; each level below multiplies
  // by entry 12 and adds entry 13. Level 98 gives 1000 x 0.5 + 100 = 600, level 97 gives 600 x 0.5
  // + 100 = 400.
  const std::pair<int32_t, int32_t> cases[] = {{100, 1000}, {99, 1000}, {98, 600}, {97, 400}, {96, 300}, {0, 0}, {-4, 0}};
  for (const auto& [level, price] : cases) EXPECT_EQ(data::step_price(level), price) << level;

  // The cut puts the top at 32767, so 32766 is one step down, 50 x 1.0 + 10 = 60, and 40000 lies
  // above the top.
  WriteConfig({{10, 70000}, {11, 50}, {12, 1.0}, {13, 10}});
  EXPECT_EQ(data::step_price(32766), 60) << "a huge count is cut to 32767 steps";
  EXPECT_EQ(data::step_price(40000), 50);
}

TEST(ItemPointPrice, TheBitsAboveTheMoneyPriceWithTheirSign) {
  const struct {
    uint32_t word;
    int32_t points;
  } cases[] = {{50, 0}, {(7u << 21) | 50, 7}, {0x7FE00000u | 0x1FFFFF, 1023}, {0xFFE00000u, -1}, {0x80000000u, -1024}};
  // The points are the upper 11 bits read as a signed number, -1024 to 1023. The lower 21 bits
  // must not leak into them, even when all are set.
  for (const auto& c : cases) {
    info::unitinf_t kind = Item(kSword, 7, 0x01, 1);
    kind.price_word = static_cast<int32_t>(c.word);
    EXPECT_EQ(data::item_point_price(&kind), c.points) << std::hex << c.word;
  }
  EXPECT_EQ(data::item_point_price(nullptr), 0);
}

TEST_F(ItemPricesTest, ValuesAndShopPrices) {
  WriteConfig({{10, 99}, {11, 999999}, {12, 1.0}, {13, 100}, {14, 0.1}, {15, 0.1}, {16, 1.5}});
  info::unitinf_t sword = Item(kSword, 7, 0x09, 1);
  sword.price_word = 50 | static_cast<int32_t>(0x7FE00000u);  // bits above the 21 are not the price
  info::unitinf_t expansion = Item(kExpansion, 6, 0x01, 1);
  expansion.value_switch = 7;
  Write<info::unitinf_t>("btUnit", {sword, expansion});
  Write<info::expansioninf_t>("btExpansion", {{3}, {0}, {700}});
  const info::unitinf_t* sword_info = info::find_unitinf(kSword);
  data::item_t item;
  item.init(sword_info, 2);
  EXPECT_EQ(data::item_value(sword_info, nullptr), 500);
  EXPECT_EQ(data::item_value(sword_info, &item), 500);
  item.abilities[0] = 3;
  item.abilities[1] = 4;
  // 500 x 1.5 for each of the two abilities is 1125; a tenth of that, 112.5, becomes the shop
  // price 112.
  EXPECT_EQ(data::item_value(sword_info, &item), 1125);
  EXPECT_EQ(data::item_shop_price(sword_info, &item), 112);

  const info::unitinf_t* expansion_info = info::find_unitinf(kExpansion);
  EXPECT_EQ(data::item_value(expansion_info, nullptr), 3);
  EXPECT_EQ(data::item_shop_price(expansion_info, nullptr), 1) << "never below 1";
  // Each set bit in the run from bit 12 upwards moves one entry on: 0x1000 selects entry 1, 0x3000
  // entry 2. A worth of 0 stays 0 and is not lifted to the minimum of 1.
  data::set_ivalue(17, 0x1000);
  EXPECT_EQ(data::item_shop_price(expansion_info, nullptr), 0) << "entry 1 is worth 0";
  data::set_ivalue(17, 0x7000);
  EXPECT_EQ(data::expansion_level(), -1) << "the table has no entry 3";
  data::set_ivalue(17, 0x3000);
  EXPECT_EQ(data::item_value(expansion_info, nullptr), 700);
  data::set_ivalue(17, 0x5000);
  EXPECT_EQ(data::expansion_level(), 1) << "the run stops at the first clear bit";
}

TEST_F(ItemPricesTest, StorageExpansionRaisesTheCapacityUpToTheMaximum) {
  const data::storage_settings_t settings{20, 200, 40, true};
  EXPECT_EQ(data::apply_storage_expansion_with(settings, 0x3000 | 0x1), (std::pair<uint32_t, bool>{0x3000, true}));
  EXPECT_EQ(data::storage().limit(), 80);
  data::apply_storage_expansion_with(settings, 0x7FFFF000);
  EXPECT_EQ(data::storage().limit(), 200);
  data::apply_storage_expansion_with({20, 30, 40, true}, 0x1000);
  EXPECT_EQ(data::storage().limit(), 200) << "never shrinks";
  EXPECT_EQ(data::apply_storage_expansion_with({20, 500, 40, false}, 0x3000), (std::pair<uint32_t, bool>{0, false}));
  EXPECT_EQ(data::storage().limit(), 200);
}

TEST_F(ItemPricesTest, DifficultyIsLookedUpOnlyWhenTheVariableChanges) {
  auto record = game_tables::Zeroed<info::difficultyinf_t>();
  record.id = 1;
  Write<info::difficultyinf_t>("btDifficulty", {record});
  SetScriptVar("Difficulty", 1);
  const info::difficultyinf_t* first = &data::current_difficulty();
  EXPECT_EQ(first->id, 1);
  // From here on the old pointer is only compared, not read, because its table is gone.
  velkor::fld_table<info::difficultyinf_t>().unload();
  EXPECT_EQ(&data::current_difficulty(), first) << "the table is not asked again";
  EXPECT_FALSE(velkor::fld_table<info::difficultyinf_t>().is_loaded());
  SetScriptVar("Difficulty", 0);
  EXPECT_EQ(&data::current_difficulty(), &info::default_difficultyinf());
}

TEST_F(ItemPricesTest, ConfiguredPicksCountRulesAndSignedConditions) {
  velkor::Xorshift::xorshift_t<64> generator(7);
  EXPECT_EQ(data::pick_configured_entry(generator, false), 0);
  EXPECT_EQ(generator.state(), 7u) << "nothing drawn without candidates";
  WriteConfig({{145, 0.0}, {146, 0}, {147, 2.0}, {148, 9}, {149, 0.0}, {150, 0}, {151, 0.0}, {152, 0}});
  EXPECT_EQ(data::pick_configured_entry(generator, true), 9);

  // Kind 0 gives its fixed count, at least 1. Kind 1 takes step_price(), 600 at level 98 with
  // these entries, times its factor, again at least 1.
  WriteConfig({{10, 99}, {11, 1000}, {12, 0.5}, {13, 100}});
  EXPECT_EQ((data::count_rule_t{0, 0, 0.0f}.evaluate(3)), 1);
  EXPECT_EQ((data::count_rule_t{0, 4, 0.0f}.evaluate(3)), 4);
  EXPECT_EQ((data::count_rule_t{1, 0, 0.015f}.evaluate(98)), 9) << "600 x 0.015 rounded up";
  EXPECT_EQ((data::count_rule_t{1, 0, 0.0f}.evaluate(98)), 1);
  EXPECT_EQ((data::count_rule_t{2, 5, 1.0f}.evaluate(98)), 0);

  // A 0 condition accepts any value, a positive one asks for equality and a negative one refuses
  // its absolute value: -7 turns down 7 and lets 8 through.
  const int32_t conditions[3] = {0, 5, -7};
  const int32_t accepted[3] = {1, 5, 8};
  const int32_t equal_to_excluded[3] = {1, 5, 7};
  const int32_t wrong[3] = {1, 4, 8};
  EXPECT_TRUE(velkor::test_signed_conditions3(accepted, conditions));
  EXPECT_FALSE(velkor::test_signed_conditions3(equal_to_excluded, conditions));
  EXPECT_FALSE(velkor::test_signed_conditions3(wrong, conditions));
}

}  // namespace
