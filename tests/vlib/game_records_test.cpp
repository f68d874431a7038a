/*
 * Checks the rules built on game records: experience thresholds and level changes, the kind test
 * on unit records, and the default state of placed appearances. The level tests write their own
 * small threshold file and reload the shared level table around each test, because that table
 * outlives them. The remaining tests need no files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/game_records_level.h"
#include "vlib/records/game_records_menu_appearance.h"
#include "tests/support/fld_file.h"

namespace {
using test_support::U32;

namespace info = velkor::info;

// The level table "btLevel" with the thresholds 0, 0, 100, 300, 600 for the levels 0 to 4.
class LevelRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string body;
    // A level record is three 32-bit words with the threshold in the last one, and its position in
    // the file is its level.
    for (int32_t threshold : {0, 0, 100, 300, 600}) body += U32(0) + U32(0) + U32(threshold);
    // The size word covers the whole file, including the tag and itself: 8 bytes plus 5 records of
    // 12 bytes make 68.
    program_.write("data/btLevel.dat", "FLD0" + U32(8 + body.size()) + body);
    SetProgramFolder(program_.path().wstring());
    // The table is shared by the whole process. Without this, records loaded earlier would be used
    // in place of the file just written.
    velkor::fld_table<info::levelinf_t>().unload();
  }
  void TearDown() override {
    velkor::fld_table<info::levelinf_t>().unload();
    SetProgramFolder(L"");
  }

  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

TEST_F(LevelRecord, ExperienceThresholdsComeFromTheLevelTable) {
  EXPECT_EQ(info::experience_for_level(-1), 0);
  EXPECT_EQ(info::experience_for_level(0), 0);
  EXPECT_EQ(info::experience_for_level(2), 100);
  EXPECT_EQ(info::experience_for_level(4), 600);
  // Level 5 is one past the last record. Thresholds beyond the table are the largest integer, so
  // no experience below that can reach such a level.
  EXPECT_EQ(info::experience_for_level(5), INT32_MAX);
  EXPECT_EQ(info::experience_for_level(INT32_MAX), INT32_MAX);
}

TEST_F(LevelRecord, BuiltFromLevelAloneClampsLevelAndExperience) {
  struct Case {
    int32_t requested;
    int32_t level, highest, experience;
  };
  // Requests below 1 become level 1, and 40000 is cut to 32767. That level lies beyond the table,
  // so its starting experience is the largest integer.
  const Case cases[] = {
      {0, 1, 1, 0},      {-7, 1, 1, 0},           {1, 1, 1, 0},
      {2, 2, 2, 100},    {3, 3, 3, 300},          {40000, 32767, 32767, INT32_MAX},
      {INT32_MAX, 32767, 32767, INT32_MAX},
  };
  for (const Case& c : cases) {
    const info::level_record_t record(c.requested);
    EXPECT_EQ(record.level, c.level) << c.requested;
    EXPECT_EQ(record.highest, c.highest) << c.requested;
    EXPECT_EQ(record.experience, c.experience) << c.requested;
  }
}

TEST_F(LevelRecord, SetExperienceMovesToTheLevelItReachesWithinTheCap) {
  struct Case {
    int32_t start_level, experience, cap;
    int32_t level, highest, stored, kind;
  };
  // From level 1, 350 lies between 300 and 600 and gives level 3. With a cap of 2, 1000 stops at
  // level 2 and is stored as 299, one below the threshold of level 3. Dropping from level 4 to 100
  // experience gives level 2 but keeps 4 as the highest, and negative experience is stored as 0.
  const Case cases[] = {
      {1, 350, 100, 3, 3, 350, 2},       {1, -5, 100, 1, 1, 0, 0},   {1, 1000, 2, 2, 2, 299, 2},
      {4, 100, 100, 2, 4, 100, -1},      {1, 99, 100, 1, 1, 99, 0},  {1, 600, 100, 4, 4, 600, 2},
  };
  for (const Case& c : cases) {
    info::level_record_t record(c.start_level);
    info::level_result_t result;
    record.set_experience(result, c.experience, c.cap);
    EXPECT_EQ(record.level, c.level) << c.experience;
    EXPECT_EQ(record.highest, c.highest) << c.experience;
    EXPECT_EQ(record.experience, c.stored) << c.experience;
    EXPECT_EQ(result.kind, c.kind) << c.experience;
  }
}

TEST_F(LevelRecord, SetLevelReportsTheKindOfChange) {
  // A record built without arguments starts at level 1, as the first result's starting level
  // confirms.
  info::level_record_t record;
  info::level_result_t result;
  record.set_level(result, 3, 100, 0);
  EXPECT_EQ(result.kind, 2);
  EXPECT_EQ(result.from, 1);
  EXPECT_EQ(result.to, 3);
  record.set_level(result, 2, 100, 0);
  EXPECT_EQ(result.kind, -1);
  // Going down does not lower the highest level reached, and the next change depends on that.
  EXPECT_EQ(record.highest, 3);
  EXPECT_EQ(record.experience, 300 - 1) << "clamped into level 2's range [100, 299]";
  record.set_level(result, 3, 100, 0);
  // Level 3 had been reached before, so the rise is reported as 1; the first climb, which set a
  // new highest level, gave 2.
  EXPECT_EQ(result.kind, 1);
  record.set_level(result, 3, 100, 1);
  // The level stays at 3, so no change is reported even though the experience is recalculated.
  EXPECT_EQ(result.kind, 0);
  EXPECT_EQ(record.experience, 300) << "mode 1 zeroes the experience before the clamp";
}

TEST(UnitKindTest, KindSixOrKindSevenWithoutFlagBit) {
  struct Case {
    int32_t kind;
    uint8_t flag_byte;
    bool expected;
  };
  // For kind 7 only bit 0x10 matters: 0x10 alone turns the result to false, while 0xEF, which has
  // every other bit set, leaves it true. Kind 6 ignores the byte.
  const Case cases[] = {{6, 0x00, true},  {6, 0xFF, true},  {7, 0x10, false}, {7, 0xFF, false},
                        {7, 0x00, true},  {7, 0xEF, true},  {8, 0x00, false}, {0, 0x00, false}};
  for (const Case& c : cases) {
    info::unitinf_t record;
    std::memset(&record, 0, sizeof record);
    record.kind = c.kind;
    // The upper three bytes are filled with other bits, so a test of the wrong byte would give
    // wrong results here.
    record.stack_limit = static_cast<int32_t>(0xABCDEF00u | c.flag_byte);  // only the low byte is the flag byte
    EXPECT_EQ(record.is_kind6_or_plain_kind7(), c.expected) << c.kind << " " << int{c.flag_byte};
  }
}

TEST(PlacedAppearanceTest, DefaultIsEmptyAndUsesTheSharedIdentity) {
  const menu2::SPlacedAppearance placed[4];
  for (const menu2::SPlacedAppearance& element : placed) {
    EXPECT_EQ(element.appearance, nullptr);
    EXPECT_EQ(element.param.x, 0.0f);
    EXPECT_EQ(element.param.y, 0.0f);
    EXPECT_EQ(element.param.scale, 1.0f);
    EXPECT_EQ(element.param.alpha, 1.0f);
    // This compares addresses: every element must point to the one shared matrix, not to an equal
    // copy.
    EXPECT_EQ(element.param.transform, menu2::IdentityMatrix());
    EXPECT_EQ(element.offset_x, 0.0f);
    EXPECT_EQ(element.offset_y, 0.0f);
  }
  const menu2::matrix4x4_t& identity = *menu2::IdentityMatrix();
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_EQ(identity.m[row][column], row == column ? 1.0f : 0.0f);
}

}  // namespace
