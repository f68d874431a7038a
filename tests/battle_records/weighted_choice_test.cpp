// The four weighted-choice forms at their edges, and the steal effect's candidate table.
#include "battle_records/weighted_choice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle_records/drop_queries.h"
#include "battle_records/drop_records.h"
#include "battle_records/game_mode_state.h"
#include "tests/data/game_tables_fixture.h"

namespace {

namespace info = velkor::info;
namespace battle = velkor::battle;
using entry_t = velkor::data::weighted_entry_t<std::int32_t>;

// Checks the weighted pickers and the steal candidate table at their boundaries. The first tests
// hand small entry lists to the pickers with fixed engine seeds, so every draw can be reproduced.
// The fixture tests write unit and drop tables, then run collect_steal_candidates over them and
// compare the ids that come back. The pickers scale a draw by the total and take the first entry
// whose running weight sum reaches it, with equality counting as reached.
TEST(WeightedChoiceForms, AZeroDrawTakesTheFirstEntryEvenAtWeightZero) {
  const std::vector<entry_t> entries{{0.0, 1}, {2.0, 2}};
  battle::weighted_ids_t table;
  table.entries = entries;
  table.total = 2.0;
  xorshift32_t zero32(0);  // a zero state draws u = 0
  velkor::Xorshift::xorshift_t<64> zero64(0);
  // A xorshift state of zero stays zero, so zero32 can serve three calls and draw 0 each time. The
  // target is 0 * 2.0 = 0, which the first entry's running sum of 0.0 already meets.
  EXPECT_EQ(*battle::pick_weighted_entry<std::int32_t>(zero32, entries, 2.0), 1);
  EXPECT_EQ(*velkor::pick_weighted(zero32, table), 1);
  EXPECT_EQ(*velkor::pick_weighted_xorshift64(zero64, table), 1);
  EXPECT_EQ(*battle::pick_weighted_range<std::int32_t>(zero32, entries), 1);
}

TEST(WeightedChoiceForms, ATotalAboveTheSumRunsOffTheEndToTheLastEntry) {
  const std::vector<entry_t> entries{{1.0, 1}, {1.0, 2}, {0.0, 3}};
  for (std::uint32_t seed = 1; seed < 20; ++seed) {
    xorshift32_t engine(seed);
    // A second engine with the same seed repeats the draw without advancing the one handed to the
    // picker.
    const double u = xorshift32_t(seed).canonical_real();
    // The weights sum to 2.0 but the total is 1e9, so u = 0.5 aims at 5e8, far past both sums, and
    // the answer is id 3 in spite of its zero weight.
    const std::int32_t expected = u * 1e9 <= 1.0 ? 1 : u * 1e9 <= 2.0 ? 2 : 3;
    EXPECT_EQ(*battle::pick_weighted_entry<std::int32_t>(engine, entries, 1e9), expected) << seed;
  }
}

TEST(WeightedChoiceForms, TheRangeFormSumsTheWeightsAndNoEntryMeansNoChoice) {
  const std::vector<entry_t> entries{{1.0, 1}, {3.0, 2}};
  for (std::uint32_t seed = 1; seed < 20; ++seed) {
    // Both engines start from one seed, so the two forms see the same draw and can differ only in
    // the total: 1.0 + 3.0 summed by one, 4.0 given to the other.
    xorshift32_t range(seed), given(seed);
    EXPECT_EQ(*battle::pick_weighted_range<std::int32_t>(range, entries),
              *battle::pick_weighted_entry<std::int32_t>(given, entries, 4.0));
  }
  xorshift32_t engine(5);
  // The pickers return a pointer, null when there is no entry, so a result may be dereferenced
  // only when the list is known to hold something.
  EXPECT_EQ(battle::pick_weighted_range<std::int32_t>(engine, std::vector<entry_t>{}), nullptr);
  EXPECT_EQ(velkor::pick_weighted(engine, battle::weighted_ids_t{}), nullptr);
}

template <class Table>
Table Drop(std::int32_t id, std::uint8_t mode_bits, std::int16_t rate) {
  auto record = game_tables::Zeroed<Table>();
  record.id = id;
  record.level_lo = 1;
  record.level_hi = 99;
  record.level_step = 1;
  record.curve1[0] = 1;
  record.curve1[1] = 99;
  // Equal values at both ends of the 1 to 99 span keep the curve flat, so the weight depends on
  // rate alone. Rates are in hundredths: 200 adds 2.0 to the total.
  record.curve1[2] = rate;
  record.curve1[3] = rate;
  record.mode_bits = mode_bits;
  return record;
}

class StealCandidatesTest : public game_tables::GameTablesTest {
 protected:
  static constexpr std::int32_t kCategory = 0x21000020;
  void WriteItems(const std::vector<std::pair<std::int32_t, std::int32_t>>& kinds) {
    std::vector<info::unitinf_t> items;
    for (const auto& [id, kind] : kinds) {
      info::unitinf_t item = game_tables::Item(id, kind);
      // All items share the category that Candidates asks for, so an item missing from the result
      // was turned away for another reason.
      item.family_id = kCategory;
      items.push_back(item);
    }
    Write<info::unitinf_t>("btUnit", items);
  }
  // The total is both input and output: the collector adds to what the caller passes in, so
  // callers must initialise it.
  std::vector<std::int32_t> Candidates(double& total) {
    std::vector<battle::steal_candidate_t> candidates;
    battle::collect_steal_candidates(0, 5, kCategory, candidates, total);
    std::vector<std::int32_t> ids;
    for (const auto& candidate : candidates) ids.push_back(candidate.value->id);
    return ids;
  }
};

TEST_F(StealCandidatesTest, BothTablesGiveEachItemOnceAndOnlyStealableKinds) {
  WriteItems({{0x21000001, 6}, {0x21000002, 11}, {0x21000003, 12}, {0x29000004, 7}, {0x21000005, 8}});
  Write("btDroppednormal",
        std::vector<info::droppedinf_normal_t>{Drop<info::droppedinf_normal_t>(0x21000001, 0x01, 100),
                                               Drop<info::droppedinf_normal_t>(0x21000003, 0x01, 100),
                                               Drop<info::droppedinf_normal_t>(0x29000004, 0x01, 100),
                                               Drop<info::droppedinf_normal_t>(0x21000005, 0x01, 0)});
  Write("btDropped", std::vector<info::droppedinf_nml_dungeon_t>{
                         Drop<info::droppedinf_nml_dungeon_t>(0x21000001, 0, 300),
                         Drop<info::droppedinf_nml_dungeon_t>(0x21000002, 0, 200)});
  double total = 0.5;
  EXPECT_EQ(Candidates(total), (std::vector<std::int32_t>{0x21000001, 0x21000002}))
      << "kind 12, top byte 0x29 and weight 0 are never candidates; the first table's record wins";
  // Item 0x21000001 counts with the 100 of btDroppednormal, not the 300 of btDropped, giving 1.0,
  // and 0x21000002 gives 2.0. The starting 0.5 survives, which shows that the collector adds and
  // does not reset.
  EXPECT_DOUBLE_EQ(total, 0.5 + 1.0 + 2.0);
}

TEST_F(StealCandidatesTest, AFourthMazeRankKeepsNothingOfTheDifficultyTable) {
  WriteItems({{0x21000001, 6}});
  Write("btDroppednormal",
        std::vector<info::droppedinf_normal_t>{Drop<info::droppedinf_normal_t>(0x21000001, 0xFF, 100)});
  // The game mode state is shared by the whole process, so the guard copies it before the changes
  // below and puts it back however the test ends.
  struct mode_guard_t {
    battle::game_mode_state_t saved = battle::game_mode_state();
    ~mode_guard_t() { battle::game_mode_state() = saved; }
  } guard;
  battle::game_mode_state().mode = battle::kaerazu;
  battle::game_mode_state().maze_rank = 4;
  double total = 0.0;
  EXPECT_TRUE(Candidates(total).empty());
  EXPECT_EQ(total, 0.0);
}

}  // namespace
