/*
 * Checks item lists and the records in them: adding, stacking, erasing, moving between lists, the
 * stored form, searching and the cursor. A small item table with two stackable kinds, a sword and
 * an armour is written first, because items are set up from their table records. Most tests build
 * lists directly with ListOf and then compare the counts that remain. The bounds at work are the
 * stack limit of a kind and the record limit of a list, and a full list can still take pieces that
 * fit an existing stack.
 */
#include "data/items/item_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "data/sections/game_variables.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;
using data::item_list_t;
using data::item_t;
using game_tables::Item;

// The top byte of each id matches the item type given to its table record below.
constexpr int32_t kPotion = 0x06000001;   // stack limit 5
constexpr int32_t kHerb = 0x06000002;     // stack limit 5, not identified by default
constexpr int32_t kSword = 0x07000001;    // race mask 0x01
constexpr int32_t kArmour = 0x08000001;

class ItemListTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    // The base set-up must run first, as it selects the folder that the table is written to and
    // read from.
    GameTablesTest::SetUp();
    // For the sword, a type 7 item, the last argument is a race mask and not a stack limit.
    Write<velkor::info::unitinf_t>("btUnit", {Item(kPotion, 6, 0x01, 5), Item(kHerb, 6, 0x00, 5),
                                              Item(kSword, 7, 0x09, 0x01), Item(kArmour, 8, 0x01)});
  }

  // The table must be loaded before this is called. Mode 1 is used for unidentified items, and the
  // count is ignored for equipment.
  static item_t Make(int32_t id, int32_t count = 1, int mode = 2) {
    item_t item;
    item.init(velkor::info::find_unitinf(id), mode);
    if (!item.is_equipment()) item.stack_count = count;
    return item;
  }
};

// Puts the records in without going through add(), so a test can start from partly filled stacks
// that add() would have joined.
item_list_t ListOf(int32_t limit, std::vector<item_t> records) {
  item_list_t list(item_list_t::kind_t::storage);
  list.clear();
  list.modify() = std::move(records);
  list.set_limit(limit);
  return list;
}

// A piece of equipment counts as 1.
std::vector<int32_t> Counts(item_list_t& list) {
  std::vector<int32_t> counts;
  for (const item_t& item : list.records()) counts.push_back(item.count());
  return counts;
}

TEST_F(ItemListTest, CheckAddAndAddFollowStackAndListLimits) {
  struct Case {
    const char* name;
    int32_t limit;
    std::vector<int32_t> stacks;  // potion stacks already there
    item_t item;
    int expected_code;
    std::vector<int32_t> counts_after_add;  // empty: add not tried
  };
  item_t unidentified = Make(kHerb, 1, 1);
  // In the first case 3 + 9 = 12 potions: the stack fills to 5 and the other 7 become one record,
  // above the stack limit. With room for one record, 3 + 2 = 5 fits but 3 + 3 = 6 is refused
  // whole. The unidentified herb starts from an empty list, so it takes the one free record; its
  // refusal is checked after the loop.
  const Case cases[] = {
      {"fills the stack, the rest stays one record", 5, {3}, Make(kPotion, 9), data::item_ok, {5, 7}},
      {"full list, two fit the stack", 1, {3}, Make(kPotion, 2), data::item_ok, {5}},
      {"full list, three do not fit", 1, {3}, Make(kPotion, 3), data::item_no_room, {}},
      {"full list, unidentified never stacks", 1, {}, unidentified, data::item_ok, {}},
      {"full list refuses equipment", 1, {3}, Make(kSword), data::item_no_room, {}},
      {"count 0 is no record", 5, {}, Make(kPotion, 0), data::item_invalid, {}},
      {"id 0 is no record", 5, {}, item_t(), data::item_invalid, {}},
      {"room below the limit", 3, {5, 5}, Make(kPotion, 4), data::item_ok, {5, 5, 4}},
  };
  for (const Case& c : cases) {
    std::vector<item_t> records;
    for (int32_t count : c.stacks) records.push_back(Make(kPotion, count));
    item_list_t list = ListOf(c.limit, records);
    EXPECT_EQ(list.check_add(c.item), c.expected_code) << c.name;
    if (!c.counts_after_add.empty()) {
      list.add(c.item);
      EXPECT_EQ(Counts(list), c.counts_after_add) << c.name;
    }
  }
  // An unidentified herb cannot join a herb stack with room once the list is full.
  item_list_t full = ListOf(1, {Make(kHerb, 1, 1)});
  EXPECT_EQ(full.check_add(Make(kHerb, 1, 1)), data::item_no_room);
}

TEST_F(ItemListTest, MergeStacksTakesPiecesFromTheLastRecordsFirst) {
  item_list_t list = ListOf(10, {Make(kPotion, 2), Make(kArmour), Make(kPotion, 3), Make(kPotion, 4)});
  list.merge_stacks();
  // The 2 + 3 + 4 = 9 potions need two stacks of at most 5, so one of the three potion records
  // goes; the armour keeps its place between them.
  ASSERT_EQ(list.records().size(), 3u);
  EXPECT_EQ(list.records()[0].count(), 5);
  EXPECT_EQ(list.records()[1].id, kArmour);
  EXPECT_EQ(list.records()[2].count(), 4);
}

TEST_F(ItemListTest, EraseTakesOnePieceOrTheRecord) {
  item_list_t list = ListOf(10, {Make(kPotion, 3), Make(kPotion, 1)});
  // With false one piece is taken. The result tells whether the record is still there: 3 becomes 2
  // and stays, while the single potion at index 1 goes with its record.
  EXPECT_TRUE(list.erase(0, false));
  EXPECT_EQ(list.records()[0].count(), 2);
  EXPECT_FALSE(list.erase(1, false));
  EXPECT_EQ(list.records().size(), 1u);
  EXPECT_EQ(list.check_erase(5), data::item_not_in_list);
}

TEST_F(ItemListTest, MovingAStackStopsWhenTheTargetIsFull) {
  item_list_t target = ListOf(1, {Make(kPotion, 3)});
  item_list_t source = ListOf(10, {Make(kPotion, 4)});
  // The move is allowed although the whole stack does not fit; some pieces do, and that is enough
  // here.
  ASSERT_EQ(item_list_t::check_move(target, source, 0), data::item_ok);
  // Two of the four potions bring the target from 3 to 5, and the other two stay in the source.
  // The result reports that the source record remains, and where.
  const auto [still_there, position] = item_list_t::move(target, source, 0, true);
  EXPECT_TRUE(still_there);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(Counts(target), std::vector<int32_t>{5});
  EXPECT_EQ(Counts(source), std::vector<int32_t>{2});
  EXPECT_EQ(item_list_t::check_move(source, source, 0), data::item_same_list);
}

TEST_F(ItemListTest, MovingWornGearTakesItOffAndCursedGearStays) {
  item_t worn = Make(kArmour);
  worn.wearer = 10;
  item_t cursed = Make(kSword);
  cursed.wearer = 10;
  cursed.flags |= item_t::kCursed;
  item_list_t source = ListOf(10, {worn, cursed});
  item_list_t target = ListOf(10, {});
  // Cursed gear that is being worn cannot be moved out of its list.
  EXPECT_EQ(item_list_t::check_move(target, source, 1), data::item_cursed_in_way);

  const int32_t count_before = data::player_passives_change_count();
  item_list_t::move(target, source, 0, false);
  // Taking worn gear off changes what the wearer gains from it, so the player's passives have to
  // be invalidated.
  EXPECT_NE(data::player_passives_change_count(), count_before);
  ASSERT_EQ(target.records().size(), 1u);
  EXPECT_EQ(target.records()[0].wearer, 0);
  ASSERT_EQ(source.records().size(), 1u);
  EXPECT_EQ(source.records()[0].id, kSword);

  int32_t moved = 0;
  // The cursed sword is all that is left in the source, so the trial counts no record.
  EXPECT_FALSE(item_list_t::can_move_all(target, source, moved));
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(source.records().size(), 1u) << "the trial leaves the lists alone";
}

TEST_F(ItemListTest, MoveAllMovesEveryRecordThatFits) {
  item_list_t source = ListOf(10, {Make(kPotion, 2), Make(kArmour), Make(kPotion, 1)});
  item_list_t target = ListOf(2, {});
  int32_t moved = 0;
  EXPECT_TRUE(item_list_t::move_all(target, source, moved)) << "the last potion joins the stack in a full list";
  // Counts records, not pieces: four pieces moved as three records.
  EXPECT_EQ(moved, 3);
  EXPECT_EQ(Counts(target), (std::vector<int32_t>{3, 1}));

  item_list_t more = ListOf(10, {Make(kSword)});
  EXPECT_FALSE(item_list_t::move_all(target, more, moved));
  // The count is set anew by each call and does not add to the 3 from before.
  EXPECT_EQ(moved, 0);
}

// Writes the list limit and then one nested array per record, with as many values as the test
// gives, so records can be cut short in ways encode() would not produce.
std::vector<uint8_t> ListBytes(uint32_t limit, const std::vector<std::vector<int64_t>>& records) {
  velkor::tree_array_writer_t writer;
  writer.write_uint(limit);
  for (const auto& record : records) {
    velkor::tree_array_writer_t nested = velkor::tree_array_writer_t::open_nested(writer);
    for (int64_t value : record) nested.write_int64(value);
  }
  return writer.finish();
}

TEST_F(ItemListTest, StoredFormKeepsEachMarkBitAndClearsItOnReading) {
  struct Case {
    int32_t wearer;
    int32_t level;
    int32_t ability1;
    int32_t ability2;
  };
  // Sets each optional field alone, then all of them together, so that a mark taken for its
  // neighbour would put the value in the wrong field.
  const Case cases[] = {{0, 0, 0, 0}, {10, 0, 0, 0}, {0, -3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 7}, {20, 5, 3, 9}};
  for (const Case& c : cases) {
    item_t sword = Make(kSword);
    sword.wearer = c.wearer;
    sword.level = c.level;
    sword.abilities[0] = c.ability1;
    sword.abilities[1] = c.ability2;
    item_t potion = Make(kPotion, 4);
    // 2.5 is exact in binary, so an exact comparison after reading is sound.
    potion.decay = 2.5f;
    item_list_t list = ListOf(7, {sword, potion});
    const std::vector<uint8_t> bytes = list.encode();

    item_list_t loaded(item_list_t::kind_t::storage);
    loaded.set_stored(bytes.data(), bytes.data() + bytes.size());
    ASSERT_EQ(loaded.records().size(), 2u);
    EXPECT_EQ(loaded.limit(), 7);
    EXPECT_TRUE(loaded.records()[0] == sword) << c.wearer << " " << c.level << " " << c.ability1;
    EXPECT_EQ(loaded.records()[0].flags, sword.flags) << "the mark bits are cleared after reading";
    EXPECT_TRUE(loaded.records()[1] == potion);
  }
}

TEST_F(ItemListTest, ShortStoredRecordsDecodeWithZeros) {
  // The second record's flag word 0x41 holds the mark 0x40, which says that a first ability
  // follows, here 6. The potion record ends before its count, which then reads as 0.
  const std::vector<uint8_t> bytes = ListBytes(4, {{kSword, 0x01}, {kSword, 0x41, 6}, {kPotion, 0x10}});
  item_list_t list(item_list_t::kind_t::bag);
  list.set_stored(bytes.data(), bytes.data() + bytes.size());
  ASSERT_EQ(list.records().size(), 3u);
  const item_t& plain = list.records()[0];
  EXPECT_EQ(plain.wearer, 0);
  EXPECT_EQ(plain.level, 0);
  EXPECT_EQ(plain.abilities[0], 0);
  EXPECT_EQ(list.records()[1].abilities[0], 6);
  EXPECT_EQ(list.records()[1].abilities[1], 0);
  // The mark 0x40 is taken off after reading, and 0x01 remains.
  EXPECT_EQ(list.records()[1].flags, 0x01u);
  EXPECT_EQ(list.records()[2].stack_count, 0);

  // The same bytes carry a limit of 4, which this kind of list ignores.
  item_list_t box(item_list_t::kind_t::delivery);
  box.set_stored(bytes.data(), bytes.data() + bytes.size());
  EXPECT_EQ(box.limit(), -1) << "the delivery box is never limited";
}

TEST_F(ItemListTest, ListsStartWithTheirLimits) {
  // Configuration entry 0 gives the bag's limit. Writing the configuration also resets the game
  // data, so the lists start over with the new value.
  WriteConfig({{0, 20}});
  EXPECT_EQ(data::bag().limit(), 20);
  EXPECT_EQ(data::storage().limit(), 1) << "the storage settings' base";
  EXPECT_EQ(data::delivery_box().limit(), -1);
}

TEST_F(ItemListTest, FindBestPrefersUnwornEquipmentAndSmallStacks) {
  item_t better_worn = Make(kSword);
  better_worn.wearer = 10;
  better_worn.abilities[0] = 3;
  item_t plain = Make(kSword);
  item_t unidentified = Make(kSword, 1, 1);
  item_list_t list = ListOf(10, {unidentified, better_worn, plain, Make(kPotion, 4), Make(kPotion, 2)});
  // Index 0 is unidentified and index 1 is worn, so the plain sword at index 2 wins, although the
  // worn one has an ability.
  EXPECT_EQ(list.find_best(kSword, 0, 10), 2);
  EXPECT_EQ(list.find_best(kSword, 1, 10), item_list_t::npos);
  // Between stacks of 4 and 2 the smaller is chosen, at index 4.
  EXPECT_EQ(list.find_best(kPotion, 0, 0), 4);
  EXPECT_EQ(list.find_best(0, 0, 0), item_list_t::npos);
}

TEST_F(ItemListTest, StackingComparesIdentificationCurseAndEquipmentWords) {
  item_t a = Make(kPotion, 2);
  item_t b = Make(kPotion, 3);
  // Stacking ignores the counts, which equality does compare.
  EXPECT_TRUE(a.can_stack_with(b));
  EXPECT_FALSE(a == b);
  b.flags &= ~item_t::kIdentified;  // the kind's default: identified
  // The potion's kind is identified by default, so a missing flag on the record makes no
  // difference.
  EXPECT_TRUE(a.can_stack_with(b));
  b.flags |= 0x20000;
  EXPECT_FALSE(a.can_stack_with(b));

  item_t s1 = Make(kSword);
  item_t s2 = Make(kSword);
  s2.wearer = 10;
  // Who wears an item does not matter for stacking, but its level does.
  EXPECT_TRUE(s1.can_stack_with(s2));
  s2.level = 1;
  EXPECT_FALSE(s1.can_stack_with(s2));
  EXPECT_TRUE(s1 < s2);
  // The potion's id is lower than the sword's; for items of one kind, the count decides in the
  // next line.
  EXPECT_TRUE(a < s1);
  EXPECT_TRUE(Make(kPotion, 1) < Make(kPotion, 2));
}

TEST_F(ItemListTest, CursorFollowsTheListAndItsOwnCopy) {
  data::selected_item_cursor_t& cursor = data::selected_item_cursor();
  data::bag().modify().push_back(Make(kPotion, 2));
  cursor.select(&data::bag(), 0);
  ASSERT_NE(cursor.selected(), nullptr);
  EXPECT_EQ(cursor.selected()->id, kPotion);
  cursor.select(&data::bag(), 1);
  // Index 1 is past the only record, so nothing is selected, and the cursor gives null.
  EXPECT_EQ(cursor.selected(), nullptr);
  Reload();
  // The reset also clears the cursor's list, so that it does not keep a selection from the old
  // game data.
  EXPECT_EQ(cursor.list, nullptr);
}

}  // namespace
