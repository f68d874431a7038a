// The selected item as a script reads, changes and makes it.
#include "bindings/selected_item_bindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/items/item_list.h"
#include "data/items/item_record.h"
#include "tests/bindings/game_data_script_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace data = velkor::data;
using binding_test::IdentifiedItem;
using binding_test::Row;
using game_tables::Item;

// Four item kinds written to a small "btUnit" table are made, selected, changed and queried
// through script calls. The selection is one shared state: a call that makes or selects an item
// sets it, and the getters and setters that follow act on it, so the rows of a test run in order
// and later rows depend on earlier ones. An item is selected either from a list such as the bag or
// as a made item that belongs to no list. The top byte of each id repeats the type given to its
// record, 6, 7 or 8.
constexpr int32_t kHerb = 0x06000001;    // stack limit 9, initial stack 3
constexpr int32_t kSword = 0x07000001;   // two ability slots
constexpr int32_t kArmour = 0x08000001;  // one ability slot
constexpr int32_t kPebble = 0x06000002;  // a stack limit of 0 in its record

class SelectedItemBindings : public binding_test::GameDataScriptTest {
 protected:
  void SetUp() override {
    GameDataScriptTest::SetUp();
    velkor::info::unitinf_t herb = Item(kHerb, 6, 0x01, 9);
    const int32_t initial = 3;
    // The initial stack has no named field in the record, so its bytes are copied into place
    // before the table is written.
    std::memcpy(herb.unknown_28, &initial, sizeof initial);
    WriteTable<velkor::info::unitinf_t>("btUnit", {herb, Item(kPebble, 6, 0x01, 0), Item(kSword, 7, 0x09, 1),
                                                   Item(kArmour, 8, 0x01, 1)});
  }
};

TEST_F(SelectedItemBindings, ArgumentsAreChecked) {
  ExpectArgumentErrors({
      {"DAT_HasSelectItem(1)", "error in function 'DAT_HasSelectItem'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_DAT_GetSelectItemStackInit()", "error in function '_DAT_GetSelectItemStackInit'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"DAT_SetSelectItemRot('a')", "error in function 'DAT_SetSelectItemRot'.\n     argument #1 is 'string'; 'number' expected.\n"},
      {"_DAT_MakeItem(1, 2, 3)", "error in function '_DAT_MakeItem'.\n     argument #4 is '[no object]'; 'number' expected.\n"},
  });
}

TEST_F(SelectedItemBindings, AMadeWeaponIsHeldWithItsLevelAndAbility) {
  // Five swords are asked for but the stack reads 1, the sword's limit. In the flags 0x110, 0x10
  // marks the item identified and 0x100 is ability 1; with the equipment bit 0x01 the result is
  // 0x111, or 273. Group -1 and index 0 mark a made item, and -2147483648 as a kind stands for the
  // selected item's own.
  ASSERT_EQ(Eval("_DAT_MakeItem(" + std::to_string(kSword) + ", 5, 3, 0x110)"), "true");
  const Row rows[] = {
      {"DAT_HasSelectItem()", "true"},
      {"DAT_GetSelectItemGroup()", "-1"},
      {"DAT_GetSelectItemIndex()", "0"},
      {"DAT_GetSelectItemStack()", "1"},
      {"DAT_GetSelectItemLevel()", "3"},
      {"DAT_GetSelectItemAppends()", "1"},
      {"DAT_GetSelectItemFlags()", "273"},  // equipment, identified, ability 1
      {"DAT_GetSelectItemType()", "7"},
      {"DAT_GetSelectItemRot()", "0"},
      {"DAT_GetSelectItemOwner()", "0"},
      {"_DAT_GetSelectItemAppendsLimit(-2147483648)", "2"},
      {"_DAT_GetSelectItemStackLimit(-2147483648)", "1"},
      {"_DAT_GetSelectItemStaticFlags(-2147483648)", "17"},  // the selected kind: equipment, identified
      {"DAT_SetSelectItemStack(2)", "false"},
      {"DAT_SetSelectItemRot(1)", "false"},
      {"DAT_SetSelectItemLevel(-4)", "true"},
      {"DAT_GetSelectItemLevel()", "-4"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

TEST_F(SelectedItemBindings, MakingTakesTheIdentificationFromFlagBitsThreeAndFour) {
  // Lua's `and` returns its right side when the left is true, so each row makes the item and reads
  // its flags in one step. With both bits set, 0x18, only 16 remains. A kind absent from the table
  // fails and also drops the earlier selection.
  const Row rows[] = {
      {"_DAT_MakeItem(" + std::to_string(kHerb) + ", 50, 0, 0x08) and DAT_GetSelectItemFlags()", "8"},
      {"_DAT_MakeItem(" + std::to_string(kHerb) + ", 50, 0, 0x18) and DAT_GetSelectItemFlags()", "16"},
      {"_DAT_MakeItem(" + std::to_string(kHerb) + ", 50, 0, 0x20) and DAT_GetSelectItemFlags()", "0"},  // no curse
      {"DAT_GetSelectItemStack()", "50"},  // no limit on a made stack
      {"_DAT_MakeItem(0x06777777, 1, 0, 0)", "false"},
      {"DAT_HasSelectItem()", "false"},
      {"DAT_GetSelectItemGroup()", "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

TEST_F(SelectedItemBindings, StackAndRotChangesKeepTheirLimits) {
  data::bag().modify() = {IdentifiedItem(kHerb, 2), IdentifiedItem(kArmour)};
  // Positions count from 1 in scripts. A stack of 99 is cut to the herb's limit of 9, while 0 is
  // refused and leaves the 9 in place. Setting the flags to 0x20 answers true, yet the herb keeps
  // only its identified mark, 16. The rot of 0.1 comes back about 1.5e-9 off, as a float cannot
  // hold the double exactly.
  const Row rows[] = {
      {"DAT_SelectItem(1)", "true"},
      {"DAT_GetSelectItemIndex()", "1"},
      {"DAT_SetSelectItemStack(99)", "true"},
      {"DAT_GetSelectItemStack()", "9"},
      {"DAT_SetSelectItemStack(0)", "false"},
      {"DAT_GetSelectItemStack()", "9"},
      {"DAT_SetSelectItemRot(-0.5)", "false"},
      {"DAT_SetSelectItemRot(0.1)", "true"},
      {"DAT_GetSelectItemRot() == 0.1", "false"},  // stored in single precision
      {"math.abs(DAT_GetSelectItemRot() - 0.1) < 1e-7", "true"},
      {"DAT_SetSelectItemLevel(3)", "false"},
      {"DAT_SetSelectItemFlags(0x20)", "true"},
      {"DAT_GetSelectItemFlags()", "16"},  // the cursed mark is refused on a stack
      {"DAT_SelectItem(2) and DAT_SetSelectItemFlags(0)", "true"},
      {"DAT_GetSelectItemType()", "8"},
      {"DAT_GetSelectItemFlags() % 2", "1"},  // still equipment
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  // The new stack is in the bag's own record, so the setter changes the list and not just a copy
  // held by the selection.
  EXPECT_EQ(data::bag().records()[0].stack_count, 9);
  // The pebble's limit of 0 would cut a stack of 5 to nothing; the result is held at 1.
  ASSERT_EQ(Eval("_DAT_MakeItem(" + std::to_string(kPebble) + ", 1, 0, 0)"), "true");
  EXPECT_EQ(Eval("DAT_SetSelectItemStack(5) and DAT_GetSelectItemStack()"), "1") << "never an empty stack";
}

TEST_F(SelectedItemBindings, NothingSelectedReadsAsZeroAndTheEmptyText) {
  // With no selection, the kind -2147483648 has no item to stand for and gives 0, as an unknown id
  // does. The setters answer false.
  const Row rows[] = {
      {"DAT_GetSelectItemID()", "0"},
      {"DAT_GetSelectItemType()", "0"},
      {"DAT_GetSelectItemStack()", "0"},
      {"DAT_GetSelectItemFlags()", "0"},
      {"DAT_GetSelectItemAppends()", "0"},
      {"type(_DAT_GetSelectItemShortName())", "string"},
      {"_DAT_GetSelectItemLongName() == ''", "true"},
      {"_DAT_GetSelectItemStackLimit(-2147483648)", "0"},
      {"_DAT_GetSelectItemStackLimit(0x06777777)", "0"},
      {"_DAT_GetSelectItemStackInit(-2147483648)", "0"},
      {"DAT_SetSelectItemStack(1)", "false"},
      {"DAT_SetSelectItemLevel(1)", "false"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

TEST_F(SelectedItemBindings, KindQueriesByType) {
  const Row rows[] = {
      {"_DAT_GetSelectItemStackInit(" + std::to_string(kHerb) + ")", "3"},
      {"_DAT_GetSelectItemStackInit(" + std::to_string(kSword) + ")", "1"},
      {"_DAT_GetSelectItemStackLimit(" + std::to_string(kHerb) + ")", "9"},
      {"_DAT_GetSelectItemAppendsLimit(" + std::to_string(kSword) + ")", "2"},
      {"_DAT_GetSelectItemAppendsLimit(" + std::to_string(kArmour) + ")", "1"},
      {"_DAT_GetSelectItemAppendsLimit(" + std::to_string(kHerb) + ")", "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
}

// Other code may shorten a list under the selection: the position then reads as nothing
// selected and the selection goes, without reading past the list.
TEST_F(SelectedItemBindings, APositionPastTheListsEndReadsAsNothingSelected) {
  data::bag().modify() = {IdentifiedItem(kHerb, 2), IdentifiedItem(kHerb, 4)};
  ASSERT_EQ(Eval("DAT_SelectItem(2)"), "true");
  // Shortens the bag behind the selection's back, so position 2 now lies past the end.
  data::bag().modify().pop_back();
  EXPECT_EQ(Eval("DAT_GetSelectItemStack()"), "0");
  EXPECT_EQ(Eval("DAT_HasSelectItem()"), "false");
  EXPECT_EQ(Eval("DAT_GetSelectItemGroup()"), "0");
  // Puts an equal item back at the old position. A selection that had merely been out of range
  // would now read index 2 again; 0 shows that the earlier read discarded it.
  data::bag().modify().push_back(IdentifiedItem(kHerb, 4));
  EXPECT_EQ(Eval("DAT_GetSelectItemIndex()"), "0") << "the stale selection was dropped";
}

}  // namespace
