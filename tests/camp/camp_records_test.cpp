// The camp's record predicates, the item copy and key, and newly pressed keys, as tables.
#include <gtest/gtest.h>

#include "camp/camp_records.h"
#include "data/items/item_record.h"
#include "data/keys/key_config.h"
#include "device/input/input_snapshot.h"
#include "vlib/records/fld_table_records.h"

namespace {

using namespace velkor::camp;

// Feeds the camp's small record and key functions with hand-made input and checks each answer. The
// tests share no state, so they can run in any order. Within a test a few values are kept from one
// step to the next on purpose, to show which fields a call leaves alone.
TEST(CampRecordsTest, ValueOrDefaultReadsTheByteUnlessUnset) {
  struct row_t {
    int8_t byte;
    // 127 means unset: the fallback is taken but raised to at least 1, so -3 and 0 give 1 while 5
    // stays 5. Other bytes, 0 and -5 included, come back unchanged.
    int32_t fallback;
    int32_t expected;
  } const rows[] = {{127, -3, 1}, {127, 0, 1}, {127, 5, 5}, {-5, 9, -5}, {0, 9, 0}, {126, 9, 126}};
  for (const row_t& row : rows) EXPECT_EQ(value_or_default(row.byte, row.fallback), row.expected) << int(row.byte);
}

// Kind and category count together: 0x21000063 is listed with kind 11 but is a unit 63 with kind
// 8.
TEST(CampRecordsTest, KindAndCategoryTests) {
  struct row_t {
    int32_t kind;
    int32_t category;
    bool listed, unit_61, unit_60, unit_63;
  } const rows[] = {
      {6, 0x21000061, true, true, false, false},   {10, 0x21000060, true, false, true, false},
      {11, 0x21000063, true, false, false, false}, {8, 0x21000063, false, false, false, true},
      {5, 0x21000061, false, false, false, false}, {7, 0x21000062, false, false, false, false},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.kind);
    velkor::info::unitinf_t record{};
    record.kind = row.kind;
    record.family_id = row.category;
    EXPECT_EQ(is_listed_kind(record), row.listed);
    EXPECT_EQ(is_unit_61(record), row.unit_61);
    EXPECT_EQ(is_unit_60(record), row.unit_60);
    EXPECT_EQ(is_unit_63(record), row.unit_63);
  }
}

TEST(CampRecordsTest, ItemCopyTakesOnlyTheFieldsOfItsKind) {
  velkor::data::item_t ordinary;
  ordinary.id = 7;
  ordinary.stack_count = 3;
  ordinary.decay = 0.5f;
  velkor::data::item_t to;
  to.abilities[0] = 11;
  to.level = 4;
  copy_item(to, ordinary);
  EXPECT_EQ(to.stack_count, 3);
  EXPECT_EQ(to.decay, 0.5f);
  EXPECT_EQ(to.abilities[0], 11);
  EXPECT_EQ(to.level, 4);
  EXPECT_EQ(item_key(to), std::make_pair(7, 0));

  velkor::data::item_t weapon;
  weapon.id = 9;
  weapon.flags = velkor::data::item_t::kEquipment;
  weapon.level = 2;
  weapon.abilities[1] = 5;
  // Differs from the 3 copied earlier, so finding 8 afterwards proves that copying equipment
  // leaves the stack count alone.
  to.stack_count = 8;
  copy_item(to, weapon);
  EXPECT_EQ(to.level, 2);
  EXPECT_EQ(to.abilities[1], 5);
  EXPECT_EQ(to.stack_count, 8);
  // The level enters the key for equipment; the ordinary item above gave 0 although the target's
  // level was 4.
  EXPECT_EQ(item_key(to), std::make_pair(9, 2));
}

TEST(CampRecordsTest, KeyIsNewlyPressedOnlyOnItsFirstPoll) {
  InputSnapshot input;
  input.keys[0x41] = 0x80;
  input.keys[0x42] = 0x80;
  input.previous_keys[0x42] = 0x80;
  input.keys[0x90] = 0x80;
  EXPECT_TRUE(key_newly_pressed(input, 0x41));
  EXPECT_FALSE(key_newly_pressed(input, 0x42));  // held
  EXPECT_FALSE(key_newly_pressed(input, 0x43));
  EXPECT_FALSE(key_newly_pressed(input, 0x90));  // beyond the table
}

// On Windows these are the right Win, Shift, Ctrl and Alt keys; 0x5D is a key of its own and
// stays.
TEST(CampRecordsTest, RightModifierKeysFoldOntoTheLeftOnes) {
  struct row_t {
    unsigned key;
    unsigned folded;
  } const rows[] = {{0x5C, 0x5B}, {0xA1, 0xA0}, {0xA3, 0xA2}, {0xA5, 0xA4}, {0xA0, 0xA0}, {0x5D, 0x5D}};
  for (const row_t& row : rows) EXPECT_EQ(velkor::data::canonical_vk(row.key), row.folded) << row.key;
}

}  // namespace
