// The scripts' selected-item bodies on the three item lists.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <time.h>

#include "data/items/item_list.h"
#include "data/script_bodies/selected_item_bodies.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace data = velkor::data;
using data::item_t;
using game_tables::Item;

constexpr int32_t kPotion = 0x06000001;  // stack limit 5
constexpr int32_t kSword = 0x07000001;
constexpr int32_t kArmour = 0x08000001;
constexpr int32_t kRace = 0x01;

// Gives each test a potion that stacks to 5, two kinds of gear and a storage of 50 records. Tests
// fill the bag through the helpers below and change the storage limit when room is what they
// check.
class SelectedItemsTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {Item(kPotion, 6, 0x01, 5), Item(kSword, 7, 0x01, kRace),
                                              Item(kArmour, 8, 0x01, kRace)});
    data::storage().set_limit(50);
  }

  // The count is written without a check against the stack limit, which lets tests build a potion
  // stack of 100,000. Gear keeps the count that init gave it.
  static item_t Make(int32_t id, int32_t count = 1) {
    item_t item;
    item.init(velkor::info::find_unitinf(id), 2);
    if (!item.is_equipment()) item.stack_count = count;
    return item;
  }
  // Sets the wearer and the curse directly on the record, so no equip rule takes part in the
  // setup.
  static item_t Worn(int32_t id, bool cursed = false) {
    item_t item = Make(id);
    item.wearer = kRace;
    if (cursed) item.flags |= item_t::kCursed;
    return item;
  }
  // Replaces the bag's whole contents. The storage is not touched, so a test that reuses it has to
  // empty it itself.
  static void Bag(std::vector<item_t> records) { data::bag().modify() = std::move(records); }
  // Returns the counts in list order, so comparisons also check which record is where. A piece of
  // gear counts as 1.
  static std::vector<int32_t> Counts(data::item_list_t& list) {
    std::vector<int32_t> counts;
    for (const item_t& item : list.records()) counts.push_back(item.count());
    return counts;
  }
};

// Positions start at 1 from the front and at -1 from the back: in a bag of three, -1 is index 2
// and -3 is index 0. Zero and anything past either end select nothing. The failing cases follow a
// successful one, so group 0 shows that a failed call also drops the earlier selection.
TEST_F(SelectedItemsTest, SelectCountsFromBothEnds) {
  Bag({Make(kPotion, 1), Make(kPotion, 2), Make(kSword)});
  struct Case {
    int32_t n;
    bool selected;
    int32_t index;
  };
  for (const Case& c : {Case{1, true, 0}, Case{-1, true, 2}, Case{-3, true, 0}, Case{0, false, 0},
                        Case{4, false, 0}, Case{-4, false, 0}}) {
    EXPECT_EQ(data::select_item(data::bag(), c.n), c.selected) << c.n;
    EXPECT_EQ(data::DAT_GetSelectItemGroup(), c.selected ? 1 : 0) << c.n;
    if (c.selected) {
      EXPECT_EQ(data::selected_item_cursor().index, c.index) << c.n;
    }
  }
}

TEST_F(SelectedItemsTest, OwnedItemIsAddedAndThenSelectedInItsList) {
  // An item held by the cursor itself lies in no list, which the group reports as -1. The cursor
  // owns it through the unique_ptr.
  data::selected_item_cursor().own_copy = std::make_unique<item_t>(Make(kPotion, 2));
  EXPECT_EQ(data::DAT_GetSelectItemGroup(), -1);
  EXPECT_EQ(data::can_add_item(data::storage()), data::item_ok);
  // The held item goes in whole: both potions land in one storage record, and the selection then
  // points at it there.
  EXPECT_TRUE(data::add_item(data::storage()));
  EXPECT_EQ(data::DAT_GetSelectItemGroup(), 2);
  EXPECT_EQ(Counts(data::storage()), (std::vector<int32_t>{2}));

  EXPECT_EQ(data::can_add_item(data::storage()), data::item_same_list);
  // Adding an item that already lies in a list moves a single piece, so the storage stack of 2
  // becomes 1 and the bag gains 1. The selection follows the piece into the bag.
  EXPECT_TRUE(data::add_item(data::bag())) << "one piece moves";
  EXPECT_EQ(data::DAT_GetSelectItemGroup(), 1);
  EXPECT_EQ(Counts(data::storage()), (std::vector<int32_t>{1}));
  EXPECT_EQ(Counts(data::bag()), (std::vector<int32_t>{1}));
  EXPECT_TRUE(data::find_item(data::storage()));
  EXPECT_EQ(data::DAT_GetSelectItemGroup(), 2);

  data::clear_selection();
  // With nothing selected, the check answers with code 2, and both adding and finding fail.
  EXPECT_EQ(data::can_add_item(data::bag()), 2);
  EXPECT_FALSE(data::add_item(data::bag()));
  EXPECT_FALSE(data::find_item(data::bag()));
}

TEST_F(SelectedItemsTest, FlagRequestKeepsTheMaskedBits) {
  Bag({Make(kPotion, 1), Make(kSword)});
  data::select_item(data::bag(), 1);
  const uint32_t before = data::bag().records()[0].flags;
  // Requesting every bit shows the filter: bits under the kept mask hold their old value whatever
  // the script passes.
  EXPECT_TRUE(data::DAT_SetSelectItemFlags(0xffffffffu));
  const uint32_t after = data::bag().records()[0].flags;
  EXPECT_EQ(after & data::item_flags_kept_mask, before & data::item_flags_kept_mask);
  EXPECT_EQ(after & item_t::kCursed, 0u) << "an ordinary item is never cursed by a script";
  EXPECT_EQ(after & 0x80u, 0x80u);

  data::select_item(data::bag(), 2);
  // Unlike the potion, gear accepts the curse bit from a script, while the 0x08 requested along
  // with it is still ignored.
  EXPECT_TRUE(data::DAT_SetSelectItemFlags(item_t::kCursed | 0x08));
  const item_t& sword = data::bag().records()[1];
  EXPECT_TRUE(sword.is_cursed());
  EXPECT_EQ(sword.flags & 0x08, 0u) << "identification bits stay";
  data::clear_selection();
  EXPECT_FALSE(data::DAT_SetSelectItemFlags(0x80));
}

// The return value tells whether a whole record disappeared, not whether pieces were taken.
TEST_F(SelectedItemsTest, EraseTakesPiecesFromTheEnd) {
  Bag({Make(kPotion, 5)});
  EXPECT_FALSE(data::erase_items(kPotion, 3)) << "no record was erased";
  EXPECT_EQ(Counts(data::bag()), (std::vector<int32_t>{2}));

  // Taking 3 from stacks of 2 and 2 uses up the last record and one piece of the first, which
  // leaves a single stack of 1.
  Bag({Make(kPotion, 2), Make(kPotion, 2)});
  EXPECT_TRUE(data::erase_items(kPotion, 3));
  EXPECT_EQ(Counts(data::bag()), (std::vector<int32_t>{1}));

  Bag({Worn(kSword), Make(kSword), Worn(kArmour, true)});
  EXPECT_TRUE(data::erase_items(kSword, 1));
  ASSERT_EQ(data::bag().records().size(), 2u);
  EXPECT_EQ(data::bag().records()[0].wearer, kRace) << "unworn records go first";
  // Asking for 9 when one piece exists erases what is there and still succeeds.
  EXPECT_TRUE(data::erase_items(kArmour, 9)) << "worn cursed gear is erased while worn";
  EXPECT_TRUE(data::erase_items(kSword, 9));
  EXPECT_TRUE(data::bag().records().empty());
  EXPECT_FALSE(data::erase_items(0, 1));
  EXPECT_FALSE(data::erase_items(kSword, 0));
}

TEST_F(SelectedItemsTest, AllStorageModeTwoKeepsWornGearWorn) {
  Bag({Make(kPotion, 3), Worn(kSword), Make(kArmour), Worn(kArmour, true)});
  // The check's code does not stop the move: it reports the cursed armour, yet that armour ends up
  // in storage beside the unworn one and the 3 potions. Only the worn, uncursed sword is back in
  // the bag, still worn.
  EXPECT_EQ(data::DAT_CanAllStorage(2), data::item_cursed_in_way);
  EXPECT_TRUE(data::DAT_AllStorage(2)) << "the bag was empty before the worn sword came back";
  ASSERT_EQ(data::bag().records().size(), 1u);
  EXPECT_EQ(data::bag().records()[0].id, kSword);
  EXPECT_EQ(data::bag().records()[0].wearer, kRace);
  EXPECT_EQ(Counts(data::storage()), (std::vector<int32_t>{1, 1, 3}));
  EXPECT_EQ(data::DAT_GetSelectItemGroup(), 0);

  Bag({Make(kPotion, 3)});
  data::storage().clear();
  data::storage().set_limit(50);
  EXPECT_EQ(data::DAT_CanAllStorage(2), 0);
  EXPECT_EQ(data::DAT_CanAllStorage(0), 0);
  EXPECT_TRUE(data::DAT_AllStorage(2));
  EXPECT_TRUE(data::bag().records().empty());
  EXPECT_TRUE(data::DAT_AllStorage(2)) << "an empty bag";
}

TEST_F(SelectedItemsTest, AllStorageLeavesWhatTheStorageCannotTake) {
  // Sword and armour need a record each, so a limit of 1 takes one and leaves the other in the
  // bag. The call returns false because the bag was not emptied.
  data::storage().set_limit(1);
  Bag({Make(kSword), Make(kArmour)});
  EXPECT_EQ(data::DAT_CanAllStorage(3), data::item_no_room);
  EXPECT_FALSE(data::DAT_AllStorage(3));
  EXPECT_EQ(data::storage().records().size(), 1u);
  EXPECT_EQ(data::bag().records().size(), 1u) << "nothing lost, nothing overfilled";
}

TEST_F(SelectedItemsTest, AllStorageFillsStacksAndNewRecordsAsPieceByPieceMovesWould) {
  // Each row starts with 4 potions stored and 5 + 5 in the bag, 14 in all. Three records hold them
  // as 5, 5, 4. Two records hold 10 and leave 4. One record takes a single piece, which leaves 9
  // as 5 and 4, since pieces come off the last stack first.
  struct Row {
    int32_t storage_limit;
    bool emptied;
    int can_code;
    std::vector<int32_t> stored;
    std::vector<int32_t> left;
  } rows[] = {
      {3, true, 0, {5, 5, 4}, {}},
      {2, false, data::item_no_room, {5, 5}, {4}},
      {1, false, data::item_no_room, {5}, {5, 4}},
  };
  for (const Row& row : rows) {
    data::storage().clear();
    data::storage().set_limit(row.storage_limit);
    data::storage().modify() = {Make(kPotion, 4)};
    Bag({Make(kPotion, 5), Make(kPotion, 5)});
    EXPECT_EQ(data::DAT_CanAllStorage(3), row.can_code) << row.storage_limit;
    // The check has to work out the outcome without changing either list, because the real move
    // below starts from the same contents.
    EXPECT_EQ(Counts(data::bag()), (std::vector<int32_t>{5, 5})) << "the check moves nothing";
    EXPECT_EQ(data::DAT_AllStorage(3), row.emptied) << row.storage_limit;
    EXPECT_EQ(Counts(data::storage()), row.stored) << row.storage_limit;
    EXPECT_EQ(Counts(data::bag()), row.left) << row.storage_limit;
  }
}

TEST_F(SelectedItemsTest, AllStorageOfAHugeStackTakesTimeByStacksNotByPieces) {
  // With a limit of -1 the storage accepts all the records this move makes: 100,000 potions at 5 a
  // stack give 20,000 records.
  data::storage().set_limit(-1);
  Bag({Make(kPotion, 100'000)});
  timespec started{}, ended{};
  // The monotonic clock is not moved by changes to the system time, so the difference is real
  // elapsed time.
  clock_gettime(CLOCK_MONOTONIC, &started);
  EXPECT_EQ(data::DAT_CanAllStorage(3), 0);
  EXPECT_TRUE(data::DAT_AllStorage(3));
  clock_gettime(CLOCK_MONOTONIC, &ended);
  // One piece at a time would take minutes; by stacks it is milliseconds, even on a loaded machine.
  EXPECT_LT((ended.tv_sec - started.tv_sec) + (ended.tv_nsec - started.tv_nsec) * 1e-9, 2.0);
  EXPECT_EQ(data::storage().records().size(), 20'000u);
  // A stack no save can hold any more still counts without overflow.
  data::storage().clear();
  data::storage().set_limit(2);
  // Two records of 5 take 10 pieces, so INT32_MAX - 10 must remain. Adding to a count this large
  // would overflow an int32_t.
  Bag({Make(kPotion, INT32_MAX)});
  EXPECT_EQ(data::DAT_CanAllStorage(3), data::item_no_room);
  EXPECT_FALSE(data::DAT_AllStorage(3));
  EXPECT_EQ(Counts(data::bag()), (std::vector<int32_t>{INT32_MAX - 10}));
}

TEST_F(SelectedItemsTest, StaticFlagsAndStackLimit) {
  // Gear and potion differ in bit 0x01, and gear has a stack limit of 1.
  EXPECT_EQ(data::DAT_GetSelectItemStaticFlags(velkor::info::find_unitinf(kSword)), 0x11u);
  EXPECT_EQ(data::DAT_GetSelectItemStaticFlags(velkor::info::find_unitinf(kPotion)), 0x10u);
  EXPECT_EQ(data::DAT_GetSelectItemStackLimit(velkor::info::find_unitinf(kPotion)), 5);
  EXPECT_EQ(data::DAT_GetSelectItemStackLimit(velkor::info::find_unitinf(kSword)), 1);
}

TEST_F(SelectedItemsTest, AutoRollNeedsGearAndAFloor) {
  // The four generators are seeded in order from one default-seeded generator: each takes the next
  // output as its low 32 bits and keeps the default seed's high half. Changing the order or the
  // number of draws changes every later state.
  const velkor::Xorshift::xorshift_t<64>* group = data::fallback_generator_group();
  velkor::Xorshift::xorshift_t<64> seeds;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(group[i].state() >> 32, velkor::Xorshift::xorshift_t<64>::kDefaultSeed >> 32) << i;
    EXPECT_EQ(static_cast<uint32_t>(group[i].state()), seeds.next()) << i;
  }
  auto floor = game_tables::Zeroed<velkor::info::floorinf_t>();
  floor.id = 1001;
  floor.level = 3;
  Write<velkor::info::floorinf_t>("btFloor", {floor});
  item_t sword = Make(kSword);
  // A known level and a set mark make the outcome visible: refused calls must leave level 7, and
  // the successful one must clear the mark.
  sword.level = 7;
  sword.flags |= item_t::kMark;
  Bag({Make(kPotion, 1), sword});
  // The refusals are tried one at a time: no selection, then a potion, then a sword with an
  // unknown floor. Only the sword with floor 1001 passes.
  EXPECT_FALSE(data::DAT_SetSelectEquopmentAutoLF(1001)) << "nothing selected";
  data::select_item(data::bag(), 1);
  EXPECT_FALSE(data::DAT_SetSelectEquopmentAutoLF(1001)) << "not gear of type 7 or 8";
  data::select_item(data::bag(), 2);
  EXPECT_FALSE(data::DAT_SetSelectEquopmentAutoLF(999)) << "no floor record";
  EXPECT_EQ(data::bag().records()[1].level, 7);
  EXPECT_TRUE(data::DAT_SetSelectEquopmentAutoLF(1001));
  EXPECT_EQ(data::bag().records()[1].flags & item_t::kMark, 0u);
}

}  // namespace
