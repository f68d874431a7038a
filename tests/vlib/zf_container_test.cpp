/*
 * Checks the compressed container in both directions: what ByteToZip packs, ZipToByte must restore
 * byte for byte, and a damaged or untruthful block must give null, a size of 0 and a logged
 * reason. Text and Noise supply repeatable input, Pack makes good blocks, and the failure tests
 * then alter single fields or bytes of them. Blocks returned by either function are held in Block,
 * which releases them.
 */
#include "vlib/files/zf_container.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The blocks are released with std::free, so the default deleter of unique_ptr, which uses delete,
// would not suit them.
struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<void, FreeBlock>;

// Deterministic bytes: a run of text, or noise that deflate cannot shrink.
std::string Text(size_t size) {
  static const char kWords[] = "the quick brown fox jumps over the lazy dog ";
  std::string out;
  // Steps through the 44 characters by 7, which reaches all of them because 7 and 44 share no
  // factor. The i / 97 term shifts the pattern every 97 bytes, so it does not simply repeat.
  for (size_t i = 0; i < size; ++i) out += kWords[(i * 7 + i / 97) % (sizeof kWords - 1)];
  return out;
}
std::string Noise(size_t size) {
  std::string out(size, '\0');
  // The shifts and xors would keep a zero state at zero for good, so the seed must not be zero.
  uint32_t state = 0x12345678;
  for (char& c : out) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(state >> 24);
  }
  return out;
}

uint32_t U32At(const void* block, size_t offset) {
  uint32_t v;
  // Copied rather than read through a cast pointer, so the offset need not be aligned. The value
  // is taken in the machine's own byte order.
  std::memcpy(&v, static_cast<const char*>(block) + offset, 4);
  return v;
}

std::string Pack(const std::string& raw, int level = -1) {
  uint32_t size = 0;
  Block block(ByteToZip(raw.data(), raw.size(), level, &size));
  // ASSERT_NE cannot be used in a function that returns a value, so a failed pack is recorded here
  // and an empty string goes back.
  EXPECT_NE(block, nullptr);
  return block ? std::string(static_cast<const char*>(block.get()), size) : std::string();
}

TEST(ZfContainer, RoundTripLosesNoBytesAtAnyLevelOrSize) {
  const struct {
    const char* label;
    std::string raw;
    int level;
  } cases[] = {
      {"empty", "", -1},
      {"one byte", "x", -1},
      {"text", Text(100000), -1},
      {"text stored", Text(70000), 0},
      {"text best", Text(70000), 9},
      {"noise", Noise(200000), -1},
      {"small noise", Noise(37), 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    uint32_t block_size = 0;
    Block block(ByteToZip(c.raw.data(), c.raw.size(), c.level, &block_size));
    ASSERT_NE(block, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(block.get());
    EXPECT_EQ(bytes[0], 'Z');
    EXPECT_EQ(bytes[1], 'F');
    EXPECT_EQ(bytes[2] | (bytes[3] << 8), 1);
    EXPECT_EQ(U32At(bytes, 4), c.raw.size());
    // The packed size in the header leaves out the header itself, while the size ByteToZip reports
    // includes it.
    EXPECT_EQ(U32At(bytes, 8) + kZipHeaderSize, block_size);

    // Starts at a wrong value, so a size that was never written would show.
    uint32_t raw_size = 12345;
    Block raw(ZipToByte(block.get(), block_size, &raw_size));
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(raw_size, c.raw.size());
    EXPECT_EQ(std::memcmp(raw.get(), c.raw.data(), raw_size), 0);
  }
}

TEST(ZfContainer, EmptyInputStillGivesAValidEmptyStream) {
  const std::string block = Pack("");
  // Even no input yields a header and a short stream, so an empty result stays distinct from a
  // failure, which is null.
  ASSERT_GT(block.size(), kZipHeaderSize);
  EXPECT_LE(block.size(), kZipHeaderSize + 8);
  uint32_t raw_size = 99;
  Block raw(ZipToByte(block.data(), block.size(), &raw_size));
  EXPECT_NE(raw, nullptr);
  EXPECT_EQ(raw_size, 0u);
}

TEST(ZfContainer, DamagedStreamIsReportedAsDataError) {
  // In 0x07 the lowest bit marks the last block and the next two bits, both 1, are the block type.
  // The byte straight after the header is therefore already deflate data.
  std::string block = Pack(Text(5000));
  // A reserved block type (binary 11) is invalid in any deflate stream.
  block[kZipHeaderSize] = static_cast<char>(0x07);
  testing::internal::CaptureStderr();
  uint32_t raw_size = 77;
  Block raw(ZipToByte(block.data(), block.size(), &raw_size));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(raw_size, 0u);
  EXPECT_NE(log.find("ZipToByte:_CZip::flush: error. Data error(-3)"), std::string::npos) << log;
}

TEST(ZfContainer, LyingOrShortHeadersNeverReadPastTheBlock) {
  const std::string good = Pack(Text(3000));
  auto with_u32 = [&](size_t offset, uint32_t value) {
    std::string block = good;
    std::memcpy(block.data() + offset, &value, 4);
    return block;
  };
  // The first three rows fail on the header alone. A raw size of 100 is believed, but the 3000
  // bytes of text do not fit in it. In the last row the header and the block agree on 20 packed
  // bytes, so only the stream itself shows that its end is missing.
  const struct {
    const char* label;
    std::string block;
    const char* log;
  } cases[] = {
      {"shorter than the header", good.substr(0, 11), "ZipToByte:header: error."},
      {"packed size past the block", with_u32(8, static_cast<uint32_t>(good.size())), "ZipToByte:header: error."},
      {"raw size no stream can reach", with_u32(4, 0xFFFFFFF0u), "ZipToByte:header: error."},
      {"raw size too small", with_u32(4, 100), "Buf error(-5)"},
      {"stream cut short", with_u32(8, 20).substr(0, kZipHeaderSize + 20), "Buf error(-5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // An exact-size heap copy lets the address sanitiser see any read past the end.
    std::unique_ptr<char[]> exact(new char[c.block.size()]);
    std::memcpy(exact.get(), c.block.data(), c.block.size());
    testing::internal::CaptureStderr();
    uint32_t raw_size = 5;
    Block raw(ZipToByte(exact.get(), c.block.size(), &raw_size));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(raw_size, 0u);
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
  }
}

TEST(ZfContainer, ZlibResultNamesMatchTheirCodes) {
  // The codes run one past zlib's own at both ends: -7 and 3 have no name there, and the sign
  // chooses between the two fallbacks.
  const struct {
    int code;
    const char* name;
  } cases[] = {{0, "Ok"},          {1, "Stream end"},    {2, "Need dict"},     {-1, "Errno"},
               {-2, "Stream error"}, {-3, "Data error"}, {-4, "Mem error"},    {-5, "Buf error"},
               {-6, "Version error"}, {-7, "Unknown error"}, {3, "Unknown ok"}};
  for (const auto& c : cases) EXPECT_STREQ(ZlibResultName(c.code), c.name) << c.code;
}

}  // namespace
