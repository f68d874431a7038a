/*
 * Tests the tables that load their records from data files on first use, run an optional step over
 * them, sort them if a comparator is given and then serve views of the result. Most tests write a
 * small file, create a table of their own with that name and inspect the records. A load attempt
 * counts as done even when the file is missing or damaged, so only unload makes a table read
 * again. The last tests cover simultaneous first use and the list of known tables.
 */
#include "vlib/records/fld_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/log.h"
#include "tests/support/fld_file.h"

namespace {
using test_support::FldFile;
using test_support::U32;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using velkor::fld_t;
using velkor::fld_detail::no_operate;
namespace info = velkor::info;

template <class Record>
std::string Bytes(const Record& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Fills the whole record with the tag before setting the id, so that any other byte, such as the
// low byte of flags1, tells which file entry a record came from.
template <class Record>
Record Keyed(int32_t id, uint8_t tag) {
  Record record;
  std::memset(&record, tag, sizeof record);
  record.id = id;
  return record;
}

class FldTable : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    // The test for damaged files reads the log output, so logging has to be switched on.
    loggingEnabled = 1;
  }
  void TearDown() override { SetProgramFolder(L""); }

  template <class Record>
  void Write(const char* name, const std::vector<Record>& records) {
    program_.write(std::string("data/") + name + ".dat", FldFile(records));
  }

  // The comma operator makes the temporary home ready before the folder itself is created.
  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

using UnitTable = fld_t<info::unitinf_t, info::unitinf_t::fld_less, info::unitinf_t::recorde_order_t>;

TEST_F(FldTable, SortIsStableAndOrderFieldKeepsFilePosition) {
  Write<info::unitinf_t>("tstUnit", {Keyed<info::unitinf_t>(30, 1), Keyed<info::unitinf_t>(-5, 2),
                                     Keyed<info::unitinf_t>(30, 3), Keyed<info::unitinf_t>(10, 4)});
  UnitTable table("tstUnit");
  std::vector<std::pair<int32_t, int32_t>> id_and_order;
  for (const info::unitinf_t& record : table) id_and_order.emplace_back(record.id, record.order);
  // The second number is the zero-based position in the file: -5 was written second and has 1. The
  // two records with id 30 keep their positions 0 and 2 in that order.
  EXPECT_THAT(id_and_order, ElementsAre(std::pair(-5, 1), std::pair(10, 3), std::pair(30, 0), std::pair(30, 2)));

  // An equal-range lookup finds both records of one id, in file order.
  const auto [first, last] = std::equal_range(table.begin(), table.end(), 30, info::unitinf_t::fld_less());
  ASSERT_EQ(last - first, 2);
  // The low byte is the tag from Keyed, which tells the two records with equal ids apart.
  EXPECT_EQ(first[0].flags1 & 0xFF, 1u);
  EXPECT_EQ(first[1].flags1 & 0xFF, 3u);
  // No record has id 11, so the search stops at the first larger id.
  EXPECT_EQ(std::lower_bound(table.begin(), table.end(), 11, info::unitinf_t::fld_less())->id, 30);
}

TEST_F(FldTable, MissingFileStaysEmptyUntilUnloaded) {
  UnitTable table("tstLater");
  EXPECT_EQ(table.begin(), table.end());
  // An empty table gives null for both ends, so begin must not be dereferenced without comparing
  // it with end.
  EXPECT_EQ(table.begin(), nullptr);
  EXPECT_TRUE(table.is_loaded());

  Write<info::unitinf_t>("tstLater", {Keyed<info::unitinf_t>(1, 0)});
  EXPECT_TRUE(table.records().empty()) << "a loaded table is not retried";
  table.unload();
  EXPECT_FALSE(table.is_loaded());
  EXPECT_EQ(table.records().size(), 1u);
}

TEST_F(FldTable, UnloadThenUseReadsTheChangedFile) {
  Write<info::unitinf_t>("tstChange", {Keyed<info::unitinf_t>(1, 0)});
  UnitTable table("tstChange");
  EXPECT_EQ(table.records().size(), 1u);
  Write<info::unitinf_t>("tstChange", {Keyed<info::unitinf_t>(2, 0), Keyed<info::unitinf_t>(3, 0)});
  // The table still serves the single record it loaded, although the file now holds two.
  EXPECT_EQ(table.records().size(), 1u);
  table.unload();
  table.unload();  // a second unload of an unloaded table does nothing
  ASSERT_EQ(table.records().size(), 2u);
  EXPECT_EQ(table.begin()->id, 2);
}

TEST_F(FldTable, DamagedFileGivesEmptyTableAndLogLine) {
  // The header announces 5 records but no record data follows, which is why the log line reports a
  // read count of 0.
  program_.write("data/tstBad.dat", "FLD1" + U32(16) + U32(12) + U32(5));
  // Three bytes are too few even for the four-character tag at the start.
  program_.write("data/tstShort.dat", "FLD");
  // Capturing can start before the tables are made or used, and has to, because the log lines are
  // written during loading.
  testing::internal::CaptureStderr();
  UnitTable wrong_size("tstBad");
  fld_t<info::levelinf_t> truncated("tstShort");
  EXPECT_TRUE(wrong_size.records().empty());
  EXPECT_TRUE(truncated.records().empty());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, HasSubstr("vlib\\vdlFLD(-1): warning: element count. read count:0 recorded count:5 tstBad"));
  EXPECT_THAT(log, HasSubstr("vlib\\vdlFLD(-1): error: unknown file format. tstShort"));
}

TEST_F(FldTable, FileOrderTablesAreNotSorted) {
  // Neither table type names a comparator, so the unsorted input must come back as written.
  Write<info::levelinf_t>("tstLevel", {info::levelinf_t{{}, 300}, info::levelinf_t{{}, 100}, info::levelinf_t{{}, 200}});
  Write<info::expansioninf_t>("tstExpansion", {{9}, {1}, {5}});
  fld_t<info::levelinf_t> levels("tstLevel");
  fld_t<info::expansioninf_t> expansions("tstExpansion");
  std::vector<int32_t> experience, values;
  for (const auto& record : levels) experience.push_back(record.experience);
  for (const auto& record : expansions) values.push_back(record.value);
  EXPECT_THAT(experience, ElementsAre(300, 100, 200));
  EXPECT_THAT(values, ElementsAre(9, 1, 5));
}

TEST_F(FldTable, RaceTableOrdersByRaceThenKindUnsigned) {
  // The initialisers list kind, race and number, so the first sort key stands second: {5, 1, 3} is
  // race 1, kind 5 and comes first. As an unsigned value -1 becomes 4294967295 and goes last.
  Write<info::racenoinf_t>("tstRace", {{3, 2, 1}, {0, 2, 2}, {5, 1, 3}, {0, -1, 4}});
  fld_t<info::racenoinf_t, info::racenoinf_t::fld_less> table("tstRace");
  std::vector<int32_t> numbers;
  for (const auto& record : table) numbers.push_back(record.number);
  // (1, 5) before (2, 0) before (2, 3); race -1 is the largest unsigned value.
  EXPECT_THAT(numbers, ElementsAre(3, 2, 1, 4));
}

TEST_F(FldTable, FieldNamesAreUpperCasedAndSortedAsMultibyteText) {
  // The name is copied by length into a zeroed record, so a 16-byte name fills the field and
  // leaves no room for a terminator.
  auto field = [](uint32_t terrain, const char* name, size_t length) {
    velkor::stratum::fieldinf_t record{};
    record.terrain = terrain;
    std::memcpy(record.name, name, length);
    return record;
  };
  // The step before sorting changes the names, and the order follows the changed ones:
  // "abcdefghijklmnop" would sort after "Map" in lowercase but comes before it as capitals. The
  // record with terrain 0x2DFFFFFF has its name replaced by ":", which sorts before the letters.
  // In the last name but one, 0x61 is the second half of a double-byte character and must not be
  // capitalised as an "a".
  Write<velkor::stratum::fieldinf_t>(
      "tstField", {field(1, "map\\b01", 7), field(0x2DFFFFFF, "whatever", 8),
                   field(2, "abcdefghijklmnop", 16),  // fills the field: no terminator
                   field(3, "\x83\x61x", 3),          // double-byte character, then x
                   field(4, "Map\\a01", 7)});
  fld_t<velkor::stratum::fieldinf_t, velkor::stratum::fieldinf_t::fld_less,
        velkor::stratum::fieldinf_t::presort_t>
      table("tstField");
  std::vector<std::string> names;
  // The length is bounded by the field size because a full field has no terminator to stop at.
  for (const auto& record : table) names.emplace_back(record.name, strnlen(record.name, 16));
  EXPECT_THAT(names, ElementsAre(":", "ABCDEFGHIJKLMNOP", "MAP\\A01", "MAP\\B01", "\x83\x61X"));
}

// A record kind whose post-load step is slow, so that readers arrive while the load runs.
#pragma pack(push, 1)
struct slow_record_t {
  int32_t id;
  uint8_t payload[8];

  static int32_t key_of(const slow_record_t& record) { return record.id; }
  using fld_less = velkor::fld_detail::key_order<slow_record_t, int32_t>;
  struct slow_step {
    void operator()(slow_record_t*, slow_record_t*) const {
      // Counts loads, since the step runs once per load. The pause that follows keeps the load
      // unfinished long enough for the other threads to arrive.
      ++runs;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  // Atomic and shared by all step objects, because the table and not the test creates the step.
  static inline std::atomic<int> runs{0};
};
#pragma pack(pop)

TEST_F(FldTable, ConcurrentFirstUseNeverSeesHalfLoadedTable) {
  constexpr int kRecords = 500;
  constexpr int kThreads = 8;
  constexpr int kRounds = 5;
  std::vector<slow_record_t> records;
  // 7919 and 500 have no common factor, so the ids are a shuffled run of 0 to 499 without repeats;
  // the second record has id 419. After sorting, each id must equal its index.
  for (int i = 0; i < kRecords; ++i) records.push_back({(i * 7919) % kRecords, {}});
  Write<slow_record_t>("tstSlow", records);
  fld_t<slow_record_t, slow_record_t::fld_less, slow_record_t::slow_step> table("tstSlow");

  slow_record_t::runs = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<int> complete_views{0};
    std::latch start(kThreads);
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t) {
      readers.emplace_back([&] {
        // Holds every thread until all eight are ready, so that their first uses of the table
        // overlap.
        start.arrive_and_wait();
        // Any of these calls may trigger the load; the others must wait for it and not return an
        // empty or unsorted view.
        const auto view = table.records();
        bool sorted_and_complete = view.size() == kRecords;
        for (size_t i = 0; sorted_and_complete && i < view.size(); ++i)
          sorted_and_complete = view[i].id == static_cast<int32_t>(i);
        if (sorted_and_complete) ++complete_views;
      });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(complete_views, kThreads) << "round " << round;
    table.unload();  // no reader is left
  }
  EXPECT_EQ(slow_record_t::runs, kRounds) << "one load per round";
}

TEST(FldTableList, NamesEveryTableWithItsRecordSize) {
  const auto list = velkor::fld_table_list();
  EXPECT_EQ(list.size(), 34u);
  // The lookup ignores letter case, and the entry returned keeps the table's own spelling.
  const velkor::fld_table_entry_t* unit = velkor::find_fld_table_entry("BTUNIT");
  ASSERT_NE(unit, nullptr);
  EXPECT_STREQ(unit->name, "btUnit");
  EXPECT_EQ(unit->record_size, 76u);
  EXPECT_EQ(velkor::find_fld_table_entry("btCondition")->record_size, 54u);
  EXPECT_EQ(velkor::find_fld_table_entry("btDropped")->record_size, 36u);
  EXPECT_EQ(velkor::find_fld_table_entry("btConfig"), nullptr);
  EXPECT_STREQ(velkor::fld_table<info::droppedinf_nml_dungeon_t>().name(), "btDropped");
  // Each record type has one shared table object, so repeated calls must return the same address.
  EXPECT_EQ(&velkor::fld_table<info::skillinf_t>(), &velkor::fld_table<info::skillinf_t>());
}

}  // namespace
