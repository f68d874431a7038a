// The body file: the serialised layout field by field, the version without a resume area, the
// resume block, and damaged files refused with one log line and nothing changed.
#include "save/format/save_body.h"

#include <gtest/gtest.h>

#include <cstring>

#include "save/save_files.h"
#include "tests/save/save_folder.h"
#include "vlib/files/zf_container.h"

namespace {

namespace save = velkor::save;
using save_test::SaveFolderTest;

// Copies the bytes because fields may lie at odd offsets such as 215, where a direct read would be
// misaligned. The caller must make sure that four bytes exist at the offset.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Makes a packed file image that tests can damage. The raw size lies at byte 4, the packed size at
// 8 and the deflate stream starts at 12. The block comes from the packer and is freed here after
// copying.
std::string Zipped(const std::vector<uint8_t>& raw) {
  uint32_t size = 0;
  void* block = ByteToZip(raw.data(), raw.size(), -1, &size);
  std::string out(static_cast<char*>(block), size);
  std::free(block);
  return out;
}

TEST(SaveBodyLayout, FieldsLieWhereTheFileFormatPutsThem) {
  save::SaveBody body;
  body.header.size = 777;  // the body in memory keeps its own size; the file gets the real one
  body.header.filled = 1;
  body.header.ProductVer = 0x01000001;
  // 70 characters into a 64-byte field keep 63 and a terminating zero; the label likewise keeps 31
  // of 40.
  save::CopyTextField(body.header.caption, 64, std::string(70, 'c').c_str());
  save::CopyTextField(body.header.filename, 32, "scene01");
  save::CopyTextField(body.header.label, 32, std::string(40, 'l').c_str());
  body.data = {1, 2, 3};
  body.resume = save::BuildResumeArea({3, {{1, 7}, {-1, -1}}});

  const std::vector<uint8_t> bytes = save::SerialiseSaveBody(body);
  // Header, data length, three data bytes, resume length and resume area, with no padding. The
  // area is 12 bytes plus two entries of 8, so 28, and the whole is 247.
  ASSERT_EQ(bytes.size(), 208u + 4 + 3 + 4 + 28);
  EXPECT_EQ(U32(bytes, 0), bytes.size());
  EXPECT_EQ(U32(bytes, 4), 5u);
  EXPECT_EQ(U32(bytes, 8), 1u);
  EXPECT_EQ(U32(bytes, 12), 0x01000001u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 80)), std::string(63, 'c'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 144)), "scene01");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 176)), std::string(31, 'l'));
  EXPECT_EQ(U32(bytes, 208), 3u);
  EXPECT_EQ(bytes[212 + 2], 3);
  // The three data bytes end at 215, so the resume length follows unaligned. Its area starts at
  // 219, with the page count at 223, the entry count at 227 and the first entry at 231.
  EXPECT_EQ(U32(bytes, 215), 28u);
  EXPECT_EQ(U32(bytes, 219), 1u);
  EXPECT_EQ(U32(bytes, 223), 3u);
  EXPECT_EQ(U32(bytes, 227), 2u);
  EXPECT_EQ(static_cast<int32_t>(U32(bytes, 231)), 1);
  EXPECT_EQ(static_cast<int32_t>(U32(bytes, 235)), 7);
  EXPECT_EQ(static_cast<int32_t>(U32(bytes, 239)), -1);

  save::SaveBody back;
  ASSERT_TRUE(save::ParseSaveBody(bytes.data(), bytes.size(), back, "test"));
  EXPECT_EQ(back.data, body.data);
  save::ResumeArea resume;
  ASSERT_TRUE(save::ParseResumeArea(back.resume, resume));
  EXPECT_EQ(resume.page_count, 3u);
  ASSERT_EQ(resume.entries.size(), 2u);
  EXPECT_EQ(resume.entries[1].code, -1);
}

TEST(SaveBodyLayout, VersionOneHasNoResumeAndShortAreasStayEmpty) {
  save::SaveBody body;
  body.data = {9, 9};
  // A resume area is given on purpose, so the empty result below comes from the version and not
  // from missing input.
  body.resume = save::BuildResumeArea({1, {}});
  body.header.version = 1;
  std::vector<uint8_t> bytes = save::SerialiseSaveBody(body);
  save::SaveBody back;
  ASSERT_TRUE(save::ParseSaveBody(bytes.data(), bytes.size(), back, "test"));
  EXPECT_EQ(back.data.size(), 2u);
  EXPECT_TRUE(back.resume.empty());

  // A data length past the end leaves the data empty and reads the resume length at 212.
  body.header.version = 5;
  bytes = save::SerialiseSaveBody(body);
  std::vector<uint8_t> lying = bytes;
  // The data length becomes 255 in a file of 230 bytes. Parsing still succeeds, so a bad length
  // costs the area and not the whole body.
  lying[208] = 0xFF;
  ASSERT_TRUE(save::ParseSaveBody(lying.data(), lying.size(), back, "test"));
  EXPECT_TRUE(back.data.empty());
  // A resume length without its bytes, or without its own four bytes, means no resume.
  lying = bytes;
  // Byte 2 of the resume length at 214 turns 12 into 16711692, far past the end; the data before
  // it must survive.
  lying[214 + 2] = 0xFF;
  ASSERT_TRUE(save::ParseSaveBody(lying.data(), lying.size(), back, "test"));
  EXPECT_TRUE(back.resume.empty());
  EXPECT_EQ(back.data.size(), 2u);
  // Cuts the file two bytes into the resume length.
  ASSERT_TRUE(save::ParseSaveBody(bytes.data(), 214 + 2, back, "test"));
  EXPECT_TRUE(back.resume.empty());
}

TEST(SaveBodyLayout, ResumeCountPastItsBytesIsRefused) {
  std::vector<uint8_t> area = save::BuildResumeArea({2, {{1, 2}}});
  save::ResumeArea out;
  ASSERT_TRUE(save::ParseResumeArea(area, out));
  // The count's low byte is at 8. Two entries need 28 bytes, but the area holds 20.
  area[8] = 2;
  EXPECT_FALSE(save::ParseResumeArea(area, out));
  // Makes the count 0xFF0000FF, whose length in bytes no longer fits in 32 bits, so a check done
  // in 32-bit arithmetic could go wrong.
  area[8] = 0xFF;
  area[11] = 0xFF;
  EXPECT_FALSE(save::ParseResumeArea(area, out));
}

TEST_F(SaveFolderTest, WrittenBodyReadsBackWithItsVersion) {
  const save::SaveBody body = SampleBody("夕暮れの部屋", 100);
  const std::wstring path = save::GetSaveFilePath(1, 4, nullptr);
  ASSERT_TRUE(save::WriteSaveBody(path.c_str(), body, true));
  EXPECT_EQ(BodyFile(4).filename(), "save005.dat");
  save::SaveBody back;
  ASSERT_TRUE(save::ReadSaveBody(path.c_str(), back));
  EXPECT_EQ(std::memcmp(&back.header.caption, body.header.caption, 64), 0);
  EXPECT_EQ(back.data, body.data);
  EXPECT_EQ(save::ReadSaveBodyVersion(path.c_str()), 5u);
  // Nothing was written for slot 5, and a missing file reports version 0.
  EXPECT_EQ(save::ReadSaveBodyVersion(save::GetSaveFilePath(1, 5, nullptr).c_str()), 0u);
}

// Each case damages one thing in an otherwise good file, so the refusal can be traced to a single
// check.
TEST_F(SaveFolderTest, DamagedBodiesAreRefusedWithOneLogLineAndLeftAsTheyAre) {
  const std::vector<uint8_t> good = save::SerialiseSaveBody(SampleBody("x"));
  std::string lying_raw = Zipped(good);
  // Sets all four bytes of the raw size, giving 0x7FFFFFFF.
  lying_raw[4] = '\xFF', lying_raw[5] = '\xFF', lying_raw[6] = '\xFF', lying_raw[7] = '\x7F';
  std::string lying_packed = Zipped(good);
  lying_packed[8] = '\xFF', lying_packed[9] = '\xFF';
  const std::vector<uint8_t> tiny(good.begin(), good.begin() + 100);
  std::string huge_claim = Zipped(good);
  // One byte over the limit, to test the boundary itself.
  const uint32_t too_big = (64u << 20) + 1;
  std::memcpy(huge_claim.data() + 4, &too_big, 4);
  std::string bad_stream = Zipped(good);
  // Starts at 12 to keep both sizes in the header believable, so the failure comes from unpacking.
  for (size_t i = 12; i < bad_stream.size(); ++i) bad_stream[i] = '\xFF';
  const struct {
    const char* label;
    std::string file;
  } cases[] = {
      {"shorter than a ZF header", "ZF\x01"},
      {"raw size larger than deflate allows", lying_raw},
      {"packed size past the end", lying_packed},
      {"body below 212 bytes", Zipped(tiny)},
      {"raw size above 64 MiB", huge_claim},
      {"damaged deflate stream", bad_stream},
  };
  const std::wstring path = save::GetSaveFilePath(1, 7, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteBytes(BodyFile(7), c.file);
    save::SaveBody body;
    // Filled beforehand, so the empty data after the call shows that a refused read clears what
    // the caller passed in.
    body.data = {1};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save::ReadSaveBody(path.c_str(), body));
    // Capture ends before the version is read below, so only the body read counts towards the
    // single line.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(body.data.empty());
    EXPECT_EQ(ReadBytes(BodyFile(7)), c.file);
    EXPECT_EQ(save::ReadSaveBodyVersion(path.c_str()), 0u);
  }
}

// Slots 0 and 110 get file numbers one higher, while 112 and 980 keep their own. The backup
// numbers fit 200 added to the file number: 110 becomes 111 and then 311, and 200 becomes 400.
TEST(SaveFiles, SlotNumbersBecomeFileNumbers) {
  EXPECT_NE(save::GetSaveFilePath(1, 0, nullptr).find(L"save\\save001.dat"), std::wstring::npos);
  EXPECT_NE(save::GetSaveFilePath(1, 110, L".bmp").find(L"save\\save111.bmp"), std::wstring::npos);
  EXPECT_NE(save::GetSaveFilePath(1, 980, nullptr).find(L"save\\save980.dat"), std::wstring::npos);
  EXPECT_NE(save::GetSaveFilePath(1, 112, L".a.snap.wrk").find(L"save\\save112.a.snap.wrk"), std::wstring::npos);
  EXPECT_EQ(save::InterruptBackupNumber(110), 311);
  EXPECT_EQ(save::InterruptBackupNumber(200), 400);
}

}  // namespace
