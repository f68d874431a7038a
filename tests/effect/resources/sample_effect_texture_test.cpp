// The effect images of the sample archive load through the effect texture loader under the names
// the effects use, at their own size, and a second load shares the first texture.
#include <gtest/gtest.h>

#include <string>

#include "device/graphics/resources/d3d_texture.h"
#include "effect/resources/effect_texture.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

class SampleEffectTexture : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
  }
  void TearDown() override {
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  test_support::TempFolder folder_;
};

TEST_F(SampleEffectTexture, EveryNamedEffectImageLoadsAndIsSharedByName) {
  const struct {
    const char* name;
    uint32_t width;
    uint32_t height;
  } images[] = {
      {"ball_02", 64, 64}, {"firefly", 32, 32}, {"thunder_00", 32, 128}, {"thunder_04", 32, 128}, {"thunder_10", 32, 128},
  };
  for (const auto& image : images) {
    D3DTexture* first = nullptr;
    ASSERT_TRUE(LoadEffectTexture(&first, image.name)) << image.name;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->imageWidth, image.width) << image.name;
    EXPECT_EQ(first->imageHeight, image.height) << image.name;
    EXPECT_EQ(g_TextureReduce, 1u);
    D3DTexture* second = nullptr;
    ASSERT_TRUE(LoadEffectTexture(&second, image.name)) << image.name;
    EXPECT_EQ(second, first) << image.name;
    EXPECT_EQ(first->refCount, 2);
    D3DTexture::ReleaseSlot(&second);
    D3DTexture::ReleaseSlot(&first);
  }
  D3DTexture* missing = reinterpret_cast<D3DTexture*>(0x1);
  EXPECT_FALSE(LoadEffectTexture(&missing, "no_such_effect"));
  EXPECT_EQ(missing, nullptr);
}

}  // namespace
