/*
 * Checks the floor queries by key against a two-record table written to a temporary folder. The
 * program folder is pointed there and the table unloaded first, so that the next query loads this
 * file. Afterwards the table is unloaded again and the configuration reset, which keeps this data
 * out of later tests.
 */
#include "battle/floor_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/bt_config.h"
#include "tests/support/temp_folder.h"
#include "vlib/file_layer.h"
#include "vlib/fld_table_list.h"
#include "tests/support/fld_file.h"

namespace {
using test_support::U32;

velkor::info::floorinf_t Floor(int32_t key, int32_t level, int32_t floor_id, uint16_t number) {
  // The record's raw bytes go into the file, so everything not set here must be zero rather than
  // indeterminate.
  velkor::info::floorinf_t record;
  std::memset(&record, 0, sizeof record);
  record.id = key;
  record.level = level;
  record.floor_id = floor_id;
  record.floor_no = number;
  return record;
}

TEST(FloorRecordsTest, QueriesAnswerByKeyWithTheirDefaults) {
  // The comma operator makes the home redirection run before the temporary folder is created.
  test_support::TempFolder program = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string body;
  // The higher key is written first, so the lookups have to work on a file that is not in key
  // order.
  for (const auto& record : {Floor(2001, 12, 0x25000001, 7), Floor(1001, 3, 0x25300002, 1)})
    body.append(reinterpret_cast<const char*>(&record), sizeof record);
  // The header takes 16 bytes, the tag and three 32-bit numbers: with two records of 160 bytes
  // they are 336 for the whole file, 160 and 2.
  program.write("data/btFloor.dat", "FLD1" + U32(16 + body.size()) + U32(160) + U32(2) + body);
  SetProgramFolder(program.path().wstring());
  velkor::fld_table<velkor::info::floorinf_t>().unload();

  EXPECT_EQ(velkor::battle::floor_level(2001), 12);
  EXPECT_EQ(velkor::battle::floor_level(1500), 0);
  EXPECT_EQ(velkor::battle::floor_number(1001), 1);
  EXPECT_EQ(velkor::battle::floor_number(1500), 1500) << "the key itself when no floor has it";
  EXPECT_EQ(velkor::battle::floor_terrain(2001), 0x25000001);
  EXPECT_EQ(velkor::battle::floor_terrain(1001), 0x25300002) << "no battle system derives a terrain yet";
  EXPECT_EQ(velkor::battle::floor_terrain(5), 0);
  // 999 lies below both keys and 3000 above both, while the 1500 used above falls between them.
  EXPECT_EQ(velkor::info::find_floorinf(999), nullptr);
  EXPECT_EQ(velkor::info::find_floorinf(3000), nullptr);

  velkor::fld_table<velkor::info::floorinf_t>().unload();
  velkor::battle::config().reset();  // loaded from this folder by the floor table's post-load step
  SetProgramFolder(L"");
}

}  // namespace
