/*
 * Writes small btFloor.dat files into a temporary program folder and checks the floor queries by
 * key and by floor id, and the defaults they give when nothing matches. The floor table and the
 * configuration are global, so each file test unloads the table before its queries and clears both
 * afterwards. The threshold search is tested on plain arrays.
 */
#include "battle_records/floor_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle_records/bt_config.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "tests/support/fld_file.h"

namespace {
using test_support::U32;

// Clears the whole record first because its raw bytes are written to the file, padding and unnamed
// fields included.
velkor::info::floorinf_t Floor(int32_t key, int32_t level, int32_t floor_id, uint16_t number) {
  velkor::info::floorinf_t record;
  std::memset(&record, 0, sizeof record);
  record.id = key;
  record.level = level;
  record.floor_id = floor_id;
  record.floor_no = number;
  return record;
}

TEST(FloorRecordsTest, QueriesAnswerByKeyWithTheirDefaults) {
  // The comma operator makes sure the temporary home is in use before the program folder is
  // created.
  test_support::TempFolder program = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string body;
  // Key 2001 is written before 1001, so lookups by key must not depend on the order in the file.
  for (const auto& record : {Floor(2001, 12, 0x25000001, 7), Floor(1001, 3, 0x25300002, 1)})
    body.append(reinterpret_cast<const char*>(&record), sizeof record);
  // After the tag come the file size with its 16 header bytes, the record size of 160 and the
  // record count. The count must agree with the records appended to the body.
  program.write("data/btFloor.dat", "FLD1" + U32(16 + body.size()) + U32(160) + U32(2) + body);
  SetProgramFolder(program.path().wstring());
  // Drops any table loaded earlier, so that the first query reads the file just written.
  velkor::fld_table<velkor::info::floorinf_t>().unload();

  EXPECT_EQ(velkor::battle::floor_level(2001), 12);
  // Key 1500 lies between the two records, a gap that a search in sorted keys must not take for a
  // match.
  EXPECT_EQ(velkor::battle::floor_level(1500), 0);
  EXPECT_EQ(velkor::battle::floor_number(1001), 1);
  EXPECT_EQ(velkor::battle::floor_number(1500), 1500) << "the key itself when no floor has it";
  EXPECT_EQ(velkor::battle::floor_terrain(2001), 0x25000001);
  EXPECT_EQ(velkor::battle::floor_terrain(1001), 0) << "the terrain of the default field, none written";
  EXPECT_EQ(velkor::battle::floor_terrain(5), 0);
  // Keys below the first record and above the last one cover both ends of the search.
  EXPECT_EQ(velkor::info::find_floorinf(999), nullptr);
  EXPECT_EQ(velkor::info::find_floorinf(3000), nullptr);

  velkor::fld_table<velkor::info::floorinf_t>().unload();
  velkor::battle::config().reset();  // loaded from this folder by the floor table's post-load step
  SetProgramFolder(L"");
}

// A value with top byte 0x25 is compared with floor_id record by record, and other values are
// looked up as keys. Two records share 0x25000007, so the result depends on the table's order.
TEST(FloorRecordsTest, FloorIdsAreSearchedInTableOrderOtherValuesByKey) {
  test_support::TempFolder program = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string body;
  for (const auto& record : {Floor(3001, 5, 0x25000007, 3), Floor(1001, 3, 0x25000007, 1), Floor(2001, 4, 0x25000008, 2)})
    body.append(reinterpret_cast<const char*>(&record), sizeof record);
  program.write("data/btFloor.dat", "FLD1" + U32(16 + body.size()) + U32(160) + U32(3) + body);
  SetProgramFolder(program.path().wstring());
  velkor::fld_table<velkor::info::floorinf_t>().unload();

  const velkor::info::floorinf_t* twice = velkor::info::find_floorinf_by_id(0x25000007);
  ASSERT_NE(twice, nullptr);
  // The file lists 3001 first; loading sorts by key, which puts 1001 ahead of it.
  EXPECT_EQ(twice->id, 1001) << "the first of two records with the id in the sorted table";
  ASSERT_NE(velkor::info::find_floorinf_by_id(0x25000008), nullptr);
  EXPECT_EQ(velkor::info::find_floorinf_by_id(0x25000008)->id, 2001);
  EXPECT_EQ(velkor::info::find_floorinf_by_id(0x25000009), nullptr);
  ASSERT_NE(velkor::info::find_floorinf_by_id(3001), nullptr) << "not a floor id: the key";
  EXPECT_EQ(velkor::info::find_floorinf_by_id(3001)->id, 3001);
  EXPECT_EQ(velkor::info::find_floorinf_by_id(0x24000007), nullptr);

  velkor::fld_table<velkor::info::floorinf_t>().unload();
  velkor::battle::config().reset();
  SetProgramFolder(L"");
}

// The array holds six pairs of threshold and value. The result points at the value of the first
// pair whose threshold is not below the number sought, or at the fallback. For 6 the threshold 5
// is too small and 10 fits, which gives &pairs[3].
TEST(FloorRecordsTest, FirstThresholdAtLeast) {
  const int16_t fallback = 0;
  // The 0 threshold ends the search, so 21 gets the fallback although 40 stands after it.
  const int16_t pairs[12] = {5, 10, 10, 20, 20, 30, 0, 99, 40, 50, 60, 70};
  const int16_t full[12] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
  struct Case {
    const int16_t* pairs;
    int32_t value;
    const int16_t* expected;
  } cases[] = {
      {pairs, -7, &pairs[1]}, {pairs, 5, &pairs[1]},      {pairs, 6, &pairs[3]},
      {pairs, 20, &pairs[5]}, {pairs, 21, &fallback},     // stops at the 0 threshold
      {full, 6, &full[11]},   {full, 7, &fallback},       // after six pairs
  };
  // Addresses are compared, not values, because in full a threshold and its value are the same
  // number.
  for (const Case& c : cases)
    EXPECT_EQ(velkor::info::first_threshold_at_least(c.value, c.pairs, &fallback), c.expected) << c.value;
}

}  // namespace
