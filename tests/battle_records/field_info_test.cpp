/*
 * Checks the lookup of field records by name and the joining of model paths. Each lookup test
 * writes btField and then queries it; a name that is not found gives the default record, which is
 * the one with an empty name, or an all-zero record when the table has none.
 */
#include "battle_records/field_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/data/game_tables_fixture.h"

namespace {

using velkor::stratum::fieldinf_t;
using velkor::stratum::find_field_info;

// Sets stage_values[0] to terrain + 1, so a test can tell that the rest of a record came along
// with its value and terrain.
fieldinf_t Field(const char* name, double value, uint32_t terrain) {
  fieldinf_t record = game_tables::Zeroed<fieldinf_t>();
  // A name as long as the field would be left without a terminating zero, so the test names stay
  // shorter.
  std::strncpy(record.name, name, sizeof record.name);
  record.value = value;
  record.terrain = terrain;
  record.stage_values[0] = static_cast<int32_t>(terrain) + 1;
  return record;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class FieldInfoTest : public game_tables::GameTablesTest {};

TEST_F(FieldInfoTest, NamesAreFoundInAnyLetterCase) {
  Write<fieldinf_t>("btField", {Field("stage\\st01", 2.5, 7), Field("", 0.75, 1), Field("ST02", 4.0, 9)});
  for (const char* query : {"stage\\st01", "STAGE\\ST01", "Stage\\St01"}) {
    const fieldinf_t found = find_field_info(query);
    EXPECT_EQ(uint32_t{found.terrain}, 7u) << query;
    EXPECT_EQ(double{found.value}, 2.5) << query;
  }
  EXPECT_EQ(uint32_t{find_field_info("st02").terrain}, 9u);
}

TEST_F(FieldInfoTest, AbsentNullEmptyAndOverlongNamesGiveTheDefault) {
  Write<fieldinf_t>("btField", {Field("A", 2.5, 7), Field("", 0.75, 1)});
  // Made of the letter A on purpose: the table has a record "A", and a long name must not match it
  // by its beginning.
  const std::string long_name(300, 'A');
  for (const char* query : {"B", static_cast<const char*>(nullptr), "", long_name.c_str()}) {
    const fieldinf_t found = find_field_info(query);
    EXPECT_EQ(uint32_t{found.terrain}, 1u);
    EXPECT_EQ(double{found.value}, 0.75);
  }
  EXPECT_EQ(uint32_t{find_field_info("a").terrain}, 7u);
  // The default is handed out by reference, and repeated calls must give the same object.
  EXPECT_EQ(&velkor::stratum::default_field_info(), &velkor::stratum::default_field_info());
}

// Only the NaN is replaced: value becomes the default's 0.75, while terrain 5 and stage value 6
// stay the record's own.
TEST_F(FieldInfoTest, ANaNValueTakesTheDefaultRecordsValueOnly) {
  Write<fieldinf_t>("btField", {Field("WATER", kNaN, 5), Field("", 0.75, 1)});
  const fieldinf_t found = find_field_info("water");
  EXPECT_EQ(double{found.value}, 0.75);
  EXPECT_EQ(uint32_t{found.terrain}, 5u);
  EXPECT_EQ(int32_t{found.stage_values[0]}, 6);
}

TEST_F(FieldInfoTest, WithoutAnEmptyNameTheDefaultIsAllZero) {
  Write<fieldinf_t>("btField", {Field("WATER", kNaN, 5), Field("ROCK", 1.0, 2)});
  // The NaN is still replaced, here with the zero of the all-zero default.
  EXPECT_EQ(double{find_field_info("water").value}, 0.0);
  EXPECT_EQ(uint32_t{find_field_info("lava").terrain}, 0u);
  EXPECT_EQ(velkor::stratum::default_field_info().name[0], '\0');
  // A table read again later with a default record finds it.
  Write<fieldinf_t>("btField", {Field("", 3.0, 4)});
  EXPECT_EQ(uint32_t{find_field_info("lava").terrain}, 4u);
}

// The path is split at its last backslash and joined again, so a bare file name serves as both
// folder and file.
TEST(ModelPathTest, FolderAndFileAreJoinedWithOneBackslash) {
  EXPECT_EQ(velkor::split_model_path("stage\\st01\\field.x"), "stage\\st01\\field.x");
  // The folder part ends in two backslashes; one is removed and one is added by the join, so the
  // path comes back unchanged.
  EXPECT_EQ(velkor::split_model_path("stage\\\\field.x"), "stage\\\\field.x")
      << "only one trailing backslash of the folder is removed";
  EXPECT_EQ(velkor::split_model_path("field.x"), "field.x\\field.x");
  // Joining the name with itself would give 80001 characters, and the result is cut to 32767.
  EXPECT_EQ(velkor::split_model_path(std::string(40000, 'a')).size(), 32767u);
  EXPECT_TRUE(velkor::stratum::normalize_model_path(nullptr).view().size() <= 1);
  EXPECT_EQ(velkor::stratum::normalize_model_path("st\\a.x").view(), "st\\a.x");
}

}  // namespace
