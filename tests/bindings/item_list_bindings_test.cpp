// The item lists as a script checks, counts, erases, equips and loses their records.
#include "bindings/item_list_bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/items/item_list.h"
#include "data/items/item_record.h"
#include "data/sections/latest_result.h"
#include "tests/bindings/game_data_script_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace data = velkor::data;
using data::item_t;
using binding_test::Call;
using binding_test::IdentifiedItem;
using binding_test::Row;
using game_tables::Item;

// Runs the item-list bindings as script expressions against a small unit table and compares the
// text of each answer. A test fills the bag or the storage directly, then evaluates its
// expressions in order, mostly from a table of rows. The selection outlives a single expression,
// so a row may rely on the item an earlier row selected, made or moved, and reordering rows
// changes their answers. Where an answer code is not enough, the test also reads the lists
// themselves.
constexpr int32_t kRace = 0x01000010;
constexpr int32_t kHerb = 0x06000001;   // stack limit 5, stored by the storage transfer
constexpr int32_t kOrb = 0x06000002;    // lost with the bag
constexpr int32_t kSword = 0x07000001;  // any race
constexpr int32_t kClub = 0x07000002;   // no race may wield it
constexpr int32_t kArmour = 0x08000001;
constexpr int32_t kHelm = 0x08000002;   // lost with the bag

class ItemListBindings : public binding_test::GameDataScriptTest {
 protected:
  void SetUp() override {
    GameDataScriptTest::SetUp();
    velkor::info::unitinf_t herb = Item(kHerb, 6, 0x01, 5);
    // Makes the herb a kind meant for the storage, so _DAT_GetItemCount(1) answers 1 for a bag of
    // herb, sword, armour and orb.
    herb.flags2 = 0x40000;
    velkor::info::unitinf_t sword = Item(kSword, 7, 0x01, 0);
    // Writes the seventh 32-bit word of the record, at byte offset 24, so it depends on the
    // record's layout. The race is made with the same value 0x1, which lets it wield the sword;
    // the club is left without the write, and CanEquip answers 7 for it.
    reinterpret_cast<int32_t*>(&sword)[6] = 0x1;  // weapon class
    velkor::info::unitinf_t race = game_tables::Race(kRace, 0x1);
    WriteTable<velkor::info::unitinf_t>("btUnit", {race, herb, Item(kOrb, 6, 0x101, 5), sword, Item(kClub, 7, 0x01, 0),
                                                   Item(kArmour, 8, 0x01, 0), Item(kHelm, 8, 0x101, 0)});
    // Gives each test the same starting limit; two tests set their own, 12 and 1.
    data::storage().set_limit(50);
  }
  // The wearer is kRace, the same id the tests hand to the equip calls. The curse is added with |=
  // so that the flags IdentifiedItem has set stay as they are.
  static item_t Worn(int32_t id, bool cursed = false) {
    item_t item = IdentifiedItem(id);
    item.wearer = kRace;
    if (cursed) item.flags |= item_t::kCursed;
    return item;
  }
  // The ids come in bag order with duplicates kept, so a comparison also catches a record that
  // moved or the wrong one of two equal kinds being erased.
  static std::vector<int32_t> BagIds() {
    std::vector<int32_t> ids;
    for (const item_t& item : data::bag().records()) ids.push_back(item.id);
    return ids;
  }
};

TEST_F(ItemListBindings, ArgumentsAreChecked) {
  ExpectArgumentErrors({
      {"DAT_HasItem()", "error in function 'DAT_HasItem'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"DAT_LostItem(1)", "error in function 'DAT_LostItem'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"DAT_CanEquip('x')", "error in function 'DAT_CanEquip'.\n     argument #1 is 'string'; 'number' expected.\n"},
      {"DAT_Unequip(1)", "error in function 'DAT_Unequip'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
  });
}

TEST_F(ItemListBindings, PresenceLimitsAndCountsByStorageMode) {
  // Counts are of records, not pieces: the herb's stack of 2 counts once, so mode 7 answers 4.
  // Mode 2 leaves out only the worn sword, since the worn armour is cursed, and answers 3.
  data::bag().modify() = {IdentifiedItem(kHerb, 2), Worn(kSword), Worn(kArmour, true), IdentifiedItem(kOrb)};
  data::storage().modify() = {IdentifiedItem(kOrb)};
  // In the two limit rows the setter has to give nil or false, or else Lua's "or" would never
  // reach the getter. The item limit takes -1 and gives it back unchanged.
  const Row rows[] = {
      {Call("DAT_HasItem(%d)", kHerb), "true"},
      {Call("DAT_HasStorage(%d)", kHerb), "false"},
      {Call("DAT_HasStorage(%d)", kOrb), "true"},
      {"DAT_HasItem(0)", "false"},
      {"_DAT_GetItemCount(0)", "0"},
      {"_DAT_GetItemCount(1)", "1"},  // kinds meant for the storage
      {"_DAT_GetItemCount(2)", "3"},  // all but worn uncursed equipment
      {"_DAT_GetItemCount(7)", "4"},
      {"DAT_GetStorageCount()", "1"},
      {"DAT_GetDeliveryCount()", "0"},
      {"DAT_SetItemLimit(-1) or DAT_GetItemLimit()", "-1"},
      {"DAT_SetStorageLimit(12) or DAT_GetStorageLimit()", "12"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

TEST_F(ItemListBindings, ErasingTakesOnePieceAndDropsTheSelectionWithTheRecord) {
  data::bag().modify() = {IdentifiedItem(kHerb, 3), IdentifiedItem(kHerb, 1), Worn(kArmour, true)};
  // DAT_EraseItem answers whether a selection is left. Taking one piece of the stack of 3 leaves 2
  // and keeps the selection, so it answers true; taking the last piece of the second herb, or the
  // made item, removes the record and answers false. The checks answer 2 with nothing selected, 3
  // for a made item and 9 for a worn cursed one.
  const Row rows[] = {
      {"DAT_CanEraseItem()", "2"},
      {"_DAT_MakeItem(" + std::to_string(kHerb) + ", 1, 0, 0) and DAT_CanEraseItem()", "3"},
      {"DAT_EraseItem()", "false"},  // a held record goes
      {"DAT_HasSelectItem()", "false"},
      {"DAT_SelectItem(3) and DAT_CanEraseItem()", "9"},
      {"DAT_SelectItem(1) and DAT_CanEraseItem()", "0"},
      {"DAT_EraseItem()", "true"},
      {"DAT_GetSelectItemStack()", "2"},
      {"DAT_SelectItem(2) and DAT_EraseItem()", "false"},
      {"DAT_HasSelectItem()", "false"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  EXPECT_EQ(BagIds(), (std::vector<int32_t>{kHerb, kArmour}));
}

TEST_F(ItemListBindings, StalePositionsAreReportedAndChangeNothing) {
  data::bag().modify() = {IdentifiedItem(kHerb, 3), Worn(kArmour)};
  ASSERT_EQ(Eval("DAT_SelectItem(2)"), "true");
  // The record goes without the selection being told: position 2 is still selected while the bag
  // holds one record. The three checks then answer 4, and DAT_EraseItem answers false and drops
  // the selection.
  data::bag().modify().pop_back();
  EXPECT_EQ(Eval("DAT_CanEraseItem()"), "4");
  EXPECT_EQ(Eval("DAT_CanUnequip()"), "4");
  EXPECT_EQ(Eval(Call("DAT_CanEquip(%d)", kRace)), "4");
  EXPECT_EQ(Eval("DAT_EraseItem()"), "false");
  EXPECT_EQ(Eval("DAT_HasSelectItem()"), "false");
  ASSERT_EQ(Eval("DAT_SelectItem(1)"), "true");
  data::bag().modify().clear();
  // With the bag emptied, position 1 points past the end. The acting calls have no code for this
  // and answer plain false.
  EXPECT_EQ(Eval(Call("DAT_Equip(%d)", kRace)), "false");
  EXPECT_EQ(Eval("DAT_Unequip()"), "false");
  EXPECT_TRUE(data::bag().records().empty());
}

TEST_F(ItemListBindings, EquipChecksByRaceKindAndCurse) {
  data::bag().modify() = {IdentifiedItem(kSword), IdentifiedItem(kClub), IdentifiedItem(kHerb), IdentifiedItem(kArmour), Worn(kHelm, true)};
  data::storage().modify() = {IdentifiedItem(kSword)};
  // A missing selection (2) is reported before anything else, then a record outside the bag (3),
  // an id that is no race (8), a race that may not wield the weapon (7), a kind that is not
  // equipment (1) and a worn cursed piece in the way (9). In DAT_CanUnequip 7 means not equipment,
  // and an armour nobody wears still answers 0.
  const Row rows[] = {
      {Call("DAT_CanEquip(%d)", kRace), "2"},
      {Call("DAT_SelectStorage(1) and DAT_CanEquip(%d)", kRace), "3"},
      {Call("DAT_SelectItem(1) and DAT_CanEquip(%d)", 0), "8"},
      {Call("DAT_SelectItem(1) and DAT_CanEquip(%d)", 0x01777777), "8"},
      {Call("DAT_SelectItem(1) and DAT_CanEquip(%d)", kRace), "0"},
      {Call("DAT_SelectItem(2) and DAT_CanEquip(%d)", kRace), "7"},
      {Call("DAT_SelectItem(3) and DAT_CanEquip(%d)", kRace), "1"},
      {Call("DAT_SelectItem(4) and DAT_CanEquip(%d)", kRace), "9"},  // a cursed helm is worn
      {"DAT_SelectItem(3) and DAT_CanUnequip()", "7"},
      {"DAT_SelectItem(5) and DAT_CanUnequip()", "9"},
      {"DAT_SelectItem(4) and DAT_CanUnequip()", "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

TEST_F(ItemListBindings, EquipSwapsTheWornPieceAndUnequipIgnoresTheCurse) {
  item_t marked = IdentifiedItem(kArmour);
  marked.flags |= item_t::kCursed;
  data::bag().modify() = {Worn(kArmour), marked, Worn(kHelm, true)};
  // The cursed helm is worn here, a state for which DAT_CanEquip answers 9 in the test above, yet
  // DAT_Equip goes through. A script that wants the curse respected has to ask first.
  ASSERT_EQ(Eval(Call("DAT_SelectItem(2) and DAT_Equip(%d)", kRace)), "true");
  const std::vector<item_t>& bag = data::bag().records();
  EXPECT_EQ(bag[0].wearer, 0) << "the uncursed armour came off";
  EXPECT_EQ(bag[1].wearer, kRace);
  EXPECT_FALSE(bag[1].is_cursed()) << "wearing outside a battle clears the mark";
  EXPECT_EQ(bag[2].wearer, kRace) << "a cursed piece stays on";
  ASSERT_EQ(Eval("DAT_SelectItem(3) and DAT_Unequip()"), "true");
  EXPECT_EQ(data::bag().records()[2].wearer, 0);
  EXPECT_EQ(Eval("_DAT_MakeItem(" + std::to_string(kArmour) + ", 1, 0, 0) and DAT_Equip(1)"), "false");
}

TEST_F(ItemListBindings, LostItemsFollowTheKindAndTheSacrifice) {
  // This id has no row in btUnit, so the record is filled by hand. It has to survive every case,
  // as no kind can be found that says it is lost.
  item_t unknown;
  unknown.id = 0x06999999;
  unknown.stack_count = 1;
  const std::vector<item_t> start = {IdentifiedItem(kOrb), Worn(kHelm), IdentifiedItem(kHerb), IdentifiedItem(kHelm), unknown};
  // The orb and the helm are the kinds that get lost. With false or nil the orb and the unworn
  // helm go and the worn helm stays, leaving 3 of 5 records; with true the worn helm goes too,
  // leaving 2. After a sacrifice nothing goes, even with true.
  struct Case {
    bool sacrifice;
    const char* call;
    std::vector<int32_t> left;
  } cases[] = {
      {true, "DAT_LostItem(true)", {kOrb, kHelm, kHerb, kHelm, 0x06999999}},
      {false, "DAT_LostItem(false)", {kHelm, kHerb, 0x06999999}},
      {false, "DAT_LostItem(nil)", {kHelm, kHerb, 0x06999999}},
      {false, "DAT_LostItem(true)", {kHerb, 0x06999999}},
  };
  for (const Case& c : cases) {
    data::bag().modify() = start;
    data::latest_result().flags = c.sacrifice ? 0x200 : 0;
    ASSERT_EQ(Run(c.call), "") << c.call;
    EXPECT_EQ(BagIds(), c.left) << c.call << (c.sacrifice ? " after a sacrifice" : "");
  }
}

TEST_F(ItemListBindings, MoveChecksNameTheSameListAndAFullDestination) {
  data::bag().modify() = {IdentifiedItem(kHerb, 3), IdentifiedItem(kOrb, 2)};
  data::storage().modify() = {IdentifiedItem(kHerb, 4)};
  // The storage is full from the start with its one record. One more herb still fits, as 4 + 1
  // reaches the stack limit of 5, while the orb would need a second record and is refused with 5.
  data::storage().set_limit(1);
  const Row rows[] = {
      {"DAT_SelectItem(1) and DAT_CanAddItem()", "6"},
      {"DAT_CanAddStorage()", "0"},  // joins the storage's stack of 4
      {"DAT_SelectItem(2) and DAT_CanAddStorage()", "5"},
      {"DAT_CanAddDelivery()", "0"},
      {"DAT_AddDelivery()", "true"},
      {"DAT_GetSelectItemGroup()", "3"},
      {"DAT_GetSelectItemStack()", "1"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  // The selection followed the moved piece into the delivery box, where its stack is 1; the orb's
  // bag record went from 2 to 1.
  EXPECT_EQ(data::bag().records()[1].stack_count, 1) << "one piece moved";
}

TEST_F(ItemListBindings, AMadeItemGoesIntoTheDeliveryBox) {
  ASSERT_EQ(Eval("_DAT_MakeItem(" + std::to_string(kHerb) + ", 2, 0, 0x10) and DAT_CanAddDelivery()"), "0");
  EXPECT_EQ(Eval("DAT_AddDelivery()"), "true");
  EXPECT_EQ(Eval("DAT_GetSelectItemGroup()"), "3");
  EXPECT_EQ(Eval("DAT_GetDeliveryCount()"), "1");
  EXPECT_EQ(Eval(Call("DAT_HasDelivery(%d)", kHerb)), "true");
}

}  // namespace
