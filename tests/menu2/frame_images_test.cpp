// The frame metrics file, the weak frame image cache and the old-style frame textures.
#include <gtest/gtest.h>

#include <string>

#include "device/graphics/resources/d3d_texture.h"
#include "menu2/frame_images.h"
#include "tests/menu2/menu2_fixture.h"
#include "vlib/files/resource_names.h"

namespace menu2 {
namespace {

// Byte 0 is 9 and all other bytes are 0, so on a little-endian machine the first 32-bit number of
// the file reads as 9 and the others as 0.
std::string Metrics(int bytes) {
  std::string data(static_cast<size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i) data[i] = static_cast<char>(i / 4 == 0 && i % 4 == 0 ? 9 : 0);
  return data;
}

class FrameImagesTest : public menu2_test::MenuDrawTest {};

TEST_F(FrameImagesTest, OnlyA64ByteMetricsFileCountsAndAWrongSizeIsLoggedByTheNewReader) {
  struct Case {
    int bytes;  // -1: no file
    int32_t first;
    const char* log;
  };
  const Case cases[] = {{64, 9, ""},
                        {63, 0, "error: mainFrame size error. 64 != 63"},
                        {65, 0, "error: mainFrame size error. 64 != 65"},
                        {-1, 0, ""}};
  for (const Case& c : cases) {
    // The previous case's file must go first, or the case with no file would read the 65-byte one.
    std::filesystem::remove(program_.path() / "data" / "mainFrame.dat");
    if (c.bytes >= 0) program_.write("data/mainFrame.dat", Metrics(c.bytes));
    testing::internal::CaptureStderr();
    const std::array<int32_t, 16> block = LoadFrameMetrics();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(block[0], c.first) << c.bytes;
    if (*c.log) {
      EXPECT_NE(log.find(c.log), std::string::npos) << log;
    } else {
      // A missing file also leaves the block zero but is not reported as a size error.
      EXPECT_EQ(log.find("size error"), std::string::npos) << log;
    }

    std::array<int32_t, 16> old{};
    // Slot 5 is 0 in the file, so 77 is a marker: a successful read overwrites it with 0, a
    // refused one leaves it.
    old[5] = 77;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadOldStyleFrameMetrics(old), c.bytes == 64);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(old[0], c.bytes == 64 ? 9 : 0);
    EXPECT_EQ(old[5], c.bytes == 64 ? 0 : 77) << "the silent reader leaves the block alone";
  }
}

TEST_F(FrameImagesTest, FrameImageIsSharedWhileHeldAndLoadedAgainAfterwards) {
  WriteFrameImages(16);
  std::shared_ptr<D3DTexture> first = GetFrameImage(2);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->imageWidth, 16u);
  EXPECT_EQ(GetFrameImage(2).get(), first.get());
  EXPECT_NE(GetFrameImage(3).get(), first.get());
  // Read while the pointer is still held; after the reset below there is nothing left to ask.
  const int references = first->refCount;
  first.reset();
  // Every holder gone: the texture was released, and a new one is made from the file.
  program_.write("bmp/frame2.png", menu2_test::SolidPng(8, 8, 0xFF00FF00));
  std::shared_ptr<D3DTexture> again = GetFrameImage(2);
  ASSERT_TRUE(again);
  // The width tells a fresh load from a cached one: 16 would be the old image, 8 the rewritten
  // file. Comparing addresses would not do, since a new texture may land where the old one was.
  EXPECT_EQ(again->imageWidth, 8u);
  EXPECT_GE(references, 1);

  EXPECT_FALSE(GetFrameImage(6));
  EXPECT_FALSE(GetFrameImage(-1));
  // Nothing in this test holds image 5, so with its file gone there is no copy to fall back on.
  std::filesystem::remove(program_.path() / "bmp" / "frame5.png");
  EXPECT_FALSE(GetFrameImage(5));
}

TEST_F(FrameImagesTest, MenuTextureIsAKind17NameOrAnAbsolutePathAndHasMipLevelOne) {
  program_.write("bmp/cursor.png", menu2_test::SolidPng(4, 4, 0xFFFFFFFF));
  g_TextureMipLevels = 3;
  D3DTexture* relative = LoadMenuTexture("cursor");
  ASSERT_NE(relative, nullptr);
  // The loader may change the global mip level while it works but has to leave the 3 it found.
  EXPECT_EQ(g_TextureMipLevels, 3u);
  g_TextureMipLevels = 1;
  const std::string absolute = (program_.path() / "bmp" / "cursor.png").string();
  D3DTexture* full = LoadMenuTexture(absolute.c_str());
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(LoadMenuTexture("missing"), nullptr);
  EXPECT_EQ(LoadMenuTexture(nullptr), nullptr);
  // LoadMenuTexture hands out a raw pointer with a reference that the caller must release.
  relative->Release();
  full->Release();
}

TEST_F(FrameImagesTest, LoadMenuFrameNumbersTheNameBeforeItsExtension) {
  EXPECT_EQ(NumberedFrameName("frame.png", 0), "frame0.png");
  EXPECT_EQ(NumberedFrameName("bmp\\window.png", 4), "bmp\\window4.png");
  // The number goes before the last dot of the file name itself. Here the only dot is in the
  // directory part, so the number goes at the end.
  EXPECT_EQ(NumberedFrameName("bmp.d\\window", 2), "bmp.d\\window2");
  EXPECT_EQ(NumberedFrameName("a.b.png", 1), "a.b1.png");

  // Numbers 2 and 4 are left out so that slot 3 shows a gap does not stop the loading.
  for (int i : {0, 1, 3}) {
    program_.write("bmp/window" + std::to_string(i) + ".png", menu2_test::SolidPng(8, 8, 0xFF112233));
  }
  EXPECT_EQ(LoadMenuFrame(GetResourcePathA(17, "window.png")), 1);
  D3DTexture* const* slots = OldFrameTextures();
  EXPECT_NE(slots[0], nullptr);
  EXPECT_NE(slots[1], nullptr);
  EXPECT_EQ(slots[2], nullptr);
  EXPECT_NE(slots[3], nullptr);
  EXPECT_EQ(slots[4], nullptr);
  // With no files at all the call still returns 1, and it empties the slots filled by the first
  // call, so the result says nothing about what was loaded.
  EXPECT_EQ(LoadMenuFrame(GetResourcePathA(17, "none.png")), 1);
  for (int i = 0; i < kOldFrameTextureCount; ++i) EXPECT_EQ(slots[i], nullptr) << i;
}

}  // namespace
}  // namespace menu2
