/*
 * Gathers the passives of items and races from small hand-written tables and checks how they are
 * counted, read one kind at a time and applied to status values. Make turns a unit id into an
 * item, the builders turn items into a table keyed by passive kind, and Kinds reduces that table
 * to totals a test can compare. The race tests also go through the bag, the numbered game
 * variables and cached tables, which are shared state: inputs are set before a table is asked for.
 * Tables and condition maps hold pointers to passive records, so the records must outlive them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "data/camp/camp_status.h"
#include "data/items/item_passives.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "data/passives/passive_caches.h"
#include "data/passives/status_passives.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace data = velkor::data;
namespace info = velkor::info;
using data::item_t;
using game_tables::Item;
using game_tables::Passive;
using game_tables::Race;

constexpr int32_t kRace = 10;
constexpr int32_t kOther = 11;
constexpr int32_t kSword = 0x07000001;   // two slots
constexpr int32_t kShared = 0x08000001;  // shares (0x20) and feeds kind 61 (0x400)
constexpr int32_t kCharm = 0x06000001;   // carried (0x40)

// Each test starts from the same two tables, so its expected counts can be worked out from the
// records listed in SetUp.
class PassivesTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    // The flags decide who profits from an item. The sword's 0x09 lacks the sharing bit 0x20,
    // while 0x421 is 0x400, 0x20 and 0x01 together and 0x41 is 0x40 and 0x01.
    Write<info::unitinf_t>("btUnit", {Race(kRace, 1), Race(kOther, 2), Item(kSword, 7, 0x09, 0x03),
                                      Item(kShared, 8, 0x421), Item(kCharm, 6, 0x41, 9)});
    // The first four arguments are owner, kind, value index or id, and addend; the fifth is the
    // scale. The shared piece has two records that differ in kind and in the sixth argument, 0x02
    // against 0x00, and only the 0x02 one reaches another race.
    Write<info::passiveinf_t>(
        "btPassive",
        {Passive(0x2c000001, 1, 0, 1.0f), Passive(kRace, 1, 1, 2.0f), Passive(kOther, 1, 1, 3.0f),
         Passive(kSword, 2, 0x24000001), Passive(kSword, 30, 0, 0.0f, 0.0f, 0x02),
         Passive(kShared, 61, 0, 0.0f, 0.0f, 0x02), Passive(kShared, 62, 0, 0.0f, 0.0f, 0x00),
         Passive(kCharm, 40), Passive(0x800000 | 0x24010001, 50), Passive(0x800000 | 0x24000001, 51),
         Passive(0x800000 | 0x24000003, 52), Passive(0x77, 5, 0, 0.0f, 0.0f, 0, 0)});
  }
  // The second argument means the wearer's race for equipment and the stack size for anything
  // else. The unit id must be in the table SetUp wrote, and init comes first so that the equipment
  // test sees an item with its record.
  static item_t Make(int32_t id, int32_t wearer_or_count) {
    item_t item;
    item.init(info::find_unitinf(id), 2);
    if (item.is_equipment()) {
      item.wearer = wearer_or_count;
    } else {
      item.stack_count = wearer_or_count;
    }
    return item;
  }
  // Returns one total per requested kind, in the order asked. A kind the table lacks gives 0, so
  // absence can be compared like any other count.
  static std::vector<int32_t> Kinds(const data::passive_table_t& table, std::vector<int32_t> kinds) {
    std::vector<int32_t> counts;
    for (int32_t kind : kinds) {
      int32_t total = 0;
      for (const auto& [record, count] : data::sum_passive_counts(kind, table)) total += count;
      counts.push_back(total);
    }
    return counts;
  }
};

TEST_F(PassivesTest, EntriesOfOneKindKeepInsertionOrderAcrossRehashes) {
  data::passive_table_t table;
  // Sized once and never grown, because the table keeps pointers to the elements and a
  // reallocation would leave them dangling.
  std::vector<info::passiveinf_t> records(300);
  for (size_t n = 0; n < records.size(); ++n) {
    records[n].owner_id = static_cast<int32_t>(n);
    table.append(data::passive_kind(static_cast<int32_t>(n % 7)), {data::passive_t{0, 0, &records[n]}, 1u});
    // A kind of its own for each record, mixed in between the seven repeated kinds, so that the
    // table grows while their groups are still being filled.
    table.append(data::passive_kind(static_cast<int32_t>(1000 + n)), {data::passive_t{0, 0, &records[n]}, 1u});
  }
  // Guards the purpose of the test: 600 entries must have pushed the table past 8 buckets before
  // the order within a kind is worth checking.
  EXPECT_GT(table.bucket_count(), 8u);
  for (int32_t kind = 0; kind < 7; ++kind) {
    std::vector<int32_t> owners;
    auto [first, last] = table.equal_range(data::passive_kind(kind));
    for (auto at = first; at != last; ++at) owners.push_back(at->second.first.record->owner_id);
    ASSERT_FALSE(owners.empty());
    EXPECT_TRUE(std::is_sorted(owners.begin(), owners.end())) << "kind " << kind;
    // The first record with n % 7 equal to the kind is the kind itself: kind 3 holds owners 3, 10,
    // 17 and so on up to 297.
    EXPECT_EQ(owners.front(), kind);
  }
}

TEST_F(PassivesTest, ItemRulesFollowWearerSharingAndAbilities) {
  item_t sword = Make(kSword, kRace);
  sword.abilities[0] = 3;
  sword.abilities[1] = 3;
  sword.flags |= item_t::kMark;
  const data::passive_table_t worn = data::build_passives(sword, kRace, false);
  // Worn by the race asked about, the sword gives its own records of kinds 2 and 30 once each. The
  // mark and the two equal abilities add kind 50 once and kind 51 twice, so equal abilities are
  // not merged.
  EXPECT_EQ(Kinds(worn, {2, 30, 50, 51}), (std::vector<int32_t>{1, 1, 1, 2}));
  EXPECT_EQ(Kinds(data::build_passives(sword, kOther, false), {2, 30, 51}), (std::vector<int32_t>{0, 0, 0}))
      << "a kind that does not share gives others nothing";
  EXPECT_EQ(Kinds(data::build_passives(Make(kShared, kRace), kOther, false), {61, 62}),
            (std::vector<int32_t>{1, 0}));
  // With wearer 0 nobody has the piece on, so its sharing flag gives nothing.
  EXPECT_EQ(Kinds(data::build_passives(Make(kShared, 0), kOther, false), {61}), (std::vector<int32_t>{0}));
  // A carried item needs no wearer or race; its stack size becomes the count.
  EXPECT_EQ(Kinds(data::build_passives(Make(kCharm, 5), 0, false), {40}), (std::vector<int32_t>{5}));
  sword.abilities[0] = 2;
  sword.abilities[1] = 0;
  sword.flags &= ~item_t::kMark;
  EXPECT_EQ(Kinds(data::build_passives(sword, kRace, false), {50, 51}), (std::vector<int32_t>{0, 0}))
      << "ability 2 has no passives";
  data::passive_table_t unchanged;
  // A third argument of 0 adds no entry at all, although the sword owns two records.
  data::insert_passives_of(kSword, unchanged, 0);
  EXPECT_TRUE(unchanged.empty());
}

// Reading one kind of an item's passives without a table offers what the table would hold, in
// its order, for every way the rules pick the sources.
TEST_F(PassivesTest, ReadingOneKindMatchesTheBuiltTable) {
  item_t marked = Make(kSword, kRace);
  marked.abilities[0] = 3;
  marked.abilities[1] = 3;
  marked.flags |= item_t::kMark;
  // Two different abilities and no mark, unlike the item above.
  item_t mixed = Make(kSword, kRace);
  mixed.abilities[0] = 5;
  mixed.abilities[1] = 3;
  const struct {
    item_t item;
    int32_t race;
    bool as_worn;
  } cases[] = {
      {marked, kRace, false}, {mixed, kRace, true}, {marked, kOther, false}, {marked, kOther, true}, {Make(kShared, kRace), kOther, false},
      {Make(kShared, 0), kOther, false}, {Make(kCharm, 5), 0, false}, {Make(kCharm, 0), 0, true},
  };
  using entry_t = std::pair<const info::passiveinf_t*, uint32_t>;
  for (size_t at = 0; at < std::size(cases); ++at) {
    const auto& [item, race, as_worn] = cases[at];
    const data::passive_table_t table = data::build_passives(item, race, as_worn);
    // Some kinds have no source in a given case; then both lists must be empty, which the
    // comparison below also checks.
    for (int32_t kind : {2, 5, 30, 40, 50, 51, 52, 61, 62}) {
      std::vector<entry_t> built, read;
      auto [first, last] = table.equal_range(data::passive_kind(kind));
      for (auto entry = first; entry != last; ++entry) built.emplace_back(entry->second.first.record, entry->second.second);
      // The address of the record is kept, so the callback has to be handed the table's own record
      // and not a copy.
      data::for_each_item_passive(item, race, as_worn, kind, [&read](const info::passiveinf_t& record, uint32_t count) {
        read.emplace_back(&record, count);
      });
      EXPECT_EQ(read, built) << "case " << at << ", kind " << kind;
    }
  }
}

// A race's status bonus: each status passive's scale of the base plus its addend, times its count
// (a carried item's count among them), from the common, race and bag records alike.
TEST_F(PassivesTest, StatusBonusCountsEachRecordOfTheRace) {
  Write<info::passiveinf_t>("btPassive", {Passive(0x2c000001, 1, 0, 1.0f), Passive(kRace, 1, 1, 2.0f, 0.5f),
                                          Passive(kCharm, 1, 2, 0.25f, 0.125f), Passive(kOther, 1, 3, 9.0f)});
  // The passive table was just rewritten, so anything cached from the earlier records has to go
  // before the bonus is computed.
  data::drop_passive_caches();
  // Variable 0 names the player's race. Setting it to the other race makes kRace an ordinary,
  // non-player race here.
  data::set_ivalue(0, kOther);
  data::bag().modify() = {Make(kCharm, 3)};
  const data::status_values_t base = {8.0, 16.0, 32.0, 64.0};
  const data::status_values_t bonus = data::stored_status_bonus(kRace, base);
  // Value 0 gets 1.0 from the common record. Value 1 gets 16 * 0.5 + 2 = 10, and value 2 gets 3 *
  // (32 * 0.125 + 0.25) = 12.75 from three charms. Value 3 stays 0 because its record, with addend
  // 9, belongs to the other race.
  EXPECT_EQ(bonus, (data::status_values_t{1.0, 10.0, 12.75, 0.0}));
  data::bag().modify().clear();
}

TEST_F(PassivesTest, RaceBuilderTakesCommonRaceSwitchAndBagGear) {
  // Kind 5 is owned by 0x77 alone. It joins the result because variable 15 names that owner while
  // variable 16 names the race asked for.
  data::set_ivalue(15, 0x77);
  data::set_ivalue(16, kRace);
  data::bag().modify() = {Make(kSword, kRace), Make(kShared, kOther), Make(kCharm, 3)};
  const data::shared_passive_table_t table = data::passives_of_race(kRace);
  // Kind 1 counts the common record and the race's own, not the other race's. Kind 62 stays at 0
  // since its piece is worn by kOther, and kind 40 takes the stack of 3.
  EXPECT_EQ(Kinds(*table, {1, 5, 2, 30, 61, 62, 40}), (std::vector<int32_t>{2, 1, 1, 1, 2, 0, 3}))
      << "kind 61 arrives twice: shared by the gear, and fed from another wearer's piece";
  // Compares the shared pointers, so an equal table built anew would fail.
  EXPECT_EQ(data::passives_of_race(kRace), table) << "cached until invalidated";
  const int32_t before = data::player_passives_change_count();
  data::invalidate_player_passives();
  EXPECT_NE(data::player_passives_change_count(), before);
  // The old table is still held here, so a new one cannot land at the same address and pass for
  // it.
  EXPECT_NE(data::passives_of_race(kRace), table);

  data::set_ivalue(0, kOther);
  EXPECT_EQ(data::passives_of_race(kOther), data::player_passives());
}

TEST_F(PassivesTest, AnyPassiveOffersEachCountThenTheExtraSources) {
  data::passive_table_t table;
  const info::passiveinf_t* record = &info::equal_range_passiveinf(kCharm)[0];
  table.append(data::passive_kind(40), {data::passive_t{kCharm, 0, record}, 3u});
  data::condition_map_t extra;
  extra.append(data::passive_kind(40), {1, 0, record, nullptr, 0.0});
  // An entry without a record, which must be passed over instead of being handed to the predicate.
  extra.append(data::passive_kind(40), {2, 0, nullptr, nullptr, 0.0});
  int calls = 0;
  EXPECT_FALSE(data::any_passive(40, table, &extra, &extra, [&](const info::passiveinf_t& offered) {
    EXPECT_EQ(&offered, record);
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 5) << "three for the count, one each from the two maps, none without a record";
  calls = 0;
  // The predicate accepts on its second call; the search must stop there, inside the count of 3,
  // and report true.
  EXPECT_TRUE(data::any_passive(40, table, nullptr, nullptr, [&](const info::passiveinf_t&) { return ++calls == 2; }));
  EXPECT_EQ(calls, 2);
  // A null predicate becomes an empty std::function, which throws when called. The table must hold
  // an entry of kind 40, or nothing would call it.
  EXPECT_THROW(data::any_passive(40, table, nullptr, nullptr, nullptr), std::bad_function_call);
  EXPECT_EQ(data::collect_passives(40, table, &extra, &extra).at(record), 5);

  std::map<const info::passiveinf_t*, int32_t> counts;
  double scales = 0.0;
  // The count reaches 3 only because this predicate never accepts and so never ends the search.
  data::any_passive(40, table, nullptr, nullptr, data::count_records_predicate(counts));
  EXPECT_EQ(counts.at(record), 3);
  data::any_passive(40, table, nullptr, nullptr, data::sum_scales_predicate(scales));
  EXPECT_EQ(scales, 0.0);
}

TEST_F(PassivesTest, CollectedRecordsAreTheCountedRecordsInTheCountsOrder) {
  const info::passiveinf_t* charm = &info::equal_range_passiveinf(kCharm)[0];
  const info::passiveinf_t* sword = &info::equal_range_passiveinf(kSword)[1];
  const info::passiveinf_t* shared = &info::equal_range_passiveinf(kShared)[0];
  const info::passiveinf_t* race = &info::equal_range_passiveinf(kRace)[0];
  data::passive_table_t table;
  table.append(data::passive_kind(40), {data::passive_t{kSword, 0, sword}, 2u});
  table.append(data::passive_kind(40), {data::passive_t{kCharm, 0, charm}, 0u});  // counted as 0, still listed
  // The same record again: the counted result is keyed by record, so the list must name it once.
  table.append(data::passive_kind(40), {data::passive_t{kSword, 0, sword}, 1u});
  table.append(data::passive_kind(41), {data::passive_t{kRace, 0, race}, 1u});
  data::condition_map_t extra;
  extra.append(data::passive_kind(40), {1, 0, shared, nullptr, 0.0});
  extra.append(data::passive_kind(40), {2, 0, nullptr, nullptr, 0.0});
  data::condition_map_t other;
  other.append(data::passive_kind(40), {3, 0, race, nullptr, 0.0});
  other.append(data::passive_kind(40), {4, 0, charm, nullptr, 0.0});

  struct Case {
    const data::condition_map_t* extra;
    const data::condition_map_t* other;
  };
  // Covers each combination of given and omitted maps, taking the expected list from the counting
  // function so that the two cannot drift apart in content or order.
  for (const Case& c : {Case{nullptr, nullptr}, Case{&extra, nullptr}, Case{nullptr, &other}, Case{&extra, &other}}) {
    std::vector<const info::passiveinf_t*> expected;
    for (const auto& [record, count] : data::collect_passives(40, table, c.extra, c.other)) expected.push_back(record);
    std::vector<const info::passiveinf_t*> records = {race, race, race, race, race};  // refilled, not added to
    data::collect_passive_records(40, table, c.extra, c.other, records);
    EXPECT_EQ(records, expected) << "extra " << (c.extra != nullptr) << " other " << (c.other != nullptr);
  }
  std::vector<const info::passiveinf_t*> records = {race};
  // No source has kind 42, so the list must come back empty even though it held a record before.
  data::collect_passive_records(42, table, &extra, &other, records);
  EXPECT_TRUE(records.empty());
}

TEST_F(PassivesTest, StatusPassivesReadTheInputValue) {
  std::vector<info::passiveinf_t> records = {Passive(1, 1, 2, 5.0f, 0.1f), Passive(1, 1, 2, 5.0f, 0.1f),
                                             Passive(1, 1, 0, 2.0f, 0.0f), Passive(1, 1, 7, 9.0f, 9.0f)};
  data::passive_table_t table;
  EXPECT_EQ(data::apply_status_passives(table, {1, 2, 3, 4}), (data::status_vector_t{1, 2, 3, 4}));
  table.append(data::passive_kind(1), {data::passive_t{1, 0, &records[0]}, 1u});
  table.append(data::passive_kind(1), {data::passive_t{1, 0, &records[1]}, 1u});
  table.append(data::passive_kind(1), {data::passive_t{1, 0, &records[3]}, 1u});
  // Both records work on the original 100: 100 + 2 * (5 + 100 * 0.1) = 130. Applying them one
  // after the other would give 131.5. The tolerance is needed because 0.1f is not exact.
  const data::status_vector_t raised = data::apply_status_passives(table, {0, 0, 100, 0});
  EXPECT_NEAR(raised[2], 130.0, 1e-5);
  EXPECT_EQ(raised[0], 0.0) << "an index outside 0 to 3 is skipped";
  data::passive_table_t count3;
  count3.append(data::passive_kind(1), {data::passive_t{1, 0, &records[2]}, 3u});
  // One entry with count 3 adds its addend three times: 10 + 3 * 2 = 16.
  EXPECT_EQ(data::apply_status_passive_0(count3, 10.0), 16.0);
  EXPECT_EQ(data::raise_by_mastered_passives(10.0, 0, 5, 0), 10.0);
  EXPECT_EQ(data::raise_by_mastered_passives(10.0, kRace, 5, 0), 10.0) << "kind 1 index 1 leaves value 0 alone";
}

}  // namespace
