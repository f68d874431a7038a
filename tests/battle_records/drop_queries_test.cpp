/*
 * Runs the drop queries on small tables written by each test and compares the ids and weights that
 * come back. A query reads a difficulty table, such as btDroppednormal, together with a mode
 * table, such as btDropped, and the current game mode decides which pair. The plain lists obey a
 * record's level window and step, while the weighted lists go by its curve, so one record can be
 * in one list and absent from the other. Item placement classes and the summing of weights are
 * checked without tables.
 */
#include "battle_records/drop_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle_records/drop_records.h"
#include "battle_records/game_mode_state.h"
#include "vlib/log.h"
#include "tests/data/game_tables_fixture.h"

namespace {

namespace info = velkor::info;
namespace battle = velkor::battle;
using game_tables::Zeroed;

template <class Table>
Table Drop(int32_t id, uint8_t mode_bits, std::initializer_list<int16_t> curve1, int16_t lo = 1, int16_t hi = 99,
           int32_t step = 1) {
  auto record = Zeroed<Table>();
  record.id = id;
  record.level_lo = lo;
  record.level_hi = hi;
  record.level_step = step;
  // The copy has no bound of its own, so the list must not be longer than curve1.
  std::copy(curve1.begin(), curve1.end(), record.curve1);
  record.mode_bits = mode_bits;
  return record;
}

// Keeps the order of the entries, so comparisons with the result check the order as well as the
// ids.
std::vector<int32_t> Ids(const battle::weighted_ids_t& list) {
  std::vector<int32_t> ids;
  for (const auto& entry : list.entries) ids.push_back(entry.value);
  return ids;
}

// The reset between tests unloads the drop tables and zeroes the game mode.
using DropQueriesTest = game_tables::GameTablesTest;

// One table holds a record of each kind, and each query must pick out its own: top byte 0x01 for
// collect_dropped, 0x21 and 0x30 for items, and 0x26, 0x29 or 0x2A for stops. Weights differ
// between the stops so that a wrong pick also shows in the total.
TEST_F(DropQueriesTest, KindsAreSortedByTopByteAndStopsBySelectorSign) {
  const std::vector<info::droppedinf_normal_t> normal = {
      Drop<info::droppedinf_normal_t>(0x00000005, 1, {1, 99, 100, 100}),  // a seal
      Drop<info::droppedinf_normal_t>(0x01000001, 1, {1, 99, 100, 100}),
      Drop<info::droppedinf_normal_t>(0x21000010, 1, {1, 99, 100, 100}),
      Drop<info::droppedinf_normal_t>(0x260003F4, 1, {1, 99, 200, 200}),
      Drop<info::droppedinf_normal_t>(0x290003F5, 1, {1, 99, 300, 300}),
      Drop<info::droppedinf_normal_t>(0x2A0003F6, 1, {1, 99, 400, 400}),
      Drop<info::droppedinf_normal_t>(0x30000001, 1, {1, 99, 50, 50}),
      Drop<info::droppedinf_normal_t>(static_cast<int32_t>(0x81000001u), 1, {1, 99, 100, 100}),
  };
  Write("btDroppednormal", normal);
  EXPECT_EQ(battle::collect_dropped(5, 0), (std::vector<int32_t>{0x01000001}));
  EXPECT_EQ(Ids(battle::collect_dropped_by_level(5, 0)), (std::vector<int32_t>{0x01000001}));
  EXPECT_EQ(battle::collect_dropped_items(5, 0), (std::vector<int32_t>{0x21000010, 0x30000001}))
      << "negative ids and seals are no items";
  const battle::weighted_ids_t items = battle::dropped_candidates(5, 0);
  EXPECT_EQ(Ids(items), (std::vector<int32_t>{0x21000010, 0x30000001}));
  // Weight 100 gives 1.0 for 0x21000010 and weight 50 gives 0.5 for 0x30000001.
  EXPECT_DOUBLE_EQ(items.total, 1.5);
  // The sign of the selector alone picks the stop: negative takes top byte 0x29, zero takes 0x26
  // and positive takes 0x2A.
  const struct {
    int32_t selector;
    int32_t id;
    double weight;
  } stops[] = {{-5, 0x290003F5, 3.0}, {0, 0x260003F4, 2.0}, {7, 0x2A0003F6, 4.0}};
  for (const auto& stop : stops) {
    EXPECT_EQ(battle::collect_dropped_by_sign(5, 0, stop.selector), (std::vector<int32_t>{stop.id})) << stop.selector;
    const battle::weighted_ids_t list = battle::collect_dropped_weighted(5, 0, stop.selector);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{stop.id})) << stop.selector;
    EXPECT_DOUBLE_EQ(list.total, stop.weight);
  }
}

// A difficulty record whose mode bits fit the current mode hides the mode table's record of the
// same id. This holds even at a level where the difficulty record itself is not listed, so the id
// is then missing altogether instead of falling back to the mode table.
TEST_F(DropQueriesTest, AcceptedDifficultyRecordsShadowTheModeTableEvenWhenTheLevelDropsThem) {
  // Bit 0x01 with window 3..9 step 3 in the difficulty table; the same id in the mode table.
  Write("btDroppednormal", std::vector<info::droppedinf_normal_t>{
                               Drop<info::droppedinf_normal_t>(0x01000002, 0x01, {3, 9, 100, 100}, 3, 9, 3),
                               Drop<info::droppedinf_normal_t>(0x01000003, 0x20, {1, 99, 100, 100})});
  // These records have no mode bits and are still listed, so the bits filter the difficulty table
  // only.
  Write("btDropped", std::vector<info::droppedinf_nml_dungeon_t>{
                         Drop<info::droppedinf_nml_dungeon_t>(0x01000002, 0, {1, 99, 100, 100}),
                         Drop<info::droppedinf_nml_dungeon_t>(0x01000003, 0, {1, 99, 700, 700})});
  // With window 3..9 and step 3, id 0x01000002 is listed at 3, 6 and 9, where level - 3 divides by
  // 3. Level 4 is off the step and level 10 is past the window, and the mode table's copy, open
  // from 1 to 99, must not step in at either.
  const struct {
    int32_t level;
    std::vector<int32_t> ids;
  } cases[] = {{3, {0x01000002, 0x01000003}}, {4, {0x01000003}}, {6, {0x01000002, 0x01000003}},
               {9, {0x01000002, 0x01000003}}, {10, {0x01000003}}};
  for (const auto& c : cases) EXPECT_EQ(battle::collect_dropped(c.level, 0), c.ids) << "level " << c.level;
  // The rejected difficulty record (bit 0x20 on a normal floor) does not shadow: the mode
  // table's weight 7 counts.
  const battle::weighted_ids_t weighted = battle::collect_dropped_by_level(10, 0);
  EXPECT_EQ(Ids(weighted), (std::vector<int32_t>{0x01000003}));
  // The total would be 8.0 if the mode table's 0x01000002, with weight 1.0, were not shadowed here
  // too.
  EXPECT_DOUBLE_EQ(weighted.total, 7.0);
}

// In this mode and rank the query reads btDroppedeasy and btDroppedkaeraz2 in place of the normal
// pair. Id 0x21000002 is in both tables and must come out once.
TEST_F(DropQueriesTest, KaerazuRankThreeMergesTheSecondTableByBit20AndKeyOneEqualsMinusOne) {
  Write("btDroppedeasy", std::vector<info::droppedinf_easy_t>{
                             Drop<info::droppedinf_easy_t>(0x21000001, 0x20, {1, 99, 100, 100}),
                             Drop<info::droppedinf_easy_t>(0x21000002, 0x01, {1, 99, 100, 100})});
  // The weight of -100 keeps 0x21000003 out of dropped_candidates but not out of
  // collect_dropped_items, which does not look at weights.
  Write("btDroppedkaeraz2", std::vector<info::droppedinf_kaeraz2_t>{
                                Drop<info::droppedinf_kaeraz2_t>(0x21000002, 0, {1, 99, 100, 100}),
                                Drop<info::droppedinf_kaeraz2_t>(0x21000003, 0, {1, 99, -100, -100})});
  battle::set_game_mode_state(battle::kaerazu, 3, 0, false);
  EXPECT_EQ(battle::collect_dropped_items(5, 1), (std::vector<int32_t>{0x21000001, 0x21000002, 0x21000003}));
  EXPECT_EQ(battle::collect_dropped_items(5, 1), battle::collect_dropped_items(5, -1));
  EXPECT_EQ(Ids(battle::dropped_candidates(5, -1)), (std::vector<int32_t>{0x21000001, 0x21000002}))
      << "a negative weight is not listed";
  // Back in normal mode the queries turn to tables this test never wrote, so the list is empty and
  // its total is zero.
  battle::set_game_mode_state(battle::normal, 0, 0, false);
  EXPECT_TRUE(battle::dropped_candidates(5, 0).entries.empty()) << "two empty tables";
  EXPECT_EQ(battle::dropped_candidates(5, 0).total, 0.0);
}

// Level 3 lies inside the window 1..9, so the zero step alone keeps the record out. A step of zero
// cannot be used as a divisor and has to be handled before the level is tested against it.
TEST_F(DropQueriesTest, AStepOfZeroNeverListsTheRecord) {
  Write("btDroppednormal", std::vector<info::droppedinf_normal_t>{
                               Drop<info::droppedinf_normal_t>(0x01000002, 0x01, {1, 9, 100, 100}, 1, 9, 0)});
  EXPECT_TRUE(battle::collect_dropped(3, 0).empty());
}

// Kinds 6, 8 and 9 settle the class alone, so {6, 0, 0x21000020} gives 6 whatever the category.
// Kind 7 looks at the flags first: 0x14 gives 3 and 0x10 gives 5, so bit 0x04 wins over 0x10. With
// kind 0, or kind 7 with flag 0x20, the category decides.
TEST(ItemPlacementClassTest, KindFlagsThenCategoryDecideTheClass) {
  const struct {
    int32_t kind;
    uint8_t flags;
    uint32_t category;
    int32_t expected;
  } cases[] = {
      {6, 0, 0x21000020, 6},  {7, 0x01, 0x21000050, 1}, {7, 0x14, 0, 3},         {7, 0x10, 0, 5},
      {8, 0, 0, 7},           {9, 0, 0, 8},             {0, 0, 0x21000022, 3},  {0, 0, 0x21000030, 7},
      {0, 0, 0x21000081, 8},  {0, 0, 0x21000050, 6},    {0, 0, 0x21000063, 12}, {7, 0x20, 0x21000060, 9},
      {7, 0x20, 0x21000070, 13}, {0, 0, 0x21000025, 13},
  };
  for (const auto& c : cases) {
    auto record = Zeroed<info::unitinf_t>();
    record.kind = c.kind;
    // The flag byte is read from stack_limit, and the category from family_id, which is signed and
    // needs the cast.
    record.stack_limit = c.flags;
    record.family_id = static_cast<int32_t>(c.category);
    EXPECT_EQ(battle::item_placement_class(record), c.expected) << c.kind << " " << int(c.flags) << " " << c.category;
  }
}

// Seal 0x03 has window 2..8 and step 2, so it is listed at level 4 and not at 5. Seal 0x15 has
// step 0 and is listed at neither, and 0x29 comes from the mode table at both.
TEST_F(DropQueriesTest, SealsAreIdsOfTopByteZeroAndABadStepIsNeverListedAndLoggedOnce) {
  Write("btDroppednormal", std::vector<info::droppedinf_normal_t>{
                               Drop<info::droppedinf_normal_t>(0x00000003, 1, {1, 99, 100, 100}, 2, 8, 2),
                               Drop<info::droppedinf_normal_t>(0x00000015, 1, {1, 99, 300, 300}, 1, 99, 0),
                               Drop<info::droppedinf_normal_t>(0x01000001, 1, {1, 99, 100, 100})});
  Write("btDropped", std::vector<info::droppedinf_nml_dungeon_t>{
                         Drop<info::droppedinf_nml_dungeon_t>(0x00000029, 0, {1, 99, 50, 50})});
  // The switch is global, so its old value is put back once the output has been captured.
  const int logging = loggingEnabled;
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(battle::collect_dropped_seals(4, 0), (std::vector<int32_t>{0x03, 0x29}));
  EXPECT_EQ(battle::collect_dropped_seals(5, 0), (std::vector<int32_t>{0x29}));
  const std::string log = testing::internal::GetCapturedStderr();
  // Equal first and last positions mean the message is there once or not at all, since both
  // searches give npos when nothing matches.
  loggingEnabled = logging;
  // Once per table and id for the process: an earlier run of this test may have said it.
  EXPECT_EQ(log.find("level_step 0 of 0x00000015"), log.rfind("level_step 0 of 0x00000015")) << log;
  const battle::weighted_ids_t weighted = battle::dropped_seals_weighted(5, 0);
  EXPECT_EQ(Ids(weighted), (std::vector<int32_t>{0x03, 0x15, 0x29})) << "the weighted lists read no step";
  // The curves give 1.0 for 0x03, 3.0 for 0x15 and 0.5 for 0x29.
  EXPECT_DOUBLE_EQ(weighted.total, 4.5);
  // Counts are of the records in the table, so the one with the bad step is included.
  EXPECT_EQ(info::difficulty_drop_count(0), 3u);
  EXPECT_EQ(info::mode_drop_count(), 1u);
  EXPECT_EQ(info::difficulty_drop_end(0) - info::difficulty_drop_begin(0), 3);
  EXPECT_EQ(info::mode_drop_begin()->id, 0x29);
}

// The range is half open: from the second entry up to the third gives 0.25 alone, and an empty
// range gives 0.0. The weights are sums of powers of two, so exact comparison is sound.
TEST(SumWeightsTest, AddsTheRangeInOrder) {
  battle::weighted_ids_t list;
  list.add(0.5, 1);
  list.add(0.25, 2);
  list.add(2.0, 3);
  EXPECT_EQ(battle::sum_weights(list.entries.begin(), list.entries.end()), 2.75);
  EXPECT_EQ(battle::sum_weights(list.entries.begin() + 1, list.entries.begin() + 2), 0.25);
  EXPECT_EQ(battle::sum_weights(list.entries.end(), list.entries.end()), 0.0);
}

}  // namespace
