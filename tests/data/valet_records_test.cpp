/*
 * Checks how companion records are created, levelled, saved and restored against a small made-up
 * set of game tables. The fixture writes a configuration, ten level records and two unit records,
 * and the tests then go through the free functions that add and look up records and through the
 * records themselves. Everything works on shared process-wide sections, so a test that needs an
 * empty table within its body has to reset it. The save test bypasses the add functions and hands
 * packed bytes straight to the section.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/sections/game_sections.h"
#include "data/party/valet_records.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;
namespace info = velkor::info;
using Bytes = std::vector<std::uint8_t>;
using velkor::tree_array_writer_t;

constexpr int32_t kStrong = 20;  // minimum level 5, grows
constexpr int32_t kWeak = 21;    // minimum level 1

info::unitinf_t Companion(int32_t id, int8_t minimum_level, uint32_t flags2) {
  info::unitinf_t record = game_tables::Race(id, 2);
  record.minimum_level = minimum_level;
  record.flags2 = flags2;
  return record;
}

class ValetRecordsTest : public game_tables::GameTablesTest {
 protected:
  // The base fixture goes first, since the configuration and tables below are written on top of
  // what it prepares.
  void SetUp() override {
    GameTablesTest::SetUp();
    // The level limit is read once per process: every test here sees the same configuration.
    WriteConfig({{6, 100}, {7, 6}, {8, 60}});
    std::vector<info::levelinf_t> levels;
    // The position in the list is the level: levels 0 and 1 both start at 0, level 2 needs 100,
    // level 5 needs 1000 and level 6 needs 1500.
    for (int32_t threshold : {0, 0, 100, 300, 600, 1000, 1500, 2100, 2800, 3600}) {
      auto record = game_tables::Zeroed<info::levelinf_t>();
      record.experience = threshold;
      levels.push_back(record);
    }
    Write<info::levelinf_t>("btLevel", levels);
    Write<info::unitinf_t>("btUnit", {Companion(kStrong, 5, 0x400), Companion(kWeak, 1, 0)});
  }
};

// A companion joins at the requested level, held between 1 and its minimum level. Asked for 3, the
// strong one joins at level 3 with 300 experience and the 1000 of level 5 kept as its best; asked
// for 9, it joins at level 5 with 1000 and a best of 0. The peak level is 5 either way.
TEST_F(ValetRecordsTest, JoiningTakesTheMinimumLevelAndKeepsItsExperienceAsBest) {
  struct Case {
    int32_t level;
    int32_t joined_level, experience, best_experience, peak;
  };
  const Case cases[] = {
      {0, 1, 0, 1000, 5}, {1, 1, 0, 1000, 5}, {3, 3, 300, 1000, 5}, {5, 5, 1000, 0, 5}, {9, 5, 1000, 0, 5},
  };
  for (const Case& c : cases) {
    // Without the reset the second case would find the record of the first and get created as
    // false.
    ResetGameData();
    const data::valet_added_t added = data::add_valet(kStrong, c.level);
    ASSERT_NE(added.record, nullptr) << c.level;
    EXPECT_TRUE(added.created);
    EXPECT_TRUE(added.record->grows);
    EXPECT_EQ(added.record->level.level, c.joined_level) << c.level;
    EXPECT_EQ(added.record->level.experience, c.experience) << c.level;
    EXPECT_EQ(data::get_valet_best_exp(kStrong), c.best_experience) << c.level;
    EXPECT_EQ(data::get_valet_peak_level(kStrong), c.peak) << c.level;
  }

  // The record from the last case is still there at level 5, so this request for level 1 must
  // change nothing.
  const data::valet_added_t again = data::add_valet(kStrong, 1);
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.record->level.level, 5) << "an existing companion is left as it is";
  EXPECT_EQ(data::add_valet(0, 3).record, nullptr);
  EXPECT_EQ(data::add_valet(99, 3).record, nullptr) << "no unit record";
  EXPECT_FALSE(data::has_valet(99));
}

TEST_F(ValetRecordsTest, CaptureCounterGoesWhenTheCompanionJoins) {
  data::capture_counts_section().modify()[kWeak] = 4;
  data::capture_counts_section().modify()[99] = 2;
  EXPECT_TRUE(data::add_captured_valet(kWeak, 1).created);
  // Id 99 has no unit record, so the join fails and its counter of 2 has to survive.
  EXPECT_EQ(data::add_captured_valet(99, 1).record, nullptr);
  EXPECT_EQ(data::capture_counts_section().get(), (std::map<int32_t, int32_t>{{99, 2}}));
}

TEST_F(ValetRecordsTest, RemainingExperienceStopsAtTheLevelLimit) {
  // The limit is read once per process: a test of another fixture may have read it first.
  if (data::get_valet_level_limit() != 6) GTEST_SKIP() << "the level limit was read earlier with another configuration";
  data::add_valet(kWeak, 1);
  data::valet_record_t& record = *data::find_valet(kWeak);
  record.add_exp(150);
  EXPECT_EQ(record.level.level, 2);
  // Level 3 starts at 300, so 300 - 150 leaves 150.
  EXPECT_EQ(data::get_valet_remain_exp(kWeak), 150);
  record.add_exp(5000);
  EXPECT_EQ(record.level.level, 6) << "capped by the limit";
  EXPECT_EQ(data::get_valet_remain_exp(kWeak), 0);
  EXPECT_EQ(data::get_valet_remain_exp(kStrong), 0) << "no record";

  record.raise_best_exp();
  const int32_t best = data::get_valet_best_exp(kWeak);
  EXPECT_GT(best, 0);
  // A large loss followed by another raise shows that the best value only moves upwards.
  record.add_exp(-100000);
  record.raise_best_exp();
  EXPECT_EQ(data::get_valet_best_exp(kWeak), best) << "never lowered";
}

TEST_F(ValetRecordsTest, SavedTableRestoresExtraIdsAtTheirDefaults) {
  tree_array_writer_t writer;
  // One inner list per field, matched by position: ids, level, highest level, experience, then
  // youkon 1 to 3. Only the first id has values in the later lists, so the others fall back to
  // defaults.
  const std::vector<std::vector<int32_t>> lists = {{kStrong, 0, kWeak, 77}, {4}, {6}, {700}, {1}, {2}, {3}};
  for (const auto& list : lists) {
    tree_array_writer_t inner = tree_array_writer_t::open_nested(writer);
    for (int32_t value : list) inner.write_int(value);
  }
  const Bytes saved = writer.finish();
  data::valets_section().set_stored(saved.data(), saved.data() + saved.size());

  const data::valet_table_t& table = data::valets();
  ASSERT_EQ(table.size(), 3u) << "id 0 is skipped";
  const data::valet_record_t& strong = table.at(kStrong);
  EXPECT_EQ(strong.level.level, 4);
  EXPECT_EQ(strong.level.highest, 6);
  EXPECT_EQ(strong.level.experience, 700);
  EXPECT_EQ(strong.youkon[0], 0);
  EXPECT_EQ(strong.youkon[1], 1);
  EXPECT_EQ(strong.youkon[3], 3);
  EXPECT_TRUE(strong.grows);
  // Id 77 has no unit record, yet a saved table brings it back, unlike add_valet, which refuses
  // such ids.
  for (int32_t race : {kWeak, 77}) {
    const data::valet_record_t& record = table.at(race);
    EXPECT_EQ(record.level.level, 1);
    EXPECT_EQ(record.level.highest, 1);
    EXPECT_EQ(record.level.experience, 0);
    EXPECT_EQ(record.youkon[1], 0);
    EXPECT_FALSE(record.grows);
  }

  data::valets_section().mark_changed();
  const Bytes encoded = data::valets_section().encoded();
  data::valets_section().set_stored(encoded.data(), encoded.data() + encoded.size());
  EXPECT_EQ(data::valets().at(kStrong).level.experience, 700);
  EXPECT_EQ(data::valets().at(77).youkon[2], 0);
  EXPECT_EQ(data::valets().size(), 3u);
}

// The kind is 2 when the highest level rises (1 to 3), -1 when the level drops, 1 when it climbs
// back without a new highest, and 0 when nothing changes.
TEST_F(ValetRecordsTest, ProgressReportsTheKindOfChange) {
  data::add_valet(kWeak, 1);
  data::valet_record_t& record = *data::find_valet(kWeak);
  info::level_record_t progress;
  progress.level = 3;
  progress.highest = 3;
  progress.experience = 300;
  EXPECT_EQ(record.set_progress(progress).kind, 2);
  progress.level = 2;
  EXPECT_EQ(record.set_progress(progress).kind, -1);
  progress.level = 3;
  const info::level_result_t up = record.set_progress(progress);
  EXPECT_EQ(up.kind, 1);
  EXPECT_EQ(up.from, 3);
  EXPECT_EQ(record.set_progress(progress).kind, 0);
}

}  // namespace
