// The image cache: one file read per picture whatever the letter case of its name, eviction of
// the least recently used pictures by byte budget, damaged files handed on and never cached,
// and bytes that outlive their entry.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "vlib/text/cp932_case.h"
#include "device/graphics/resources/image_bytes.h"
#include "device/graphics/resources/image_cache.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "platform/image/image.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace image = platform::image;

namespace {

// A PNG of `width` x `height` pixels of one colour (0xAARRGGBB).
std::string SolidPng(uint32_t width, uint32_t height, uint32_t argb, bool alpha) {
  std::vector<uint8_t> pixels(size_t{width} * height * 4);
  // On a little-endian machine the value 0xAARRGGBB lies in memory as blue, green, red, alpha,
  // which is the byte order the encoder is given here.
  for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], &argb, 4);
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(image::EncodePng({width, height, width * 4, pixels.data()}, alpha, file, error))
      << error;
  return std::string(file.begin(), file.end());
}

// The byte size of the 24-bit BMP the cache keeps for a picture without alpha.
size_t Bmp24Size(uint32_t width, uint32_t height) {
  // The two BMP headers take 14 + 40 bytes, and each row is rounded up to a multiple of four. For
  // 3 x 2 pixels a row of 9 bytes becomes 12, so the size is 54 + 24 = 78.
  return 54 + size_t{(width * 3 + 3) & ~3u} * height;
}

std::string BytesOf(const ImageBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size);
}

// Each test starts with an empty cache, its own folder and a clock that moves only when told to,
// so the order of use is the same on every run.
class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    platform::clock::ProcessClock().restart();
    ClearImageCache();
    // 128 MiB, far more than these small pictures need, so nothing is evicted unless a test lowers
    // the budget.
    SetImageCacheBudget(0x8000000);
  }
  void TearDown() override {
    ClearImageCache();
    platform::clock::ProcessClock().restart();
    SetProgramFolder(L"");
  }

  void Write(const std::string& name, const std::string& bytes) { program_.write(name, bytes); }
  void Remove(const std::string& name) { std::filesystem::remove(program_.path() / name); }
  // Reads through the cache and tells whether the picture came from the cache.
  bool ReadCached(const char* name, ImageBytes* out) {
    ReadCachedImage(name, out);
    // A first load that has just filled the cache sets cacheRef as well. It stays null when the
    // picture could not be cached, as with a damaged file.
    return out->cacheRef != nullptr;
  }
  // Two uses at the same time could not be ordered by age, so tests that depend on eviction call
  // this between reads.
  void Tick() { clock_.advance(1.0); }

  test_support::TempFolder program_;
  // Declared before scoped_, which holds its address: members are destroyed in reverse order, so
  // the source outlives its use.
  platform::clock::ManualSource clock_;
  platform::clock::ScopedSource scoped_{&clock_};
};

TEST_F(ImageCacheTest, NamesDifferingInCaseReadTheFileOnce) {
  Write("pic/Still.png", SolidPng(4, 2, 0xFF102030, false));
  ImageBytes first;
  ASSERT_TRUE(ReadCached("pic\\Still.png", &first));
  // With the file gone, the second read can only be answered from the cache.
  Remove("pic/Still.png");

  ImageBytes second;
  ASSERT_TRUE(ReadCached("PIC\\STILL.PNG", &second));
  // The same address means that both readers share one block, not two equal copies.
  EXPECT_EQ(second.data(), first.data());
  EXPECT_EQ(GetImageCacheStats().entries, 1u);
}

TEST_F(ImageCacheTest, CachedBytesAreABitmapOfTheSamePixels) {
  Write("a.png", SolidPng(3, 2, 0x80FF4020, true));
  Write("b.png", SolidPng(3, 2, 0xFF336699, false));
  for (const char* name : {"a.png", "b.png"}) {
    SCOPED_TRACE(name);
    ImageBytes bytes;
    ASSERT_TRUE(ReadCached(name, &bytes));
    ASSERT_GE(bytes.size, 2u);
    EXPECT_EQ(BytesOf(bytes).substr(0, 2), "BM");

    std::string error;
    image::Image fromCache, fromFile;
    ASSERT_TRUE(image::DecodeImage({bytes.data(), bytes.size}, fromCache, error)) << error;
    const std::string file = program_.read(name);
    ASSERT_TRUE(image::DecodeImage(std::span(reinterpret_cast<const uint8_t*>(file.data()),
                                             file.size()),
                                   fromFile, error))
        << error;
    // The cache changes the file format, not the picture, so both must decode to the same pixel
    // bytes.
    EXPECT_EQ(fromCache.levels.at(0).bytes, fromFile.levels.at(0).bytes);
  }
  // The alpha picture keeps its alpha: a 32-bit bitmap.
  ImageBytes withAlpha;
  ReadCached("a.png", &withAlpha);
  image::ImageInfo info;
  std::string error;
  ASSERT_TRUE(image::ReadImageInfo({withAlpha.data(), withAlpha.size}, info, error));
  EXPECT_EQ(info.format, image::PixelFormat::A8R8G8B8);
}

TEST_F(ImageCacheTest, BudgetEvictsTheLeastRecentlyUsedPicture) {
  const size_t each = Bmp24Size(16, 16);
  // A 16 x 16 picture takes 54 + 48 * 16 = 822 bytes, so the budget of 1644 holds exactly two.
  SetImageCacheBudget(static_cast<int32_t>(each * 2));
  for (const char* name : {"a.png", "b.png", "c.png"}) {
    // The letter of the name becomes the blue value, 0x61 for a, so the three pictures differ.
    Write(name, SolidPng(16, 16, 0xFF000000u | name[0], false));
  }
  ImageBytes bytes;
  ASSERT_TRUE(ReadCached("a.png", &bytes));
  Tick();
  ASSERT_TRUE(ReadCached("b.png", &bytes));
  Tick();
  ASSERT_TRUE(ReadCached("a.png", &bytes));  // a is now more recent than b
  Tick();
  // A third picture would need 2466 bytes. One has to go, and b was used longest ago because a was
  // read again after it.
  ASSERT_TRUE(ReadCached("c.png", &bytes));
  EXPECT_EQ(GetImageCacheStats().entries, 2u);
  EXPECT_EQ(GetImageCacheStats().usedBytes, static_cast<int64_t>(each * 2));

  // Which pictures are still cached shows once their files are gone.
  for (const char* name : {"a.png", "b.png", "c.png"}) Remove(name);
  EXPECT_TRUE(ReadCached("a.png", &bytes));
  EXPECT_TRUE(ReadCached("c.png", &bytes));
  // Neither the cache nor the disk has b now, so the result is empty.
  ReadCachedImage("b.png", &bytes);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(ImageCacheTest, PictureLargerThanTheBudgetIsCachedAloneUntilTheNextLoad) {
  // The budget is 54 + 24 * 8 = 246 bytes, exactly the small picture. The big one needs 54 + 192 *
  // 64 = 12342.
  SetImageCacheBudget(static_cast<int32_t>(Bmp24Size(8, 8)));
  Write("small.png", SolidPng(8, 8, 0xFF00FF00, false));
  Write("big.png", SolidPng(64, 64, 0xFFFF0000, false));
  ImageBytes bytes;
  ASSERT_TRUE(ReadCached("small.png", &bytes));
  Tick();
  ASSERT_TRUE(ReadCached("big.png", &bytes));
  // Loading the big picture drops the small one but keeps the newcomer, although it is over the
  // budget by itself.
  EXPECT_EQ(GetImageCacheStats().entries, 1u);
  EXPECT_EQ(GetImageCacheStats().usedBytes, static_cast<int64_t>(Bmp24Size(64, 64)));
  Tick();
  // The next load makes the big picture the oldest entry, so it is evicted and the used bytes fall
  // back to 246.
  ASSERT_TRUE(ReadCached("small.png", &bytes));
  EXPECT_EQ(GetImageCacheStats().entries, 1u);
  EXPECT_EQ(GetImageCacheStats().usedBytes, static_cast<int64_t>(Bmp24Size(8, 8)));
}

TEST_F(ImageCacheTest, DamagedFileIsHandedOnAndReadAgainEachTime) {
  const std::string png = SolidPng(4, 4, 0xFF000000, false);
  // Half of a PNG still starts with the right signature but cannot be decoded.
  const std::string damaged = png.substr(0, png.size() / 2);
  Write("bad.png", damaged);
  ImageBytes bytes;
  EXPECT_FALSE(ReadCached("bad.png", &bytes));
  // The caller gets the raw bytes of the file, so it can still decide what to do with them.
  EXPECT_EQ(BytesOf(bytes), damaged);
  EXPECT_EQ(GetImageCacheStats().entries, 0u);

  // New content under the same name shows that the earlier failure was not remembered.
  Write("bad.png", "still not a picture");
  EXPECT_FALSE(ReadCached("bad.png", &bytes));
  EXPECT_EQ(BytesOf(bytes), "still not a picture");
}

TEST_F(ImageCacheTest, MissingFileGivesNoBytes) {
  ImageBytes bytes;
  testing::internal::CaptureStderr();
  ReadCachedImage("none.png", &bytes);
  ReadImageBytes("none.png", false, &bytes);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(bytes.data(), nullptr);
  // A null name is accepted and gives the same empty result as a missing file.
  ReadCachedImage(nullptr, &bytes);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(ImageCacheTest, BytesStayValidAfterTheCacheIsCleared) {
  Write("still.png", SolidPng(32, 32, 0xFF123456, false));
  ImageBytes held;
  ASSERT_TRUE(ReadCached("still.png", &held));
  const std::string before = BytesOf(held);
  // Clearing drops the entry and its share of the used bytes, while `held` keeps its own reference
  // to the block.
  ClearImageCache();
  EXPECT_EQ(GetImageCacheStats().entries, 0u);
  EXPECT_EQ(GetImageCacheStats().usedBytes, 0);
  EXPECT_EQ(BytesOf(held), before);  // AddressSanitizer catches a freed block
  // Moving hands that reference over and leaves the source empty, so only one of the two owns the
  // bytes.
  ImageBytes moved(std::move(held));
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(BytesOf(moved), before);
}

TEST_F(ImageCacheTest, UncachedReadGivesTheFilesOwnBytes) {
  const std::string png = SolidPng(2, 2, 0xFFFFFFFF, false);
  Write("plain.png", png);
  ImageBytes bytes;
  // The flag chooses the path: false returns the PNG as it is on disk and leaves the cache
  // untouched, while true returns the converted bitmap and adds an entry.
  ReadImageBytes("plain.png", false, &bytes);
  EXPECT_EQ(BytesOf(bytes), png);
  EXPECT_EQ(GetImageCacheStats().entries, 0u);
  ReadImageBytes("plain.png", true, &bytes);
  EXPECT_EQ(BytesOf(bytes).substr(0, 2), "BM");
  EXPECT_EQ(GetImageCacheStats().entries, 1u);
}

TEST(ImageCacheBudget, FollowsAddressSpaceAndPhysicalMemory) {
  constexpr uint64_t GiB = uint64_t(1) << 30;
  // The cases follow from an eighth of physical memory, held between 128 and 512 MiB: 16 GiB would
  // give 2 GiB and is cut to 512 MiB, while 512 MiB would give 64 and is raised to 128. Below 2.5
  // GiB of address space, the cases expect 256 MiB.
  struct Case {
    uint64_t physical, address;
    int32_t budget;
  } cases[] = {
      {16 * GiB, 128 * GiB, 0x20000000},          // 512 MiB
      {16 * GiB, 2 * GiB, 0x10000000},            // small address space: 256 MiB
      {2 * GiB, 128 * GiB, 0x10000000},           // an eighth of 2 GiB
      {512 * (uint64_t(1) << 20), 4 * GiB, 0x8000000},  // never below 128 MiB
      {0xA0000000ull * 8, 0xA0000000ull, 0x20000000},   // exactly 2.5 GiB of address space
      {0xA0000000ull * 8, 0x9FFFFFFFull, 0x10000000},   // one byte less
      {4 * GiB, 2 * GiB, 0x10000000},                   // an eighth (512 MiB) above the base
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImageCacheBudgetFor(c.physical, c.address), c.budget)
        << c.physical << " " << c.address;
  }
}

TEST(ImageCacheBudget, LargeMemoryFromOneGibibyte) {
  EXPECT_TRUE(IsLargeMemory(uint64_t(1) << 30));
  EXPECT_FALSE(IsLargeMemory((uint64_t(1) << 30) - 4096));
  // The low 32 bits of this size are zero, so a test of the low word alone would take it for no
  // memory at all.
  EXPECT_TRUE(IsLargeMemory(uint64_t(5) << 32)) << "a non-zero high word";
}

// Changing a trail byte would turn the character into another one, so case mapping has to step
// over both bytes. The literals are split because a hex escape takes in all hex digits that
// follow, and the B after \x41 would become part of it.
TEST(Cp932Case, TrailBytesOfDoubleByteCharactersKeepTheirCase) {
  // 0x83 0x41 is katakana "a"; its trail byte is the ASCII code of 'A'.
  EXPECT_EQ(LowerCaseCp932("\x83\x41" "Bc\\D"), "\x83\x41" "bc\\d");
  EXPECT_EQ(UpperCaseCp932("\x83\x61" "bC"), "\x83\x61" "BC");
  // The missing trail byte must not lead to a read past the end: the lead byte is kept, and the x
  // before it is still raised.
  EXPECT_EQ(UpperCaseCp932("x\x83"), "X\x83");  // a lone lead byte at the end
}

}  // namespace
