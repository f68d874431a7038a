// Where the money panels take their amounts from and how they write them back, and the
// colour-tagged change texts.
#include <gtest/gtest.h>

#include <vector>

#include "battle_records/bt_text.h"
#include "camp/panel/dynamic_money_viewer.h"
#include "camp/panel/money_viewer.h"
#include "camp/panel/static_money_viewers.h"
#include "data/items/item_list.h"
#include "data/sections/game_variables.h"
#include "lua/script_variables.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
using game_tables::Item;

constexpr int32_t kCoin = 0x8000001;
constexpr int32_t kHerb = 0x06000001;

class CampMoneyTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    // Piece looks its records up by id, so the table must be written before any bag is filled.
    Write<velkor::info::unitinf_t>("btUnit", {Item(kHerb, 6, 0x01, 9), Item(kCoin, 8, 0x01, 99)});
    // Script variables outlive a test, so this one is erased at both ends to keep a value from
    // leaking in or out.
    EraseScriptVar("TMP_KOTODAMA");
    load_bt_text();
  }
  void TearDown() override {
    EraseScriptVar("TMP_KOTODAMA");
    reset_bt_text();
    GameTablesTest::TearDown();
  }
  static data::item_t Piece(int32_t id, bool equipment, int32_t count) {
    data::item_t item;
    item.init(velkor::info::find_unitinf(id), 2);
    // The flag is set or cleared explicitly, so whatever init chose for this kind makes no
    // difference.
    if (equipment)
      item.flags |= data::item_t::kEquipment;
    else
      item.flags &= ~data::item_t::kEquipment;
    item.stack_count = count;
    return item;
  }
  static void Bag(std::vector<data::item_t> records) { data::bag().modify() = std::move(records); }
};

// The equipped coin counts 1 despite its stack count of 0, the loose coins count 5 and the herbs
// nothing, which makes 6. An unknown source such as 7 gives 0.
TEST_F(CampMoneyTest, AmountsBySource) {
  data::set_ivalue(3, 1250);
  SetScriptVar("TMP_KOTODAMA", 17);
  Bag({Piece(kCoin, true, 0), Piece(kHerb, false, 4), Piece(kCoin, false, 5)});
  EXPECT_EQ(camp::money_amount(camp::money_from_ivalue), 1250);
  EXPECT_EQ(camp::money_amount(camp::money_from_items), 6) << "an equipped piece counts once, a stack by its count";
  EXPECT_EQ(camp::money_amount(camp::money_from_kotodama), 17);
  EXPECT_EQ(camp::money_amount(7), 0);
  data::set_ivalue(3, 0);
  EXPECT_EQ(camp::money_amount(camp::money_from_ivalue), 0) << "a store too short for #3";
}

// Writing to the item source can only take coins away. From 6, asking for 9 leaves 6, asking for 4
// leaves 4, and -3 stops at 0. The plain money variable has no such limits and takes -20.
TEST_F(CampMoneyTest, WritingAmountsBack) {
  struct Case {
    int32_t value;
    int32_t left;
  };
  for (const Case& c : {Case{9, 6}, Case{6, 6}, Case{4, 4}, Case{-3, 0}}) {
    // Filled anew for each case, because the write removes pieces from the bag.
    Bag({Piece(kCoin, true, 0), Piece(kHerb, false, 4), Piece(kCoin, false, 5)});
    camp::set_money_amount(camp::money_from_items, c.value);
    EXPECT_EQ(camp::money_amount(camp::money_from_items), c.left) << c.value;
  }
  camp::set_money_amount(camp::money_from_ivalue, -20);
  EXPECT_EQ(data::get_signed(3), -20) << "the money is written unchanged";
  camp::set_money_amount(camp::money_from_kotodama, 33);
  EXPECT_EQ(GetScriptVar("TMP_KOTODAMA"), 33);
  // Source 9 does not exist, so the write is dropped and the money keeps its -20.
  camp::set_money_amount(9, 5);
  EXPECT_EQ(data::get_signed(3), -20);
}

// The sign is shown by the colour alone: -45 is written as 45 with another tag than a gain, and
// zero has a third colour. Results use one fixed colour.
TEST_F(CampMoneyTest, ChangeTextsCarryEightDigitColourTags) {
  struct Case {
    int32_t delta;
    const char* text;
  };
  for (const Case& c : {Case{120, "[ff6ab5ff]120"}, Case{-45, "[ffff796a]45"}, Case{0, "[ffffffff]0"}}) {
    EXPECT_EQ(camp::change_text(c.delta), c.text) << c.delta;
  }
  EXPECT_EQ(camp::result_text(1205), "[ffffc060]1205");
}

// Labels 105, 108 and 146 come from text group 0. The combined line joins the money with variable
// 4, here 12, by two spaces.
TEST_F(CampMoneyTest, StaticLinesTakeTheirLabelsFromTheTextDatabase) {
  data::set_ivalue(3, 300);
  data::set_ivalue(4, 12);
  get_bt_text_group(0)[105] = "Gold";
  get_bt_text_group(0)[108] = "Coins";
  get_bt_text_group(0)[146] = "Youkon";
  Bag({Piece(kCoin, false, 7)});
  EXPECT_EQ(camp::static_money_line(camp::money_from_ivalue), "Gold 300");
  EXPECT_EQ(camp::static_money_line(camp::money_from_items), "Coins 7");
  EXPECT_EQ(camp::static_youkon_line(), "Gold 300  Youkon 12");
  // With the label gone its separators remain: two spaces between the parts and one before the
  // number make the three in the expected text.
  get_bt_text_group(0).erase(146);
  EXPECT_EQ(camp::static_youkon_line(), "Gold 300   12") << "a missing label is the empty text";
}

}  // namespace
