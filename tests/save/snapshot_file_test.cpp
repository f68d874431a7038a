// The slot picture: where the block goes in an encoded BMP, its checks on reading, the labels
// it shows, and damaged pictures refused.
#include "save/snapshot_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/image/image.h"
#include "save/save_files.h"
#include "save/format/snapshot_label.h"
#include "tests/save/save_folder.h"
#include "vlib/files/crc32.h"

namespace {

namespace save = velkor::save;
using save_test::SaveFolderTest;

// Copies the bytes because BMP fields such as the one at offset 10 are not aligned for a direct
// 32-bit read.
uint32_t U32(const uint8_t* p) {
  uint32_t value = 0;
  std::memcpy(&value, p, 4);
  return value;
}

TEST(SnapshotFile, EncodedBmpKeepsItsPixelsRightAfterItsHeaders) {
  std::vector<uint8_t> pixels(4 * 2 * 4, 0x40);
  const platform::image::BgraView view{4, 2, 16, pixels.data()};
  // 54 is 14 + 40 and 122 is 14 + 108: the file header and an info header without or with alpha.
  // No gap may follow, since the block goes in exactly where the pixels start.
  for (const auto& [alpha, offset] : {std::pair{false, 54u}, std::pair{true, 122u}}) {
    std::vector<uint8_t> bmp;
    std::string error;
    ASSERT_TRUE(platform::image::EncodeBmp(view, alpha, bmp, error)) << error;
    EXPECT_EQ(U32(bmp.data() + 10), offset);
    EXPECT_EQ(14 + U32(bmp.data() + 14), offset);
  }
}

TEST(SnapshotFile, BlockIsInsertedAtThePixelsAndRemovedOnReading) {
  const std::vector<uint8_t> bmp = SaveFolderTest::SampleBmp();
  ASSERT_EQ(U32(bmp.data() + 10), 54u);
  // Longer than the label field takes: 106 characters are kept and the rest is cut off.
  const std::string label = std::string(110, 'a');
  const std::vector<uint8_t> file = save::InsertSnapshotBlock(bmp.data(), bmp.size(), 7, true, label.c_str());
  ASSERT_EQ(file.size(), bmp.size() + 132);
  // The pixels move from 54 to 186, past the 132 bytes of the block, and both the offset and the
  // file size in the header must follow. Image viewers then skip the block.
  EXPECT_EQ(U32(file.data() + 10), 186u);
  EXPECT_EQ(U32(file.data() + 2), file.size()) << "still a valid BMP";
  EXPECT_EQ(std::memcmp(file.data() + 54, "VRKF", 4), 0);
  EXPECT_EQ(U32(file.data() + 58), 132u);
  EXPECT_EQ(U32(file.data() + 62), 2u);
  EXPECT_EQ(U32(file.data() + 66), 7u);
  EXPECT_EQ(U32(file.data() + 70), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 74)), std::string(106, 'a'));
  // The checksum fills the last four bytes of the block and covers the 128 before it, slot number
  // and label included.
  EXPECT_EQ(U32(file.data() + 182), ComputeCrc32(file.data() + 54, 128));
  EXPECT_EQ(std::memcmp(file.data() + 186, bmp.data() + 54, bmp.size() - 54), 0);

  save::SnapshotContents contents;
  ASSERT_TRUE(save::ParseSnapshotFile(file.data(), file.size(), 7, contents));
  // Reading must also undo the changed offset and size in the header, or the BMP would not match
  // the original.
  EXPECT_EQ(contents.bmp, bmp);
  EXPECT_TRUE(contents.flag);
  EXPECT_EQ(contents.label, std::string(106, 'a'));
}

TEST(SnapshotFile, DamagedOrForeignPicturesAreRefused) {
  const std::vector<uint8_t> bmp = SaveFolderTest::SampleBmp();
  const std::vector<uint8_t> good = save::InsertSnapshotBlock(bmp.data(), bmp.size(), 3, false, "x");
  // Each case starts from the good file and overwrites four bytes, so the change named by the
  // label is the one made.
  const auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> file = good;
    std::memcpy(file.data() + at, &value, 4);
    return file;
  };
  const struct {
    const char* label;
    std::vector<uint8_t> file;
    int slot;
  } cases[] = {
      {"another slot's picture", good, 4},
      {"bad CRC", with(182, 0), 3},
      {"wrong magic", with(54, 0x4B52565A), 3},
      {"wrong version", with(62, 3), 3},
      {"huge biSize", with(14, 0xFFFFFFF0u), 3},
      {"biSize past the end", with(14, 400), 3},
      {"8-bit palette past the end", with(28, 8), 3},
      {"pixel offset past the end", with(10, 0x10000), 3},
      {"pixel offset inside the block", with(10, 100), 3},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 150), 3},
      {"only a header", std::vector<uint8_t>(good.begin(), good.begin() + 54), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    save::SnapshotContents contents;
    // Filled beforehand to show that a refusal clears the old label, so a caller cannot display it
    // for the wrong slot.
    contents.label = "old";
    EXPECT_FALSE(save::ParseSnapshotFile(c.file.data(), c.file.size(), c.slot, contents));
    EXPECT_TRUE(contents.label.empty());
  }
  // 54 bytes are headers with no pixels behind them, and the result is empty.
  EXPECT_TRUE(save::InsertSnapshotBlock(bmp.data(), 54, 3, false, "").empty());
}

TEST(SnapshotLabel, RubyTagsAndLineEndsAreTakenOut) {
  const struct {
    const char* text;
    const char* clean;
  } cases[] = {
      {"{漢字/かんじ}[ff0000]abc\r\n", "漢字abc"},
      {"a{b}c", "ac"},
      {"a{b/c", "ab"},
      {"a{bc", "abc"},
      {"[]x[y", "x[y"},
      {"表示", "表示"},  // trail bytes 0x5C and 0x7B and friends are no braces
      {"ソ{能/のう}", "ソ能"},
  };
  for (const auto& c : cases) EXPECT_EQ(save::CleanSnapshotLabel(c.text), c.clean) << c.text;
}

TEST_F(SaveFolderTest, PictureFileRoundTripsAndDeletes) {
  WritePicture(2, "label");
  ASSERT_TRUE(std::filesystem::exists(PictureFile(2)));
  const std::string bytes = ReadBytes(PictureFile(2));
  save::SnapshotContents contents;
  EXPECT_TRUE(save::ParseSnapshotFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 2, contents));
  EXPECT_EQ(contents.label, "label");
  // A BMP too short to hold its header leaves no picture behind.
  const uint8_t shortBmp[54] = {'B', 'M'};
  // Slot 2 has a good picture at this point. The failed write must remove it, as it would no
  // longer match the save.
  EXPECT_FALSE(save::WriteSnapshotFile(save::GetSaveFilePath(1, 2, L".bmp").c_str(), 2, "", shortBmp, 54, false));
  EXPECT_FALSE(std::filesystem::exists(PictureFile(2)));
  // No texture: nothing written, and the old picture goes.
  WritePicture(2, "label");
  EXPECT_EQ(save::SaveSnapshot(2, nullptr, false, "x"), 2);
  EXPECT_FALSE(std::filesystem::exists(PictureFile(2)));
  // Deleting a picture that is already gone counts as success.
  EXPECT_TRUE(save::DeleteSnapshot(2));
}

}  // namespace
