// Imported entries, youriki, youkon and build-up of companions.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/party/imported_valets.h"
#include "data/party/valet_buildup.h"
#include "data/party/valet_records.h"
#include "data/party/youkon.h"
#include "data/party/youriki.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;
namespace info = velkor::info;
using Bytes = std::vector<std::uint8_t>;
using game_tables::ConfigValue;

// Imported entries are stored by race number, not by race id, so the tests use 12 as key where the
// companion itself is 30.
constexpr int32_t kImported = 30;  // race number 12
constexpr int32_t kPlain = 31;     // no race number
constexpr int32_t kRanked = 32;    // skill-master record up to rank 2

info::unitinf_t Companion(int32_t id) {
  info::unitinf_t record = game_tables::Race(id, 2);
  record.minimum_level = 1;
  return record;
}

// Sets up three companions that differ in the records around them: one with a usable race number,
// one without, and one with ranks. Each test then writes the configuration values it needs.
class CompanionGrowthTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    Configure({});
    std::vector<info::levelinf_t> levels;
    // The index is the level: 100 is the threshold of level 2 and 1000 that of level 5, the
    // figures the build-up test expects.
    for (int32_t threshold : {0, 0, 100, 300, 600, 1000, 1500, 2100, 2800, 3600}) {
      auto record = game_tables::Zeroed<info::levelinf_t>();
      record.experience = threshold;
      levels.push_back(record);
    }
    Write<info::levelinf_t>("btLevel", levels);
    Write<info::unitinf_t>("btUnit", {Companion(kImported), Companion(kPlain), Companion(kRanked)});
    // Both rows carry a number, but only the one under 0x10020 is used for imported entries, so 13
    // never leads to kPlain.
    Write<info::racenoinf_t>("btRaceNo", {{0x10020, kImported, 12}, {0x10021, kPlain, 13}});
    // Without the unload, rows cached by an earlier test could hide the table just written.
    velkor::fld_table<info::racenoinf_t>().unload();  // the reset keeps this table
    auto master = game_tables::Zeroed<info::masterinf_t>();
    master.id = kRanked;
    // The highest rank among the used entries is the limit, here 2.
    master.entries[0] = {500, 32767, 2, 0.0f};
    // If entries without a skill were counted, this one would lift the limit to 9.
    master.entries[1] = {0, 1, 9, 0.0f};  // unused: no skill
    Write<info::masterinf_t>("btMaster", {master});
  }

  // The level limit is read once per process, so 6 to 8 stay as every companion test has them.
  void Configure(std::map<int32_t, ConfigValue> values) {
    // insert leaves keys that are already present alone, so a test that passes its own 6, 7 or 8
    // keeps them.
    values.insert({{6, 100}, {7, 6}, {8, 60}});
    WriteConfig(values);
  }

  static void Imported(int32_t race_number, data::imported_valet_t entry) {
    data::record_table_section().modify()[race_number] = entry;
  }
};

TEST_F(CompanionGrowthTest, ImportedEntryIsCutToTheYoukonTotalAndConsumed) {
  Configure({{186, 50}, {196, 1}, {197, 10}});
  // Values left from before, 7 youriki and 90 experience, show that the entry's zeros overwrite
  // them.
  data::valet_youriki_section().modify()[kImported] = 7;
  data::best_experience_section().modify()[kImported] = 90;
  // The entry asks for 90 youkon in all while value 186 allows 50, so the cut has to happen
  // somewhere along the three.
  Imported(12, {0, 0, 3, {30, 30, 30}});
  Imported(13, {5, 5, 5, {5, 5, 5}});

  const data::valet_added_t added = data::add_valet(kImported, 1);
  ASSERT_TRUE(added.created);
  // The three values go to youkon 1 to 3 in order, each taking what is left of 50: 30, then 20,
  // then 0.
  EXPECT_EQ(added.record->youkon[1], 30);
  EXPECT_EQ(added.record->youkon[2], 20);
  EXPECT_EQ(added.record->youkon[3], 0);
  EXPECT_EQ(data::get_valet_youriki(kImported), 0) << "0 erases the amount";
  EXPECT_EQ(data::get_valet_best_exp(kImported), 0);
  // This companion has no skill-master record and so a rank limit of 0, yet the imported 3 is
  // kept.
  EXPECT_EQ(data::get_valet_youriki_rank(kImported), 3) << "rank taken unclamped";
  EXPECT_EQ(data::record_table().count(12), 0u);

  // An existing companion would not be created again, so it is removed first to see whether a
  // second entry is found.
  data::valets_section().modify().erase(kImported);
  const data::valet_added_t again = data::add_valet(kImported, 1);
  EXPECT_EQ(again.record->youkon[1], 0) << "the entry was used up";

  const data::valet_added_t plain = data::add_valet(kPlain, 1);
  EXPECT_EQ(plain.record->youkon[1], 0) << "no race number of kind 0x10020";
  // An entry without a matching companion stays in the table; only a successful import removes it.
  EXPECT_EQ(data::record_table().count(13), 1u);
}

TEST_F(CompanionGrowthTest, BuildSectionReadsAndWritesItsOrder) {
  velkor::tree_object_writer_t writer;
  // Writes one table row as the saved form has it: the race number as a string key, then an array
  // of integers.
  const auto member = [&](const char* name, std::vector<int32_t> values) {
    writer.put_string(name);
    velkor::tree_array_writer_t list = velkor::tree_array_writer_t::open_nested(writer);
    for (int32_t value : values) list.write_int(value);
  };
  // A short array fills the fields from the front: 5 becomes the youriki and the missing ones read
  // as 0.
  member("12", {5});
  member("x", {1, 2, 3, 4, 5, 6});   // no number: skipped
  member("99999999999", {1, 2, 3, 4, 5, 6});  // clamped like an overflowing atoi
  // Leading digits are enough for a key, so this one becomes 7.
  member("7abc", {1, 2, 3, 4, 5, 6});
  writer.put_string("8");
  writer.write_int(4);  // not an array
  const Bytes saved = writer.finish();
  data::record_table_section().set_stored(saved.data(), saved.data() + saved.size());

  const data::record_table_t& table = data::record_table();
  // 12, 7 and the clamped INT32_MAX remain; "x" and the non-array under "8" are dropped without
  // spoiling the rest.
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.at(12).youriki, 5);
  EXPECT_EQ(table.at(12).best_experience, 0);
  // The values 1 to 6 are all different so that each shows its place: youriki, rank, three youkon,
  // then best experience.
  const data::imported_valet_t& seven = table.at(7);
  EXPECT_EQ(seven.youriki, 1);
  EXPECT_EQ(seven.youriki_rank, 2);
  EXPECT_EQ(seven.youkon[0], 3);
  EXPECT_EQ(seven.youkon[2], 5);
  EXPECT_EQ(seven.best_experience, 6);
  EXPECT_EQ(table.count(INT32_MAX), 1u);

  // Marking the section changed makes encoded() write the table out anew, so the next lines check
  // the writer against the reader.
  data::record_table_section().mark_changed();
  const Bytes encoded = data::record_table_section().encoded();
  data::record_table_section().set_stored(encoded.data(), encoded.data() + encoded.size());
  EXPECT_EQ(data::record_table().at(7).best_experience, 6);
  EXPECT_EQ(data::record_table().size(), 3u);
}

TEST_F(CompanionGrowthTest, YourikiClampsToTheStepTable) {
  Configure({{196, 2}, {197, 40}, {198, 100}, {199, 25}, {200, 300}});
  // The limit is the largest threshold, 40 from step 1, not that of the last step, which is 25.
  EXPECT_EQ(data::get_valet_youriki_limit(), 40);
  EXPECT_EQ(data::youriki_step_threshold(2), 25);
  // Step 3 lies beyond the count in value 196 and gives 0.
  EXPECT_EQ(data::youriki_step_threshold(3), 0);
  // The setter takes the old and the new value and returns the change made: 90 is cut to 40, and
  // 40 - 0 is 40.
  EXPECT_EQ(data::set_valet_youriki(kPlain, 0, 90), 40);
  EXPECT_EQ(data::get_valet_youriki(kPlain), 40);
  // Encoding now makes the stored form valid, so the next call can show that it leaves it valid.
  data::valet_youriki_section().encoded();
  EXPECT_EQ(data::set_valet_youriki(kPlain, 40, 40), 0);
  EXPECT_TRUE(data::valet_youriki_section().stored_valid()) << "no change, no new encoding";
  // A negative amount is cut to 0, so the change is 0 - 40.
  EXPECT_EQ(data::set_valet_youriki(kPlain, 40, -3), -40);
  EXPECT_EQ(data::valet_youriki().count(kPlain), 0u) << "0 erases";

  EXPECT_EQ(data::get_valet_youriki_rank_limit(kRanked), 2);
  EXPECT_EQ(data::get_valet_youriki_rank_limit(kPlain), 0) << "no skill-master record";
  // Rank 5 is cut to the companion's limit of 2.
  EXPECT_EQ(data::set_valet_youriki_rank(kRanked, 5), 2);
}

TEST_F(CompanionGrowthTest, RankOutcomesAndPurchases) {
  // Steps are pairs of threshold and price from 197 on: 10 youriki for 100, then 20 youriki for
  // 300. Going from rank 0 to 2 costs the sum, 400, and needs 20.
  Configure({{196, 2}, {197, 10}, {198, 100}, {199, 20}, {200, 300}});
  data::set_valet_youriki(kRanked, 0, 20);
  struct Case {
    int32_t money, to;
    data::youriki_rank_outcome_t expected;
  };
  const Case cases[] = {
      {400, 2, {1, 400, 20, 2}},
      {400, 9, {-1, 400, 20, 2}},  // clamped to the rank limit
      {399, 2, {0, 400, 20, 2}},   // one unit short
      {400, 0, {0, 0, 0, 0}},      // already there
  };
  for (const Case& c : cases) {
    data::set_ivalue(3, c.money);
    // The call only asks. Even when it answers 1 the rank stays 0, which is why the later cases
    // still start from a price of 400.
    const data::youriki_rank_outcome_t outcome = data::try_set_valet_youriki_rank(kRanked, c.to);
    EXPECT_EQ(outcome.kind, c.expected.kind) << c.money << " " << c.to;
    EXPECT_EQ(outcome.price, c.expected.price) << c.to;
    EXPECT_EQ(outcome.required_youriki, c.expected.required_youriki) << c.to;
    EXPECT_EQ(outcome.target_rank, c.expected.target_rank) << c.to;
  }

  data::set_ivalue(3, 399);
  // A refused purchase must take no money and leave the rank alone, one unit below the price.
  EXPECT_FALSE(data::raise_valet_youriki_rank(kRanked, 2).done);
  EXPECT_EQ(data::get_signed(3), 399);
  EXPECT_EQ(data::get_valet_youriki_rank(kRanked), 0);
  data::set_ivalue(3, 400);
  // The number is how many ranks to go up, not the rank to reach; from rank 0 the two happen to be
  // equal.
  const data::youriki_purchase_t bought = data::raise_valet_youriki_rank(kRanked, 2);
  EXPECT_TRUE(bought.done);
  EXPECT_EQ(bought.value, 1);
  EXPECT_EQ(data::get_signed(3), 0);
  EXPECT_EQ(data::get_valet_youriki_rank(kRanked), 2);
  EXPECT_FALSE(data::raise_valet_youriki_rank(kRanked, 1).done) << "at the rank limit";
  EXPECT_FALSE(data::raise_valet_youriki_rank(0, 1).done);
}

TEST_F(CompanionGrowthTest, HugeStepCountStopsAtTheConfigurationsEnd) {
  // The count promises far more steps than there are values: 197 and 198 describe only one.
  // Walking up to the count would take very long and overflow the value ids.
  Configure({{196, INT32_MAX}, {197, 10}, {198, 5}});
  EXPECT_EQ(data::get_valet_youriki_limit(), 10);
  EXPECT_EQ(data::youriki_step_threshold(1000000), 0);
  const data::youriki_rank_outcome_t outcome = data::youriki_rank_outcome(kRanked, 0, 2);
  EXPECT_EQ(outcome.target_rank, 2);
  // Step 2 has no price in the configuration, so it adds nothing to the 5 of step 1, though rank 2
  // is still the target.
  EXPECT_EQ(outcome.price, 5);
}

TEST_F(CompanionGrowthTest, YoukonSharesItsTotal) {
  // Value 185 caps a single youkon at 30, 186 caps their sum at 50, and 187 is the price of 7 for
  // one point.
  Configure({{185, 30}, {186, 50}, {187, 7}});
  data::add_valet(kPlain, 1);
  // The return value is the amount really added, which may be less than asked for; the asserts
  // below build on each other in this order.
  EXPECT_EQ(data::add_valet_youkon(kPlain, 1, 30), 30);
  EXPECT_EQ(data::add_valet_youkon(kPlain, 3, 30), 20) << "the rest of the total";
  EXPECT_EQ(data::add_valet_youkon(kPlain, 2, 5), 0) << "the total is used up";
  EXPECT_EQ(data::get_valet_youkon(kPlain, data::kYoukonSum), 50);
  EXPECT_EQ(data::get_valet_youkon_limit(kPlain, data::kYoukonSum), 50);
  EXPECT_EQ(data::get_valet_youkon_limit(kPlain, 1), 30);
  EXPECT_EQ(data::add_valet_youkon(kPlain, 0, 4), 0) << "youkon 0 is limited by the shared sum too";
  // Taking away stops at 0, so only the 30 present are removed, which frees room in the sum for
  // the calls that follow.
  EXPECT_EQ(data::add_valet_youkon(kPlain, 1, -100), -30);
  EXPECT_EQ(data::get_valet_youkon(kPlain, 1), 0);
  EXPECT_EQ(data::add_valet_youkon(kPlain, 0, 4), 4);
  // The 20 is what youkon 3 holds, so the limit is 34, above the cap of 30 that applied to youkon
  // 1.
  EXPECT_EQ(data::get_valet_youkon_limit(kPlain, 0), 50 - 20 + 4) << "its own value is added back";
  EXPECT_EQ(data::add_valet_youkon(kPlain, 5, 3), 0) << "no such index";
  EXPECT_EQ(data::add_valet_youkon(kPlain, 4, 3), 0) << "the sum is not stored";
  // Youkon 1 is empty again and can take 30, so a request for 100 is priced as 30 points, 210 in
  // all.
  EXPECT_EQ(data::compute_add_youkon_cost(kPlain, 1, 100), 30 * 7) << "cut to the limit";
  EXPECT_EQ(data::compute_add_youkon_cost(kPlain, 1, -2), 0);
  EXPECT_EQ(data::compute_add_youkon_cost(kImported, 1, 2), 0) << "no record";

  // The player's youkon has the same cap of 30 and also returns the change; the amount itself is
  // kept in variable 4.
  EXPECT_EQ(data::set_player_youkon(45), 30);
  EXPECT_EQ(data::get_signed(4), 30);
  EXPECT_EQ(data::set_player_youkon(-1), -30);
}

TEST_F(CompanionGrowthTest, DefaultPriceTableHasTheDocumentedSteps) {
  // None of the values 10 to 13 is configured here, so the built-in table is used.
  const std::vector<int32_t>& table = data::buildup_cost_table();
  ASSERT_EQ(table.size(), 100u);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[99], 999999);
  EXPECT_EQ(table[98], 999999 + 91);
  // Going down from level 98 each level costs 100 more, so level 1 ends up at 1009790. Only the
  // last step, from 98 to 99, differs with 91.
  for (std::size_t k = 1; k < 98; ++k) ASSERT_EQ(table[k], table[k + 1] + 100) << k;
}

TEST_F(CompanionGrowthTest, BuildUpOneStepWithExactMoney) {
  Configure({{10, 5}, {11, 1000}, {12, 2.0}, {13, 0}});
  // Value 10 gives the last level, 11 its price and 12 the factor for each level below it: 1000 at
  // level 5 doubles four times to 16000 at level 1.
  EXPECT_EQ(data::buildup_cost_table(), (std::vector<int32_t>{0, 16000, 8000, 4000, 2000, 1000}));
  data::add_valet(kPlain, 1);
  // The index is the number of steps, and the cost is the difference of two table prices: from
  // level 1 to 3 it is 16000 - 4000 = 12000.
  EXPECT_EQ(data::get_buildup_cost(kPlain, false), (std::vector<int32_t>{0, 8000, 12000, 14000, 15000}));
  data::set_ivalue(3, 7999);
  // With true the list stops at what the money covers; 7999 is one short of the first step, so
  // only the free entry for no step is left.
  EXPECT_EQ(data::get_buildup_cost(kPlain, true), (std::vector<int32_t>{0}));
  EXPECT_FALSE(data::build_up_valet(kPlain, 1).done);
  EXPECT_EQ(data::get_signed(3), 7999);

  data::set_ivalue(3, 8000);
  const data::buildup_result_t result = data::build_up_valet(kPlain, 1);
  EXPECT_TRUE(result.done);
  // Building up raises the best experience and the peak level, while the level the companion
  // stands at is untouched, as the next checks show.
  EXPECT_EQ(result.change.kind, 2);
  EXPECT_EQ(data::get_signed(3), 0);
  EXPECT_EQ(data::get_valet_best_exp(kPlain), 100) << "level 2's threshold";
  EXPECT_EQ(data::get_valet_peak_level(kPlain), 2);
  const data::valet_record_t& record = *data::peek_valet(kPlain);
  EXPECT_EQ(record.level.level, 1) << "the standing level is kept";
  EXPECT_EQ(record.level.experience, 0);

  data::set_ivalue(3, 1000000);
  // The steps count from the peak level of 2, so four would reach level 6 while three end exactly
  // at 5.
  EXPECT_FALSE(data::build_up_valet(kPlain, 4).done) << "the price table ends at level 5";
  EXPECT_TRUE(data::build_up_valet(kPlain, 3).done);
  EXPECT_EQ(data::get_valet_best_exp(kPlain), 1000);
  // At the end of the table the list is empty, unlike the single 0 returned when money is merely
  // short.
  EXPECT_TRUE(data::get_buildup_cost(kPlain, false).empty());
  EXPECT_FALSE(data::build_up_valet(kPlain, 1).done);
}

TEST_F(CompanionGrowthTest, ResetDropsThePriceTable) {
  Configure({{10, 2}, {11, 50}, {12, 1.0}, {13, 0}});
  EXPECT_EQ(data::buildup_cost_table().size(), 3u);
  // The table is computed once and kept, so writing a new configuration has to discard it;
  // otherwise the size would still be 3. The size is the last level plus one for the unused index
  // 0.
  Configure({{10, 3}, {11, 50}, {12, 1.0}, {13, 0}});
  EXPECT_EQ(data::buildup_cost_table().size(), 4u);
}

}  // namespace
