// The cursor file: 360-byte records read field by field, a short tail ignored, and the chosen
// set clamped to the records present.
#include "app/overlay/cursor_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/settings/settings.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace {

void PutInt32(std::string& bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

// One record: the display name, the image name, 8 x 8 cells, hot spot and animation per shape
// derived from the shape number so that a field read from the wrong offset shows.
std::string Record(const std::string& name, const std::string& image) {
  std::string bytes(kCursorRecordSize, '\0');
  std::memcpy(bytes.data(), name.data(), std::min<size_t>(name.size(), 64));
  std::memcpy(bytes.data() + 64, image.data(), std::min<size_t>(image.size(), 32));
  PutInt32(bytes, 96, 8);
  PutInt32(bytes, 100, 9);
  for (int shape = 0; shape < kCursorShapeCount; ++shape) {
    PutInt32(bytes, 104 + shape * 8, shape);
    PutInt32(bytes, 108 + shape * 8, -shape);
    PutInt32(bytes, 232 + shape * 8, shape + 1);
    PutInt32(bytes, 236 + shape * 8, 100 * shape);
  }
  return bytes;
}

TEST(CursorRecords, FieldsComeFromTheirOffsetsAndAShortTailIsIgnored) {
  std::string file = Record("矢印", "arrow") + Record(std::string(64, 'n'), std::string(32, 'i'));
  file.resize(1000, 'x');  // 280 bytes of a third record that is not there
  const std::vector<CursorRecord> records =
      ParseCursorRecords(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "矢印");
  EXPECT_EQ(records[0].imageName, "arrow");
  EXPECT_EQ(records[0].cellWidth, 8);
  EXPECT_EQ(records[0].cellHeight, 9);
  EXPECT_EQ(records[0].hotSpots[3].x, 3);
  EXPECT_EQ(records[0].hotSpots[3].y, -3);
  EXPECT_EQ(records[0].animations[15].frames, 16);
  EXPECT_EQ(records[0].animations[15].milliseconds, 1500);
  // Names that fill their field without a terminator stop at the field's end.
  EXPECT_EQ(records[1].name, std::string(64, 'n'));
  EXPECT_EQ(records[1].imageName, std::string(32, 'i'));
  EXPECT_FALSE(records[0].UsesSystemCursor());
  EXPECT_TRUE(ParseCursorRecords(reinterpret_cast<const uint8_t*>(file.data()), 359).empty());
}

class CursorSetLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    InitResourceTables(L"Ostrelan\\marrowen_1", L"");
    SetProgramFolder(program_.path().wstring() + L"/");
    CursorTable().clear();
  }
  void TearDown() override {
    SetProgramFolder(L"");
    CursorTable().clear();
    CursorImage = 2;
  }
  test_support::TempFolder program_;
};

TEST_F(CursorSetLoad, ChosenSetIsClampedToTheRecordsPresent) {
  std::string file = Record("a", "*") + Record("b", "b");
  file.resize(1000, '\0');
  program_.write("data/mainCursor.dat", file);
  CursorImage = 5;
  LoadCursorSet();
  EXPECT_EQ(CursorTable().size(), 2u);
  EXPECT_EQ(CursorImage, 1);
  ASSERT_NE(CurrentCursorRecord(), nullptr);
  EXPECT_EQ(CurrentCursorRecord()->name, "b");
  EXPECT_TRUE(CursorTable()[0].UsesSystemCursor());
}

TEST_F(CursorSetLoad, MissingOrShortFileLeavesTheTableEmptyAndTheSetAlone) {
  CursorImage = 5;
  LoadCursorSet();
  EXPECT_TRUE(CursorTable().empty());
  EXPECT_EQ(CurrentCursorRecord(), nullptr);
  program_.write("data/mainCursor.dat", std::string(100, 'x'));
  LoadCursorSet();
  EXPECT_TRUE(CursorTable().empty());
  EXPECT_EQ(CursorImage, 5);
}

}  // namespace
