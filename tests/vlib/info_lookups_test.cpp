/*
 * Tests lookups by key in the shared record tables, and a clamped linear interpolation. The
 * lookups search sorted records, while the tests write them unsorted, so sorting during the load
 * is covered as well. Each test writes its file before its first lookup, because a table reads its
 * file once and then keeps the records until it is unloaded.
 */
#include "vlib/records/info_lookups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "tests/support/fld_file.h"

namespace {

namespace info = velkor::info;
using test_support::FldFile;
using test_support::U32;

class InfoLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    Unload();
  }
  void TearDown() override {
    Unload();
    SetProgramFolder(L"");
  }
  // Must name every table that the tests here load; one left out would carry its records into the
  // next test.
  static void Unload() {
    velkor::fld_table<info::conditioninf_t>().unload();
    velkor::fld_table<info::growinf_t>().unload();
    velkor::fld_table<info::passiveinf_t>().unload();
  }
  template <class Record>
  void Write(const char* name, const std::vector<Record>& records) {
    program_.write(std::string("data/") + name + ".dat", FldFile(records));
  }

  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

info::conditioninf_t Condition(int32_t id) {
  info::conditioninf_t record;
  std::memset(&record, 0, sizeof record);
  record.id = id;
  return record;
}

TEST_F(InfoLookup, FindsOnlyExactKeys) {
  // The ids are out of order on purpose, since a binary search over the file order would miss some
  // of them.
  Write<info::conditioninf_t>("btCondition", {Condition(40), Condition(-5), Condition(10)});
  struct Case {
    int32_t key;
    bool found;
  };
  // The missing keys lie below the first id, between ids, directly after one and beyond the last,
  // where a search could return a neighbour or run past the end.
  const Case cases[] = {{-6, false}, {-5, true}, {0, false}, {10, true}, {11, false}, {40, true}, {41, false}};
  for (const Case& c : cases) {
    const info::conditioninf_t* record = info::find_conditioninf(c.key);
    ASSERT_EQ(record != nullptr, c.found) << c.key;
    if (record) {
      // The braces make a temporary copy, so the macro's reference parameter does not bind to the
      // record's own field.
      EXPECT_EQ(int32_t{record->id}, c.key);
    }
  }
}

TEST_F(InfoLookup, SingleRecordAndEmptyTable) {
  info::growinf_t grow;
  std::memset(&grow, 0, sizeof grow);
  grow.id = 7;
  Write<info::growinf_t>("btGrow", {grow});
  // With one record, the keys just below and just above it test both ends of the search.
  EXPECT_NE(info::find_growinf(7), nullptr);
  EXPECT_EQ(info::find_growinf(6), nullptr);
  EXPECT_EQ(info::find_growinf(8), nullptr);

  program_.write("data/btCondition.dat", "");
  EXPECT_EQ(info::find_conditioninf(0), nullptr);
  EXPECT_TRUE(velkor::fld_table<info::conditioninf_t>().is_loaded()) << "an empty file loads as no records";
}

TEST_F(InfoLookup, EqualRangeKeepsEveryRecordOfTheKey) {
  std::vector<info::passiveinf_t> records(4);
  std::memset(records.data(), 0, records.size() * sizeof records[0]);
  const int32_t owners[] = {3, 1, 3, 5};
  for (int i = 0; i < 4; ++i) {
    records[i].owner_id = owners[i];
    // The selector stores the file position, which makes the order of records with the same owner
    // visible.
    records[i].selector = i;
  }
  Write("btPassive", records);
  const auto range = info::equal_range_passiveinf(3);
  ASSERT_EQ(range.size(), 2u);
  EXPECT_EQ(int32_t{range[0].selector}, 0) << "file order kept among equal keys";
  EXPECT_EQ(int32_t{range[1].selector}, 2);
  // Owner 2 falls between existing owners and 6 lies after the last; both must give an empty
  // range.
  EXPECT_TRUE(info::equal_range_passiveinf(2).empty());
  EXPECT_TRUE(info::equal_range_passiveinf(6).empty());
}

TEST(LerpClampedTest, InterpolatesAndClamps) {
  struct Case {
    double x, x0, x1, y0, y1, expected;
  };
  // 2.5 is a quarter of the way from 0 to 10, so falling from 100 to 0 gives 75. The falling case
  // also shows that clamping works when y1 is below y0. If x0 equals x1 the result is y1, here 9,
  // even though x = 3 lies below both, and no division by zero takes place.
  const Case cases[] = {
      {5, 0, 10, 0, 100, 50},  {20, 0, 10, 0, 100, 100}, {-3, 0, 10, 0, 100, 0},
      {3, 4, 4, 1, 9, 9},      {7, 0, 10, 5, 5, 5},       {2.5, 0, 10, 100, 0, 75},
      {20, 0, 10, 100, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(velkor::lerp_clamped(c.x, c.x0, c.x1, c.y0, c.y1), c.expected) << c.x << " " << c.x0;
}

}  // namespace
