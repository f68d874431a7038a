/*
 * Checks the condition map, which files timed conditions under the kind of the passive that caused
 * them, and the functions that count entries down, erase, move, purge, store and reload them. The
 * first tests build records in memory and hand their addresses to entries, so a record has to
 * outlive the map that refers to it. The storage tests write btPassive and btCondition tables
 * first, because loading finds source and record pointers again from ids and selectors. A change
 * result tells whether entries left the map and which ids it held before the call.
 */
#include "data/passives/condition_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;
namespace info = velkor::info;
using game_tables::Passive;
using ::testing::ElementsAre;

// Starts from a zeroed record so that only the id and the two flag bytes can influence a test. The
// same bit value means different things in the two bytes, so the order of the arguments matters.
info::conditioninf_t Condition(int32_t id, uint8_t first, uint8_t second) {
  auto record = game_tables::Zeroed<info::conditioninf_t>();
  record.id = id;
  record.flags_50 = first;
  record.flags_51 = second;
  return record;
}

class ConditionsTest : public ::testing::Test {
 protected:
  // The selector is 0 here, since these tests reach the source through its pointer and never look
  // it up. The entry keeps both pointers, so a caller passes fixture members or locals declared
  // before the map is used.
  data::condition_entry_t Entry(int32_t id, double remaining, const info::conditioninf_t* record,
                                const info::passiveinf_t* source) {
    return {id, 0, source, record, remaining};
  }
  // Derives the key from the source in the way the map expects it: a source of kind 3 files under
  // 3, an entry without a source under 0.
  void Add(data::condition_map_t& map, const data::condition_entry_t& entry) {
    map.append(data::passive_kind(entry.source != nullptr ? entry.source->kind : 0), entry);
  }
  std::vector<double> Remaining(const data::condition_map_t& map, int32_t id) {
    std::vector<double> times;
    // Walks the whole map and not one key, because entries with the same condition id can come
    // from sources of different kinds.
    for (const auto& [key, entry] : map)
      if (entry.condition_id == id) times.push_back(entry.remaining);
    return times;
  }

  // Both sources have kind 3, so their entries share a key and can be told apart only by the
  // passive's id.
  info::passiveinf_t source_ = Passive(0x5000, 3);
  info::passiveinf_t other_source_ = Passive(0x6000, 3);
  info::conditioninf_t plain_ = Condition(0x24000010, 0, 0);
  // Bit 0x20 of the first byte keeps an entry through expiry even with no time left.
  info::conditioninf_t never_ = Condition(0x24000011, 0x20, 0);
  // Bit 0x04 of the second byte keeps an entry with no time left while expiry is called with both
  // switches true. With both false the entry goes.
  info::conditioninf_t held_ = Condition(0x24000012, 0, 0x04);
  // Has no flags at all. Its id alone takes it out of the halving.
  info::conditioninf_t halved_exempt_ = Condition(0x24000004, 0, 0);
};

TEST_F(ConditionsTest, ExpiryRunsOutBelowMinusATenth) {
  struct Case {
    double remaining;
    bool halve;
    int calls;
    std::vector<double> left;
  };
  // A call takes off 1, or 0.5 when halved, and the entry goes once it is below -0.1. So 0.95
  // becomes -0.05 and stays, while 0.5 becomes -0.5 and goes. Halved, 0.55 passes 0.05 and goes at
  // -0.45 on the second call.
  const Case cases[] = {{0.5, false, 1, {}}, {0.95, false, 1, {-0.05}}, {0.95, false, 2, {}},
                        {1.0, true, 1, {0.5}}, {0.55, true, 2, {}},       {3.0, false, 2, {1.0}}};
  for (const Case& c : cases) {
    data::condition_map_t map;
    Add(map, Entry(plain_.id, c.remaining, &plain_, &source_));
    for (int n = 0; n < c.calls; ++n) data::expire_conditions(map, {}, c.halve, false, nullptr);
    const std::vector<double> left = Remaining(map, plain_.id);
    // Has to be an ASSERT: the comparison below indexes c.left[0], which exists only if the sizes
    // agree.
    ASSERT_EQ(left.size(), c.left.size()) << c.remaining << " x" << c.calls;
    if (!left.empty()) {
      // 0.95 - 1 is not exactly -0.05 in binary floating point, hence the tolerance.
      EXPECT_NEAR(left[0], c.left[0], 1e-12);
    }
  }
}

TEST_F(ConditionsTest, ExpiryKeepsNeverEndingHeldAndExemptConditions) {
  data::condition_map_t map;
  Add(map, Entry(never_.id, 0.0, &never_, &source_));
  Add(map, Entry(held_.id, 0.0, &held_, &source_));
  Add(map, Entry(halved_exempt_.id, 2.0, &halved_exempt_, &source_));
  // The third argument names the condition this passive speeds up, and 0.5 is what each counted
  // copy adds to the rate.
  const info::passiveinf_t slower = Passive(0x7000, 90, halved_exempt_.id, 0.5f);
  // Two copies give a rate of 2, so 2.0 falls to exactly 0.0 in one call. Had the halving applied,
  // 1.0 would be left.
  data::passive_counts_t counts = {{&slower, 2}};
  data::condition_change_t change = data::expire_conditions(map, counts, true, true, nullptr);
  // A countdown alone is no change: one entry went from 2.0 to 0.0 here, yet none left the map, so
  // changed stays false and the id list stays empty.
  EXPECT_FALSE(change.changed);
  EXPECT_TRUE(change.ids_before.empty());
  EXPECT_THAT(Remaining(map, never_.id), ElementsAre(0.0));
  EXPECT_THAT(Remaining(map, held_.id), ElementsAre(0.0));
  EXPECT_THAT(Remaining(map, halved_exempt_.id), ElementsAre(0.0)) << "rate 1 + 2 x 0.5, never halved";

  std::vector<int32_t> removed;
  // Without counts and with both switches false, the held entry loses its protection. The
  // never-ending one does not depend on the switches.
  change = data::expire_conditions(map, {}, false, false, &removed);
  EXPECT_TRUE(change.changed);
  // The ids as they stood before the call, in ascending order and including those that stay.
  EXPECT_THAT(change.ids_before, ElementsAre(0x24000004, int32_t{never_.id}, int32_t{held_.id}));
  EXPECT_THAT(removed, ElementsAre(int32_t{held_.id}));
  EXPECT_THAT(Remaining(map, never_.id), ElementsAre(0.0));
}

TEST_F(ConditionsTest, RemovedIdsAreSortedOnceAndSourcelessEntriesGo) {
  data::condition_map_t map;
  // Two entries of one condition from different sources expire in the same call, and their id must
  // be reported a single time.
  Add(map, Entry(held_.id, 0.0, &held_, &source_));
  Add(map, Entry(held_.id, 0.0, &held_, &other_source_));
  // Still has 5.0 left, so only the null source can be the reason it goes. Its id does not appear
  // in the removed list.
  Add(map, Entry(plain_.id, 5.0, &plain_, nullptr));
  std::vector<int32_t> removed;
  data::expire_conditions(map, {}, false, false, &removed);
  EXPECT_THAT(removed, ElementsAre(int32_t{held_.id}));
  EXPECT_TRUE(map.empty());
}

TEST_F(ConditionsTest, ErasingTransferringAndUpkeep) {
  data::condition_map_t map;
  Add(map, Entry(plain_.id, 1.0, &plain_, &source_));
  Add(map, Entry(plain_.id, 1.0, &plain_, &other_source_));
  Add(map, Entry(never_.id, 1.0, &never_, nullptr));
  // No source has the id 0x9999, so the drop from three entries to two comes from the null source
  // alone.
  data::condition_change_t change = data::erase_entries_of(map, 0x9999);
  EXPECT_TRUE(change.changed) << "a null source always goes";
  EXPECT_EQ(map.size(), 2u);
  // Matches by the id of the source passive: the entry of source_ goes and the one of
  // other_source_ stays, although both have the same condition and key.
  change = data::erase_entries_of(map, 0x5000);
  EXPECT_EQ(map.size(), 1u);

  info::conditioninf_t passing = Condition(0x24000020, 0x40, 0);
  // 0x44 is the passing bit 0x40 together with 0x04, and the second bit overrules the first.
  info::conditioninf_t staying = Condition(0x24000021, 0x44, 0);
  data::condition_map_t source;
  data::condition_map_t target;
  Add(source, Entry(passing.id, 1.0, &passing, &source_));
  Add(source, Entry(staying.id, 1.0, &staying, &source_));
  // An entry without a record has no flags to allow a move, so it stays in the source map, yet its
  // id is still listed among the ids before.
  Add(source, Entry(0x24000022, 1.0, nullptr, &source_));
  const data::condition_transfer_t transfer = data::transfer_conditions(target, source, true);
  EXPECT_TRUE(transfer.changed);
  EXPECT_TRUE(transfer.target_ids_before.empty());
  EXPECT_THAT(transfer.source_ids_before, ElementsAre(int32_t{passing.id}, int32_t{staying.id}, 0x24000022));
  EXPECT_EQ(target.size(), 1u);
  EXPECT_EQ(source.size(), 2u);

  data::condition_map_t upkeep;
  Add(upkeep, Entry(plain_.id, 0.5, &plain_, &source_));
  Add(upkeep, Entry(plain_.id, 1.0, &plain_, &other_source_));
  // Only entries of source 0x5000 are touched: its 0.5 runs out, while the other source's 1.0 is
  // not even counted down. The repeated call finds no entry of that source and reports no change.
  change = data::expire_conditions_from(upkeep, 0x5000);
  EXPECT_TRUE(change.changed);
  EXPECT_THAT(Remaining(upkeep, plain_.id), ElementsAre(1.0));
  EXPECT_FALSE(data::expire_conditions_from(upkeep, 0x5000).changed);

  info::conditioninf_t lasting = Condition(0x24000030, 0x02, 0);
  // The 0x01 in the sixth argument marks the passive itself, not the condition, as the one whose
  // entries erase_flagged_entries would take.
  info::passiveinf_t flagged = Passive(0x8000, 3, 0, 0.0f, 0.0f, 0x01);
  data::condition_map_t kept;
  Add(kept, Entry(lasting.id, 1.0, &lasting, &source_));
  Add(kept, Entry(plain_.id, 1.0, &plain_, &flagged));
  // The plain condition goes for lack of bit 0x02, and the flagged passive's entry goes with it.
  // That is why the erase that follows has nothing left to do.
  EXPECT_TRUE(data::keep_lasting_conditions(kept).changed);
  EXPECT_EQ(kept.size(), 1u);
  EXPECT_FALSE(data::erase_flagged_entries(kept).changed);
}

TEST_F(ConditionsTest, PurgeKeepsOnlyLastingConditionsWithARemainingCount) {
  info::conditioninf_t lasting = Condition(0x24000030, 0x02, 0);
  data::condition_map_t map;
  // Only this entry meets both demands, bit 0x02 and time left. The next three each fail one: no
  // time, no bit, no record.
  Add(map, Entry(lasting.id, 2.0, &lasting, &source_));
  Add(map, Entry(lasting.id, 0.0, &lasting, &other_source_));
  Add(map, Entry(plain_.id, 2.0, &plain_, &source_));
  Add(map, Entry(0x24000031, 2.0, nullptr, &source_));
  const data::condition_change_t change = data::purge_conditions(map);
  EXPECT_TRUE(change.changed);
  // The lasting id sits in the map twice but is listed once, and the list is ascending, not in
  // order of insertion.
  EXPECT_THAT(change.ids_before, ElementsAre(int32_t{plain_.id}, int32_t{lasting.id}, 0x24000031));
  EXPECT_THAT(Remaining(map, lasting.id), ElementsAre(2.0));
  EXPECT_EQ(map.size(), 1u);
  const data::condition_change_t again = data::purge_conditions(map);
  EXPECT_FALSE(again.changed);
  // The map still holds an entry here, so an empty list means that nothing changed, not that
  // nothing was there.
  EXPECT_TRUE(again.ids_before.empty());
}

class ConditionStorageTest : public game_tables::GameTablesTest {};

TEST_F(ConditionStorageTest, StoredMapsReadBackWithTheirSources) {
  // Both passives share one id and differ in kind and selector, the last argument, so a loader
  // that looked at the id alone could not give both entries their own source.
  Write<info::passiveinf_t>("btPassive", {Passive(0x24000040, 7, 0, 0, 0, 0, 1), Passive(0x24000040, 8, 0, 0, 0, 0, 2)});
  Write<info::conditioninf_t>("btCondition", {Condition(0x24000040, 0, 0)});
  data::condition_map_t map;
  // Source and record are left null on purpose: the pointers found after loading can then come
  // only from the tables.
  map.append(data::passive_kind(7), {0x24000040, 1, nullptr, nullptr, 1.5});
  map.append(data::passive_kind(8), {0x24000040, 2, nullptr, nullptr, 2.5});
  velkor::tree_array_writer_t writer;
  // A leading element that does not belong to the map, so reading has to begin at the given cursor
  // and not at the start of the array.
  writer.write_int(99);
  data::write_condition_map(writer, map);
  const std::vector<uint8_t> bytes = writer.finish();
  const uint8_t* position = bytes.data();
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  const packed_node_t::array_t& elements = *root.array();
  // One leading integer plus the three elements the map takes up.
  ASSERT_EQ(elements.size(), 4u);
  const packed_node_t* cursor = elements.data() + 1;
  data::condition_map_t loaded;
  data::read_condition_map(loaded, cursor, elements.data() + elements.size());
  // Reading must leave the cursor behind the map's last element, so that a caller can go on with
  // what follows.
  EXPECT_EQ(cursor, elements.data() + elements.size());
  ASSERT_EQ(loaded.size(), 2u);
  for (const auto& [key, entry] : loaded) {
    ASSERT_NE(entry.source, nullptr);
    EXPECT_EQ(entry.source->selector, entry.selector);
    EXPECT_EQ(static_cast<int32_t>(key), entry.source->kind);
    EXPECT_NE(entry.record, nullptr);
    EXPECT_EQ(entry.remaining, entry.selector == 1 ? 1.5 : 2.5);
  }

  // Ids longer than the other arrays, and a selector without a record.
  velkor::tree_array_writer_t short_writer;
  {
    // The block ends before the next array is opened, which makes the two arrays neighbours and
    // not one inside the other.
    auto ids = velkor::tree_array_writer_t::open_nested(short_writer);
    ids.write_int(0x24000040);
    ids.write_int(0x24000040);
    // An id of 0 yields no entry, so three ids load as two entries.
    ids.write_int(0);
  }
  {
    auto selectors = velkor::tree_array_writer_t::open_nested(short_writer);
    // No passive in the table has selector 9, and the second id has no selector at all. Both
    // entries still load, with a null source, key 0 and, as the third array is absent, a remaining
    // time of 0.0.
    selectors.write_int(9);
  }
  const std::vector<uint8_t> short_bytes = short_writer.finish();
  position = short_bytes.data();
  const packed_node_t short_root = packed_node_t::read(position, short_bytes.data() + short_bytes.size(), false);
  cursor = short_root.array()->data();
  data::condition_map_t partial;
  data::read_condition_map(partial, cursor, short_root.array()->data() + short_root.array()->size());
  ASSERT_EQ(partial.size(), 2u);
  for (const auto& [key, entry] : partial) {
    EXPECT_EQ(static_cast<int32_t>(key), 0);
    EXPECT_EQ(entry.source, nullptr);
    EXPECT_EQ(entry.remaining, 0.0);
  }
}

TEST_F(ConditionStorageTest, UnitPassivesFollowTheLearnedList) {
  // Three passives of unit 20: kind 3 asks for nothing, kind 4 needs the learned id, and kind 5
  // carries flag 0x04, which turns the same demand round.
  info::passiveinf_t needs = Passive(20, 4);
  needs.required_id = 0x10000001;
  info::passiveinf_t excludes = Passive(20, 5, 0, 0, 0, 0x04);
  excludes.required_id = 0x10000001;
  Write<info::passiveinf_t>("btPassive", {Passive(20, 3), needs, excludes});
  const info::masterinf_t::entry_t learned_entry{0x10000001, 1, 10, 1.0f};
  // The list refers to learned_entry by address, so the entry has to live as long as the list.
  const data::learned_list_t learned = {{&learned_entry, 0, true}};
  auto kinds = [](const data::passive_table_t& table) {
    std::vector<int32_t> found;
    for (int32_t kind : {3, 4, 5}) found.push_back(static_cast<int32_t>(table.count(data::passive_kind(kind))));
    return found;
  };
  data::passive_table_t with;
  data::fill_unit_passives(with, 20, learned);
  EXPECT_EQ(kinds(with), (std::vector<int32_t>{1, 1, 0}));
  data::passive_table_t without;
  // With an empty list kinds 4 and 5 swap places, while kind 3 is there in both cases.
  data::fill_unit_passives(without, 20, {});
  EXPECT_EQ(kinds(without), (std::vector<int32_t>{1, 0, 1}));
}

}  // namespace
